#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// File operations as the system needs them: no exceptions, a plain answer.
namespace platform::files {

bool exists(const std::string& path);
bool isDirectory(const std::string& path);
std::optional<uint64_t> fileSize(const std::string& path);

// Creates the folder and any missing folders above it; true when it exists
// afterwards. Each folder made gets `mode` whatever the umask: by default
// only its owner may enter it, as the XDG base-directory rules ask.
bool createDirectories(const std::string& path, unsigned mode = 0700);
// Removes a file or a whole folder; true when nothing is left there.
bool removeRecursively(const std::string& path);
bool moveItem(const std::string& from, const std::string& to);
bool copyFile(const std::string& from, const std::string& to);
// Entry names (not paths), sorted; none when the folder cannot be listed.
std::optional<std::vector<std::string>> listDirectory(const std::string& path);

std::optional<std::string> readFile(const std::string& path);
// Writes all of `bytes` to an open descriptor, retrying short writes and EINTR.
bool writeAll(int fd, std::string_view bytes);
// Writes to a temporary file beside `path`, flushes it and renames it into
// place, so that readers see the old content or the new, never a mix.
bool writeFileAtomically(const std::string& path, const std::string& content, unsigned mode = 0644);

// Extended attributes in the user namespace ("user." is added to the name).
bool setExtendedAttribute(const std::string& path, const std::string& name, const std::string& value);
std::optional<std::string> extendedAttribute(const std::string& path, const std::string& name);

// Joins two path parts with exactly one "/" between them.
std::string join(const std::string& base, const std::string& part);

}  // namespace platform::files
