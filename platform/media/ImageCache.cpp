/*
 * Keeps pictures as files in one folder, with the file's modification time as the record of its
 * age. Storing, reading, dating and removing by URL go through pathForURL, so they agree on the
 * file. Storing dates a temporary file from the current clock and renames it; reading compares
 * that date with the same clock. The object holds just a folder and an age limit, so copies of it
 * work on the same files.
 */
#include "platform/media/ImageCache.h"

#include "platform/core/Files.h"
#include "platform/core/Md5.h"
#include "platform/core/Sandbox.h"

#include <atomic>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kTemporaryMark = ".part.";

timespec toTimespec(TimeInterval date)
{
    // floor keeps the nanoseconds from going negative for dates before 1970: -0.25 gives -1 second
    // and 750000000 nanoseconds.
    double whole = std::floor(date);
    timespec t{};
    t.tv_sec = static_cast<time_t>(whole);
    t.tv_nsec = static_cast<long>((date - whole) * 1e9);
    return t;
}

std::optional<TimeInterval> modificationDate(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<TimeInterval>(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec / 1e9;
}

}  // namespace

ImageCache::ImageCache(std::string folder, TimeInterval maxAge)
    : folder_(std::move(folder))
    , maxAge_(maxAge)
{
}

ImageCache ImageCache::standard() { return ImageCache(files::join(Sandbox::cachesDirectory(), kFolderName)); }

std::string ImageCache::pathForURL(const std::string& url) const { return files::join(folder_, md5Hex(url)); }

bool ImageCache::isFresh(TimeInterval stored) const
{
    // A date ahead of the clock (the clock was set back) counts as stale.
    TimeInterval age = currentClock().dateNow() - stored;
    // The limit itself is already stale: with 604800 seconds, an age of 604799 passes and 604800
    // does not.
    return age >= 0 && age < maxAge_;
}

std::optional<TimeInterval> ImageCache::storedDate(const std::string& url) const
{
    return modificationDate(pathForURL(url));
}

std::optional<std::string> ImageCache::dataForURL(const std::string& url) const
{
    std::string path = pathForURL(url);
    auto stored = modificationDate(path);
    if (!stored || !isFresh(*stored))
        return std::nullopt;
    return files::readFile(path);
}

bool ImageCache::storeData(const std::string& url, const std::string& bytes) const
{
    if (!files::createDirectories(folder_))
        return false;
    static std::atomic<unsigned> counter{0};
    std::string path = pathForURL(url);
    // Process id and counter keep concurrent stores apart, and O_EXCL makes open fail rather than
    // write into an existing file.
    std::string temp = path + kTemporaryMark + std::to_string(::getpid()) + "." + std::to_string(counter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Dated before it is visible, so that no reader sees it with another date.
    timespec dates[2] = {toTimespec(currentClock().dateNow()), toTimespec(currentClock().dateNow())};
    bool ok = files::writeAll(fd, bytes) && ::futimens(fd, dates) == 0;
    // close stands first so that the descriptor is closed even after a failed write.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

void ImageCache::removeData(const std::string& url) const { ::unlink(pathForURL(url).c_str()); }

size_t ImageCache::removeExpired() const
{
    auto names = files::listDirectory(folder_);
    if (!names)
        return 0;
    size_t removed = 0;
    for (const auto& name : *names) {
        std::string path = files::join(folder_, name);
        auto stored = modificationDate(path);
        if (!stored)
            continue;
        // A temporary file may belong to a store still running, so it gets 3600 seconds before
        // removal, whatever maxAge_ is.
        bool stray = name.find(kTemporaryMark) != std::string::npos &&
            currentClock().dateNow() - *stored > 3600;
        if ((stray || (name.find(kTemporaryMark) == std::string::npos && !isFresh(*stored))) &&
            ::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

}  // namespace platform
