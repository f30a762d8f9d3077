#pragma once

#include "tests/support/TestSupport.h"

#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

namespace storetest {

// A connection of the test's own to the shelf database, to look at what
// the stores wrote without going through them.
class RawDatabase {
public:
    explicit RawDatabase(const std::string& path);
    ~RawDatabase();
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    bool exec(const std::string& sql);
    // The first column of every row, as text ("NULL" for NULL).
    std::vector<std::string> column(const std::string& sql);
    std::optional<std::string> value(const std::string& sql);
    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace storetest
