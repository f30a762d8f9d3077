/*
 * Gives the store tests two ways to look behind the code under test: direct SQL on the database
 * file, and the contents of a zip read with minizip. differencesFromPackage builds on packageFiles
 * to compare an unpacked folder with its package.
 */
#include "tests/store/StoreTestSupport.h"

#include "platform/core/Files.h"

#include <minizip/unzip.h>

namespace storetest {

RawDatabase::RawDatabase(const std::string& path)
{
    // Without the CREATE flag a missing file is an error, not a new empty database. The failure is
    // recorded and construction goes on.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        ADD_FAILURE() << "cannot open " << path;
}

RawDatabase::~RawDatabase() { sqlite3_close(db_); }

// An SQL error comes back as false and is not a test failure by itself, so the caller decides.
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
        // SQLite's text pointer lasts until the next step, so the value is copied into a string
        // here.
        values.push_back(text ? text : "NULL");
    }
    sqlite3_finalize(statement);
    return values;
}

std::optional<std::string> RawDatabase::value(const std::string& sql)
{
    // No row gives an empty optional, which differs from a NULL value, given as the text "NULL".
    auto values = column(sql);
    if (values.empty())
        return std::nullopt;
    return values.front();
}

std::optional<std::map<std::string, std::string>> packageFiles(const std::string& zipPath)
{
    unzFile zip = unzOpen64(zipPath.c_str());
    if (!zip)
        return std::nullopt;
    std::map<std::string, std::string> found;
    bool ok = true;
    for (int rc = unzGoToFirstFile(zip); ok && rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char name[4096];
        unz_file_info64 info {};
        ok = unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK
            && unzOpenCurrentFile(zip) == UNZ_OK;
        if (!ok)
            break;
        std::string content(info.uncompressed_size, '\0');
        // A short read counts as failure, and an entry without content is not read at all.
        ok = content.empty() || unzReadCurrentFile(zip, content.data(), unsigned(content.size())) == int(content.size());
        // The close is evaluated first so that it runs even after a failed read; it also reports a
        // checksum mismatch once the entry is fully read.
        ok = unzCloseCurrentFile(zip) == UNZ_OK && ok;
        std::string entry = name;
        if (!entry.empty() && entry.back() != '/')
            found[entry] = std::move(content);
    }
    unzClose(zip);
    if (!ok)
        return std::nullopt;
    return found;
}

std::string differencesFromPackage(const std::string& zipPath, const std::string& folder)
{
    auto expected = packageFiles(zipPath);
    if (!expected)
        return "cannot read " + zipPath;
    // Without this, a package with no files would compare as a full match.
    if (expected->empty())
        return "no files in " + zipPath;
    std::string differences;
    for (auto& [name, content] : *expected) {
        // A missing file reads as no value and so counts as different. Extra files in the folder
        // are not noticed.
        if (platform::files::readFile(platform::files::join(folder, name)) != content)
            differences += name + " ";
    }
    return differences;
}

}  // namespace storetest
