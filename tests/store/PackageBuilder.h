#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Zip packages for the tests, made with minizip: well-formed issues and
// hostile ones (escaping names, links, lying sizes).
namespace storetest {

struct PackageEntry {
    enum class Kind { File, Directory, Symlink };
    PackageEntry(std::string name, std::string content, Kind kind = Kind::File, bool stored = false,
        std::optional<uint64_t> declaredSize = std::nullopt)
        : name(std::move(name))
        , content(std::move(content))
        , kind(kind)
        , stored(stored)
        , declaredSize(declaredSize)
    {
    }
    std::string name;
    std::string content;  // a link's target for Symlink
    Kind kind = Kind::File;
    bool stored = false;  // no compression
    // Written as the entry's uncompressed size instead of the true one.
    std::optional<uint64_t> declaredSize;
};

bool writePackage(const std::string& path, const std::vector<PackageEntry>& entries);

// The files of a small issue as the reader expects them: article list,
// article files, pictures and the cover.
std::vector<PackageEntry> issueEntries(unsigned sid, int articles = 3);

}  // namespace storetest
