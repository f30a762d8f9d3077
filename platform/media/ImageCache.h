#pragma once

#include "platform/core/Clock.h"

#include <optional>
#include <string>

namespace platform {

// The remote-image view's disk cache: one file per picture URL, named by the
// URL's MD5, dated with the current clock's date when stored. A picture is
// served while it is younger than the maximum age. Safe from any thread:
// files are written to a temporary name, dated and renamed into place.
class ImageCache {
public:
    static constexpr TimeInterval kDefaultMaxAge = 604800;  // seven days
    static constexpr const char* kFolderName = "RemoteImageCache";

    explicit ImageCache(std::string folder, TimeInterval maxAge = kDefaultMaxAge);
    // The cache in the current sandbox's caches folder. Cheap: a folder name.
    static ImageCache standard();

    const std::string& folder() const { return folder_; }
    TimeInterval maxAge() const { return maxAge_; }
    std::string pathForURL(const std::string& url) const;

    // The stored bytes while they are fresh.
    std::optional<std::string> dataForURL(const std::string& url) const;
    // The date the picture was stored (seconds since 1970), fresh or not.
    std::optional<TimeInterval> storedDate(const std::string& url) const;
    bool isFresh(TimeInterval storedDate) const;
    bool storeData(const std::string& url, const std::string& bytes) const;
    void removeData(const std::string& url) const;
    // Deletes every stale file (and stray temporary files). Answers how many went.
    size_t removeExpired() const;

private:
    std::string folder_;
    TimeInterval maxAge_;
};

}  // namespace platform
