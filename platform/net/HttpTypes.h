#pragma once

#include "platform/core/NotificationCenter.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Reply or request headers, names as sent. Look-ups by exact name use the
// map; findHeaderIgnoringCase is the case-insensitive one. A reply field
// sent more than once (in any letter case) is one entry under the first
// spelling, its values joined with ", ". After redirects, only the final
// reply's headers are kept.
using HeaderMap = std::map<std::string, std::string>;

std::optional<std::string> findHeaderIgnoringCase(const HeaderMap& headers, const std::string& name);

// ASCII letters compared without their case, as header names and schemes are.
bool equalsIgnoringCase(std::string_view a, std::string_view b);
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);

// Whether following `location` (a redirect's Location, absolute or
// relative) from `url` would take an https call off https, to plain http
// above all, which a redirect is never allowed to do.
bool redirectDropsTls(const std::string& url, const std::string& location);

// Why a request failed (never "the server said no": any HTTP status is a reply).
struct HttpError {
    enum class Kind {
        ConnectionFailure,  // no connection, refused, dropped, DNS
        Timeout,            // no reply (or, for downloads, no bytes) within the time-out
        Cancelled,
        InvalidUrl,         // empty, malformed or not http/https
        TooManyRedirects,
        FileError,          // a download's temporary or destination file
        Other,
    };
    Kind kind = Kind::Other;
    std::string message;
    // Never filled by the client; callers may look for "error-code" here.
    UserInfo userInfo;
};

// The cache policy of a request: a sum of these flags.
enum CachePolicy : int {
    UseDefaultCachePolicy = 0,
    DoNotReadFromCacheCachePolicy = 1,
    DoNotWriteToCacheCachePolicy = 2,
    AskServerIfModifiedWhenStaleCachePolicy = 4,
    AskServerIfModifiedCachePolicy = 8,
    OnlyLoadIfNotCachedCachePolicy = 16,
    DontLoadCachePolicy = 32,
    FallbackToCacheIfLoadFailsCachePolicy = 64,
};

enum StoragePolicy : int {
    CacheForSessionDurationCacheStoragePolicy = 0,
    CachePermanentlyCacheStoragePolicy = 1,
};

}  // namespace platform
