#pragma once

#include "tests/support/TestSupport.h"

#include <sqlite3.h>

#include <map>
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

// The files of a zip package, name to content, read with minizip; folders
// are left out. None when the package cannot be read.
std::optional<std::map<std::string, std::string>> packageFiles(const std::string& zipPath);

// Compares every file of the package with the file of that name under
// `folder`; an empty answer means they all match.
std::string differencesFromPackage(const std::string& zipPath, const std::string& folder);

}  // namespace storetest
