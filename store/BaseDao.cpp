/*
 * Opens a SQLite connection for each store object, makes sure both tables exist and runs the
 * statements of the stores built on it. Those go in through execute or query: each has prepare
 * compile the SQL and bind the values, drives step, and finalizes the statement before returning.
 * Both prepare and step retry for a bounded time on a busy or locked database. A failed open
 * leaves db_ null, which ends as false from execute and query.
 */
#include "store/BaseDao.h"

#include "platform/core/Files.h"
#include "platform/net/Url.h"
#include "store/DataRoot.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr auto BusyPause = std::chrono::microseconds(20);

const char* const MagezineCheck = "select name from SQLITE_MASTER where name = 'Magezine'";
// A table is created only when absent, so a column changed here does not reach a database that
// already has the table. Nothing makes sid unique: the table itself admits two rows with the same
// sid.
const char* const MagezineCreate =
    "CREATE TABLE Magezine (id INTEGER PRIMARY KEY  AUTOINCREMENT  NOT NULL  UNIQUE , sid INTEGER NOT NULL , "
    "name VARCHAR,  filePath VARCHAR, logoPath VARCHAR, fileUrl VARCHAR, downloadState INTEGER,dateString  "
    "DATETIME,contentLength DOUBLE,percentDown FLOAT,readState INTEGER)";
const char* const FavoriteCheck = "select name from SQLITE_MASTER where name = 'favorite'";
const char* const FavoriteCreate =
    "CREATE TABLE favorite (id INTEGER PRIMARY KEY  NOT NULL , aid INTEGER, title VARCHAR, magid INTEGER, "
    "subhead VARCHAR)";

// The low byte of an extended result code is its primary code, so extended codes match too: 517
// (SQLITE_BUSY_SNAPSHOT) & 0xff is 5, SQLITE_BUSY.
bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// Retries `attempt` while it reports a busy or locked database, for a bounded time.
template <class Attempt>
int retryWhileBusy(Attempt attempt)
{
    // The time is counted afresh on each call, so the prepare and each step of one statement can
    // wait this long. The limit is tested only after an attempt, so at least one is made.
    auto deadline = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(BaseDao::BusyRetrySeconds));
    for (;;) {
        int rc = attempt();
        if (!isBusy(rc) || std::chrono::steady_clock::now() >= deadline)
            return rc;
        std::this_thread::sleep_for(BusyPause);
    }
}

std::string formatted(const char* format, double value)
{
    char text[64];
    // With "%f", 0.5 becomes "0.500000"; a column of REAL affinity such as percentDown turns that
    // text back into a number when it is stored.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The file-system path of a "file://" URL; any other text is taken as a path.
std::string pathOfFileUrl(const std::string& url)
{
    const std::string scheme = "file://";
    if (url.compare(0, scheme.size(), scheme) != 0)
        return url;
    return platform::percentDecode(std::string_view(url).substr(scheme.size()));
}

}  // namespace

BaseDao::BaseDao()
{
    std::string folder = DataRoot::applicationFolder();
    // SQLite creates a missing file but not its folder, so this has to come before the open.
    platform::files::createDirectories(folder);
    if (DataRoot::usesDocumentsDirectory())
        addSkipBackupAttributeToItemAtURL(folder);

    sqlite3* connection = nullptr;
    int rc = sqlite3_open_v2(platform::files::join(folder, "PeloraReader.db").c_str(), &connection,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(connection);
        return;
    }
    db_ = connection;
    // A file that is not a database fails here; the store then keeps no
    // connection rather than one on which every statement fails.
    if (!ensureTable(MagezineCheck, MagezineCreate) || !ensureTable(FavoriteCheck, FavoriteCreate)) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

BaseDao::~BaseDao()
{
    if (db_)
        sqlite3_close(db_);
}

bool BaseDao::ensureTable(const char* check, const char* create)
{
    bool found = false;
    // A query that fails must not be taken for a missing table, so the two are told apart.
    // Stopping at the first row still counts as a query that ran.
    bool ran = query(check, {}, [&](const Row&) {
        found = true;
        return false;
    });
    if (!ran)
        return false;
    return found || execute(create, {});
}

bool BaseDao::addSkipBackupAttributeToItemAtURL(const std::string& url)
{
    std::string path = pathOfFileUrl(url);
    switch (DataRoot::backupExclusion()) {
    case DataRoot::BackupExclusion::None:
        return false;
    case DataRoot::BackupExclusion::MobileBackup:
        return platform::files::setExtendedAttribute(path, "com.apple.MobileBackup", std::string(1, '\x01'));
    case DataRoot::BackupExclusion::ResourceValue:
        return platform::files::setExtendedAttribute(path, ExcludedFromBackupAttribute, ExcludedFromBackupValue);
    }
    return false;
}

BaseDao::Value BaseDao::integerValue(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return std::string(text);
}

BaseDao::Value BaseDao::lengthValue(double value) { return formatted("%f", value); }

BaseDao::Value BaseDao::percentValue(double value) { return formatted("%lf", value); }

BaseDao::Value BaseDao::textValue(const std::optional<std::string>& text)
{
    // An absent text is bound as NULL and an empty one as empty text; Row::text keeps the two
    // apart on reading.
    if (!text)
        return std::monostate();
    return *text;
}

BaseDao::Value BaseDao::dateValue(const std::optional<double>& seconds)
{
    if (!seconds)
        return std::monostate();
    return *seconds;
}

sqlite3_stmt* BaseDao::prepare(const char* sql, const std::vector<Value>& values)
{
    if (!db_)
        return nullptr;
    sqlite3_stmt* statement = nullptr;
    int rc = retryWhileBusy([&] {
        sqlite3_finalize(statement);
        statement = nullptr;
        return sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
    });
    if (rc != SQLITE_OK || !statement) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    // Parameters count from 1, so values[0] goes to parameter 1. One value too many fails its bind
    // and with it the whole prepare; a parameter left without a value stays NULL.
    int parameter = 1;
    for (auto& value : values) {
        if (auto* text = std::get_if<std::string>(&value))
            rc = sqlite3_bind_text(statement, parameter, text->data(), int(text->size()), SQLITE_TRANSIENT);
        else if (auto* real = std::get_if<double>(&value))
            rc = sqlite3_bind_double(statement, parameter, *real);
        else
            rc = sqlite3_bind_null(statement, parameter);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(statement);
            return nullptr;
        }
        ++parameter;
    }
    return statement;
}

int BaseDao::step(sqlite3_stmt* statement)
{
    return retryWhileBusy([&] {
        int rc = sqlite3_step(statement);
        // A locked statement is reset before it is stepped again, while a busy one can be stepped
        // as it is. The reset keeps the bound values.
        if ((rc & 0xff) == SQLITE_LOCKED)
            sqlite3_reset(statement);
        return rc;
    });
}

bool BaseDao::execute(const char* sql, const std::vector<Value>& values)
{
    sqlite3_stmt* statement = prepare(sql, values);
    if (!statement)
        return false;
    int rc = step(statement);
    sqlite3_finalize(statement);
    // A change that matches no row also ends in SQLITE_DONE, so true does not mean that a row
    // changed.
    return rc == SQLITE_DONE;
}

bool BaseDao::query(const char* sql, const std::vector<Value>& values, const std::function<bool(const Row&)>& onRow)
{
    sqlite3_stmt* statement = prepare(sql, values);
    if (!statement)
        return false;
    Row row(statement);
    int rc;
    while ((rc = step(statement)) == SQLITE_ROW) {
        if (!onRow(row)) {
            // Stopping at the caller's word counts as success. An error part-way answers false,
            // even though rows have already been handed over.
            rc = SQLITE_DONE;
            break;
        }
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

// Borrows the statement that query is stepping, so it shows the current row and must not be kept
// after onRow returns.
BaseDao::Row::Row(sqlite3_stmt* statement)
    : statement_(statement)
{
}

int BaseDao::Row::index(const std::string& column) const
{
    int count = sqlite3_column_count(statement_);
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(statement_, i);
        if (name && sqlite3_stricmp(name, column.c_str()) == 0)
            return i;
    }
    return -1;
}

int BaseDao::Row::integer(const std::string& column) const
{
    int i = index(column);
    return i < 0 ? 0 : sqlite3_column_int(statement_, i);
}

double BaseDao::Row::real(const std::string& column) const
{
    int i = index(column);
    return i < 0 ? 0.0 : sqlite3_column_double(statement_, i);
}

std::optional<std::string> BaseDao::Row::text(const std::string& column) const
{
    int i = index(column);
    if (i < 0 || sqlite3_column_type(statement_, i) == SQLITE_NULL)
        return std::nullopt;
    // The text is fetched before its size because fetching may convert the value, and the size
    // must be that of the converted UTF-8. The type is tested earlier still, as it is undefined
    // after a conversion.
    auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, i));
    int size = sqlite3_column_bytes(statement_, i);
    return std::string(bytes ? bytes : "", bytes ? size_t(size) : 0);
}

std::optional<double> BaseDao::Row::date(const std::string& column) const
{
    int i = index(column);
    if (i < 0 || sqlite3_column_type(statement_, i) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_double(statement_, i);
}
