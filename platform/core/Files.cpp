/*
 * Wraps the standard file system library and POSIX calls so that failures come back as false or
 * nullopt. Reading and writing go through raw descriptors, where interrupted calls are repeated
 * and partial transfers continued. writeFileAtomically() builds on writeAll() and orders its steps
 * so that the target name is switched only after the new content has been flushed.
 */
#include "platform/core/Files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform::files {

namespace fs = std::filesystem;

bool exists(const std::string& path)
{
    std::error_code ec;
    // Looks at the link itself, so a dangling symbolic link exists here, whereas isDirectory()
    // follows links.
    return fs::exists(fs::symlink_status(path, ec));
}

bool isDirectory(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::optional<uint64_t> fileSize(const std::string& path)
{
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec)
        return std::nullopt;
    return uint64_t(size);
}

bool createDirectories(const std::string& path, unsigned mode)
{
    if (path.empty())
        return false;
    // Folder by folder from the top, so that each one made gets `mode`
    // itself; mkdir alone would leave it to the umask.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        // The search starts at 1 to pass over a leading slash: "/a/b" yields "/a", then "/a/b". At
        // the last part `end` is npos and the whole path is taken.
        std::string folder = path.substr(0, end);
        // Skips the prefixes made by doubled or trailing slashes, such as "/a/" within "/a//b".
        if (!folder.empty() && folder.back() != '/') {
            // Only a folder made here gets the mode; one that was already there keeps its own.
            if (::mkdir(folder.c_str(), mode) == 0)
                ::chmod(folder.c_str(), mode);
            else if (errno != EEXIST)
                break;
        }
        if (end == std::string::npos)
            break;
    }
    // EEXIST is also reported when a plain file has the name, so the final answer comes from
    // looking at the path.
    return isDirectory(path);
}

bool removeRecursively(const std::string& path)
{
    std::error_code ec;
    fs::remove_all(path, ec);
    // Judged by what is left, so a path that never existed counts as removed.
    return !exists(path);
}

bool moveItem(const std::string& from, const std::string& to)
{
    std::error_code ec;
    // A rename replaces an existing target file, but fails between different file systems.
    fs::rename(from, to, ec);
    return !ec;
}

bool copyFile(const std::string& from, const std::string& to)
{
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

std::optional<std::vector<std::string>> listDirectory(const std::string& path)
{
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec)
        return std::nullopt;
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            return std::nullopt;
        names.push_back(it->path().filename().string());
    }
    // The system lists entries in no fixed order; readHardwareAddressIn() relies on the sorting
    // for a repeatable choice.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> readFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string content;
    char buffer[65536];
    for (;;) {
        // Reads until a zero result instead of trusting the file's size, which for files under
        // /sys does not tell the length of their content.
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        content.append(buffer, size_t(n));
    }
    ::close(fd);
    return content;
}

bool writeAll(int fd, std::string_view bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero result counts as failure, since retrying without progress could loop forever.
        if (n <= 0)
            return false;
        written += size_t(n);
    }
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& content, unsigned mode)
{
    static std::atomic<unsigned> counter{0};
    // The process id and the counter keep simultaneous writers apart, across processes and
    // threads. The file sits in the target's folder so that the rename stays within one file
    // system.
    std::string temp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    // O_EXCL refuses a leftover file of the same name instead of writing into it.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    // The mode is set explicitly: the creation mode is narrowed by the umask.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, content);
    // Flushed before the rename; otherwise a crash could leave the final name pointing at content
    // that never reached the disk.
    ok = ok && ::fsync(fd) == 0;
    // close() stands first so that it runs even after an earlier failure; its own error also fails
    // the write.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder; a folder that
    // cannot be synced leaves the write done all the same.
    auto slash = path.find_last_of('/');
    // "a.txt" gives ".", "/a.txt" gives "/", and "/x/a.txt" gives "/x".
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool setExtendedAttribute(const std::string& path, const std::string& name, const std::string& value)
{
    std::string full = "user." + name;
    // Flags of 0 create the attribute or replace its value.
    return ::setxattr(path.c_str(), full.c_str(), value.data(), value.size(), 0) == 0;
}

std::optional<std::string> extendedAttribute(const std::string& path, const std::string& name)
{
    std::string full = "user." + name;
    // The first call only asks for the size. If the value shrinks before the second call, the
    // resize below trims it; if it grows, that call fails and the answer is none.
    ssize_t size = ::getxattr(path.c_str(), full.c_str(), nullptr, 0);
    if (size < 0)
        return std::nullopt;
    std::string value(size_t(size), '\0');
    size = ::getxattr(path.c_str(), full.c_str(), value.data(), value.size());
    if (size < 0)
        return std::nullopt;
    value.resize(size_t(size));
    return value;
}

std::string join(const std::string& base, const std::string& part)
{
    // With one part empty the other is returned unchanged, so no slash is added; "a/" and "/b"
    // give "a/b".
    if (base.empty())
        return part;
    if (part.empty())
        return base;
    bool baseSlash = base.back() == '/';
    bool partSlash = part.front() == '/';
    if (baseSlash && partSlash)
        return base + part.substr(1);
    if (baseSlash || partSlash)
        return base + part;
    return base + "/" + part;
}

}  // namespace platform::files
