#include "tests/store/StoreTestSupport.h"

namespace storetest {

RawDatabase::RawDatabase(const std::string& path)
{
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        ADD_FAILURE() << "cannot open " << path;
}

RawDatabase::~RawDatabase() { sqlite3_close(db_); }

bool RawDatabase::exec(const std::string& sql)
{
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::vector<std::string> RawDatabase::column(const std::string& sql)
{
    std::vector<std::string> values;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db_) << " in " << sql;
        return values;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        values.push_back(text ? text : "NULL");
    }
    sqlite3_finalize(statement);
    return values;
}

std::optional<std::string> RawDatabase::value(const std::string& sql)
{
    auto values = column(sql);
    if (values.empty())
        return std::nullopt;
    return values.front();
}

}  // namespace storetest
