#pragma once

#include "platform/core/Clock.h"
#include "platform/core/PropertyList.h"
#include "platform/net/HttpTypes.h"
#include "platform/net/ResponseCache.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
class HttpRequest;
}

// The last reply of every catalogue URL on disk, keyed by the URL without
// its session id, so that the catalogue can be browsed without a
// connection. One process-wide instance, plugged into the HTTP client; the
// client calls it from its transfer threads and the main thread, so every
// operation on the folder holds `accessLock`.
//
// A stored reply is a pair of files in "SessionStore" or "PermanentStore":
// KEY.cachedheaders (a property list of the reply headers) and KEY.<body
// extension>. A pair counts only when both files are there and the body is
// not empty; the headers file is written last, so a store cut short leaves
// nothing that is served. A reply is written (and flushed to the disk)
// beside the storage folder, in "<folder>.incoming", without the lock; only
// the renames into place hold it, so a look-up never waits for the disk.
class InterfaceCache : public platform::ResponseCache {
public:
    // What the cache reads of a request, gathered in one place so that the
    // rules can also be driven without a transfer.
    struct RequestFacts {
        std::string url;
        int cachePolicy = platform::UseDefaultCachePolicy;
        int storagePolicy = platform::CacheForSessionDurationCacheStoragePolicy;
        int statusCode = 0;
        platform::HeaderMap headers;
        bool hasHeaders = false;
        bool complete = false;
        bool failed = false;
        bool compressed = false;
        std::string_view body;     // must outlive the call
        std::string downloadPath;  // the body went to this file instead
        bool storable = true;      // the request's own check (HttpRequest::isReplyStorable)

        static RequestFacts of(const platform::HttpRequest& request);
    };

    static constexpr const char* folderName = "ResponseCache";
    static constexpr const char* sessionStoreName = "SessionStore";
    static constexpr const char* permanentStoreName = "PermanentStore";
    static constexpr const char* headersExtension = "cachedheaders";
    static constexpr const char* expiresHeader = "X-Cache-Expires";
    static constexpr const char* statusCodeHeader = "X-Cache-Response-Status-Code";
    // Beside the storage folder: replies being written.
    static constexpr const char* incomingSuffix = ".incoming";

    // Writes a whole file and flushes it to the disk; false when it cannot.
    // Called without the lock, from whatever thread stores.
    using FileWriter = std::function<bool(const std::string& path, std::string_view content)>;

    // Respects cache-control headers, default policy 4, no storage path.
    InterfaceCache();

    // The one instance, stored under the caches directory's "ResponseCache".
    static std::shared_ptr<InterfaceCache> sharedCache();

    // 32 upper-case hex digits; none when the URL is empty once its
    // "phpsessid" pair is removed.
    static std::optional<std::string> keyForURL(const std::string& url);
    static bool serverAllowsResponseCachingForRequest(const RequestFacts& request);
    static bool serverAllowsResponseCachingForRequest(platform::HttpRequest& request);
    static const std::vector<std::string>& fileExtensionsToHandleAsHTML();

    std::optional<std::string> storagePath() const;
    // Makes the folder and its two stores and empties the session store.
    // False when that fails: the cache then has no storage path and stores
    // and serves nothing.
    bool setStoragePath(const std::string& path);

    int defaultCachePolicy() const override { return defaultCachePolicy_.load(); }
    void setDefaultCachePolicy(int policy);  // 0 means 4
    bool shouldRespectCacheControlHeaders() const { return respectCacheControl_.load(); }
    void setShouldRespectCacheControlHeaders(bool respect) { respectCacheControl_.store(respect); }
    std::recursive_mutex& accessLock() const { return accessLock_; }
    // Tests slow the disk down with their own writer.
    void setFileWriter(FileWriter writer);

    bool canUseCachedDataForRequest(platform::HttpRequest& request) override;
    bool canUseCachedDataForRequest(const RequestFacts& request);
    bool isCachedDataCurrentForRequest(platform::HttpRequest& request);
    bool isCachedDataCurrentForRequest(const RequestFacts& request);
    void storeResponseForRequest(platform::HttpRequest& request, double maxAge) override;
    void storeResponseForRequest(const RequestFacts& request, double maxAge);
    void updateExpiryForRequest(platform::HttpRequest& request, double maxAge) override;
    void updateExpiryForRequest(const RequestFacts& request, double maxAge);
    // Seconds since 1970.
    std::optional<platform::TimeInterval> expiryDateForRequest(platform::HttpRequest& request, double maxAge) const;
    std::optional<platform::TimeInterval> expiryDateForRequest(const RequestFacts& request, double maxAge) const;

    // The stored reply of a URL, whatever its session id. The two numbers
    // the cache adds come back as text.
    std::optional<platform::HeaderMap> cachedResponseHeadersForURL(const std::string& url) override;
    std::optional<std::string> cachedResponseDataForURL(const std::string& url) override;
    std::optional<StoredResponse> cachedResponseForURL(const std::string& url) override;
    std::optional<std::string> pathToCachedResponseHeadersForURL(const std::string& url);
    std::optional<std::string> pathToCachedResponseDataForURL(const std::string& url) override;

    // Where the request's reply is written, in the store of its storage policy.
    std::optional<std::string> pathToStoreCachedResponseHeadersForRequest(const RequestFacts& request);
    std::optional<std::string> pathToStoreCachedResponseHeadersForRequest(platform::HttpRequest& request);
    std::optional<std::string> pathToStoreCachedResponseDataForRequest(const RequestFacts& request);
    std::optional<std::string> pathToStoreCachedResponseDataForRequest(platform::HttpRequest& request);

    // An existing file of that name, in the session store first.
    std::optional<std::string> pathToFile(const std::string& fileName);

    // 0 empties the session store, any other value the permanent store.
    // False when the store could not be listed or an entry not removed.
    bool clearCachedResponsesForStoragePolicy(int storagePolicy);
    // Removes every stored reply of both stores and makes the folders
    // again, so that storing goes on; safe while requests run.
    bool clearCachedResponses();

private:
    struct StoredReply {
        std::string headersPath;
        std::string bodyPath;
        platform::PlistValue::Dictionary headers;
    };

    struct Incoming;

    int effectivePolicy(const RequestFacts& request) const;
    static bool arrivedWhole(const RequestFacts& request);
    FileWriter fileWriter() const;
    std::string incomingPath(const std::string& finalPath) const;
    std::optional<std::string> storeFolder(int storagePolicy) const;
    std::optional<StoredReply> storedReplyForURL(const std::string& url);
    std::optional<Incoming> storingPaths(const RequestFacts& request);
    bool makeFolders(const std::string& path);
    void removePair(int storagePolicy, const std::string& url);

    std::atomic<int> defaultCachePolicy_;
    std::optional<std::string> storagePath_;
    std::string requestedPath_;  // kept when the set-up fails, for clearing
    mutable std::recursive_mutex accessLock_;
    std::atomic<bool> respectCacheControl_{true};
    mutable std::mutex writerLock_;
    FileWriter writer_;
};
