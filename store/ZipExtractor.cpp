#include "store/ZipExtractor.h"

#include "platform/core/Files.h"

#include <minizip/unzip.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t BufferSize = 256 * 1024;
constexpr unsigned HostUnix = 3;
constexpr unsigned long EncryptedFlag = 1;

// Creates each missing folder of `relative` under `root`; false when a
// part exists as something other than a folder.
bool createFolders(const std::string& root, const std::string& relative)
{
    size_t start = 0;
    while (start <= relative.size()) {
        size_t slash = relative.find('/', start);
        size_t end = slash == std::string::npos ? relative.size() : slash;
        std::string path = root + "/" + relative.substr(0, end);
        if (::mkdir(path.c_str(), 0755) != 0) {
            if (errno != EEXIST)
                return false;
            struct stat info {};
            if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
                return false;
        }
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return true;
}

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

class Archive {
public:
    explicit Archive(const std::string& path)
        : file_(unzOpen64(path.c_str()))
    {
    }
    ~Archive()
    {
        if (file_)
            unzClose(file_);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    unzFile get() const { return file_; }

private:
    unzFile file_;
};

struct Entry {
    std::string name;
    unz_file_info64 info {};
};

bool readEntryInfo(unzFile zip, Entry& entry)
{
    char name[65536];
    if (unzGetCurrentFileInfo64(zip, &entry.info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    entry.name.assign(name, entry.info.size_filename < sizeof name ? entry.info.size_filename : sizeof name - 1);
    return true;
}

bool isLink(const unz_file_info64& info)
{
    if ((info.version >> 8) != HostUnix)
        return false;
    return ((info.external_fa >> 16) & S_IFMT) == S_IFLNK;
}

}  // namespace

std::optional<ZipExtractor::EntryPath> ZipExtractor::safeEntryPath(const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    std::string normal = name;
    // Packages made on Windows may separate with backslashes.
    for (char& c : normal) {
        if (c == '\\')
            c = '/';
    }
    if (normal.front() == '/')
        return std::nullopt;

    EntryPath result;
    result.isDirectory = normal.back() == '/';
    size_t start = 0;
    bool first = true;
    while (start < normal.size()) {
        size_t slash = normal.find('/', start);
        size_t end = slash == std::string::npos ? normal.size() : slash;
        std::string part = normal.substr(start, end - start);
        start = end + 1;
        if (first && part.find(':') != std::string::npos)
            return std::nullopt;  // a drive ("C:") or a scheme
        first = false;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return std::nullopt;
        if (!result.path.empty())
            result.path += '/';
        result.path += part;
    }
    if (result.path.empty())
        result.isDirectory = true;
    return result;
}

ZipExtractor::Result ZipExtractor::extract(const std::string& package, const std::string& folder,
    const Limits& limits, const std::function<bool()>& cancelled)
{
    auto isCancelled = [&] { return cancelled && cancelled(); };

    struct stat packageInfo {};
    if (::stat(package.c_str(), &packageInfo) != 0 || !S_ISREG(packageInfo.st_mode))
        return Result::CannotOpen;
    Archive archive(package);
    unzFile zip = archive.get();
    if (!zip)
        return Result::CannotOpen;

    unz_global_info64 global {};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK)
        return Result::Corrupt;
    if (global.number_entry > limits.maxEntries)
        return Result::TooLarge;

    // Every name and size is checked before anything is written, so a
    // refused package writes nothing at all.
    uint64_t total = 0;
    uint64_t entries = 0;
    if (global.number_entry == 0)
        return platform::files::createDirectories(folder) ? Result::Success : Result::WriteFailed;
    for (int rc = unzGoToFirstFile(zip); rc != UNZ_END_OF_LIST_OF_FILE; rc = unzGoToNextFile(zip)) {
        if (rc != UNZ_OK)
            return Result::Corrupt;
        Entry entry;
        if (!readEntryInfo(zip, entry))
            return Result::Corrupt;
        if (!safeEntryPath(entry.name) || isLink(entry.info))
            return Result::UnsafeEntry;
        if (entry.info.flag & EncryptedFlag)
            return Result::Corrupt;
        if (++entries > limits.maxEntries)
            return Result::TooLarge;
        total += entry.info.uncompressed_size;
        if (total > limits.maxTotalBytes)
            return Result::TooLarge;
    }
    uint64_t packageSize = uint64_t(packageInfo.st_size);
    if (total > limits.ratioFloorBytes && packageSize > 0 && total / packageSize >= limits.maxRatio)
        return Result::TooLarge;

    if (!platform::files::createDirectories(folder))
        return Result::WriteFailed;

    std::vector<char> buffer(BufferSize);
    for (int rc = unzGoToFirstFile(zip); rc != UNZ_END_OF_LIST_OF_FILE; rc = unzGoToNextFile(zip)) {
        if (rc != UNZ_OK)
            return Result::Corrupt;
        if (isCancelled())
            return Result::Cancelled;
        Entry entry;
        if (!readEntryInfo(zip, entry))
            return Result::Corrupt;
        auto target = safeEntryPath(entry.name);
        if (!target)
            return Result::UnsafeEntry;

        if (target->isDirectory) {
            if (!target->path.empty() && !createFolders(folder, target->path))
                return Result::WriteFailed;
            continue;
        }
        size_t slash = target->path.rfind('/');
        if (slash != std::string::npos && !createFolders(folder, target->path.substr(0, slash)))
            return Result::WriteFailed;

        if (unzOpenCurrentFile(zip) != UNZ_OK)
            return Result::Corrupt;
        std::string path = folder + "/" + target->path;
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            unzCloseCurrentFile(zip);
            return Result::WriteFailed;
        }
        Result outcome = Result::Success;
        uint64_t written = 0;
        for (;;) {
            int read = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()));
            if (read < 0) {
                outcome = Result::Corrupt;
                break;
            }
            if (read == 0)
                break;
            written += uint64_t(read);
            // Never more than the entry said it holds.
            if (written > entry.info.uncompressed_size) {
                outcome = Result::TooLarge;
                break;
            }
            if (!writeAll(fd, buffer.data(), size_t(read))) {
                outcome = Result::WriteFailed;
                break;
            }
            if (isCancelled()) {
                outcome = Result::Cancelled;
                break;
            }
        }
        if (::close(fd) != 0 && outcome == Result::Success)
            outcome = Result::WriteFailed;
        // Closing checks the CRC of an entry read to its end.
        int closed = unzCloseCurrentFile(zip);
        if (outcome != Result::Success)
            return outcome;
        if (closed != UNZ_OK || written != entry.info.uncompressed_size)
            return Result::Corrupt;
    }
    return Result::Success;
}

const char* ZipExtractor::describe(Result result)
{
    switch (result) {
    case Result::Success:
        return "unpacked";
    case Result::CannotOpen:
        return "not a zip archive";
    case Result::UnsafeEntry:
        return "an entry would be written outside the issue folder";
    case Result::TooLarge:
        return "the package unpacks to more than allowed";
    case Result::Corrupt:
        return "the package is damaged";
    case Result::WriteFailed:
        return "cannot write the issue's files";
    case Result::Cancelled:
        return "cancelled";
    }
    return "unknown";
}
