#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Base of the shelf and favourites stores: opens its own connection to
// "PeloraReader.db" in the data folder, creating the folder and both tables
// when missing. A store that cannot open the file keeps no connection; its
// readers then answer nothing and its changes answer false.
class BaseDao {
public:
    BaseDao();
    virtual ~BaseDao();
    BaseDao(const BaseDao&) = delete;
    BaseDao& operator=(const BaseDao&) = delete;

    // The open connection, or null after a failed open.
    sqlite3* db() const { return db_; }

    // Marks an existing folder (a path or a "file://" URL) as excluded from
    // backup, as the system version asks. False when the file system refuses
    // and for versions of 5.0 and below, where nothing is done.
    static bool addSkipBackupAttributeToItemAtURL(const std::string& url);

    // The extended attribute (in the user namespace) that marks a folder
    // as not to be backed up on 5.1 and later, and its value.
    static constexpr const char* ExcludedFromBackupAttribute = "xdg.robots.backup";
    static constexpr const char* ExcludedFromBackupValue = "false";

    // A statement that finds the database busy or locked by another
    // connection is tried again every 20 microseconds for this long, then
    // fails like any other failing statement.
    static constexpr double BusyRetrySeconds = 2.0;

protected:
    // A bound value: NULL, text, or a real number (dates).
    using Value = std::variant<std::monostate, std::string, double>;

    // The text forms numbers are bound as ("%d", "%f", "%lf").
    static Value integerValue(int value);
    static Value lengthValue(double value);
    static Value percentValue(double value);
    static Value textValue(const std::optional<std::string>& text);
    static Value dateValue(const std::optional<double>& seconds);

    // One row of a result, read by column name.
    class Row {
    public:
        explicit Row(sqlite3_stmt* statement);
        int integer(const std::string& column) const;
        double real(const std::string& column) const;
        std::optional<std::string> text(const std::string& column) const;
        std::optional<double> date(const std::string& column) const;

    private:
        int index(const std::string& column) const;
        sqlite3_stmt* statement_;
    };

    // Runs a statement that changes rows; true when it ran to its end.
    bool execute(const char* sql, const std::vector<Value>& values);
    // Runs a query and hands each row to `onRow` until it answers false.
    // False when the statement could not run.
    bool query(const char* sql, const std::vector<Value>& values, const std::function<bool(const Row&)>& onRow);

private:
    sqlite3_stmt* prepare(const char* sql, const std::vector<Value>& values);
    int step(sqlite3_stmt* statement);
    bool ensureTable(const char* check, const char* create);

    sqlite3* db_ = nullptr;
};
