#pragma once

#include "platform/net/HttpTypes.h"

#include <optional>
#include <string>

namespace platform {

class HttpRequest;

// The client's pluggable response cache. The client calls it from its own
// transfer threads and from the main thread, so an implementation guards
// itself. What it may read of a request: url(), cachePolicy(),
// storagePolicy(), responseStatusCode(), responseHeaders(), isComplete(),
// error(), isResponseCompressed(), responseData(), downloadDestinationPath(),
// maxAge() and isReplyStorable().
//
// How the client uses it for a request with a cache attached:
// 1. Before sending, unless flag 1 is set: when canUseCachedDataForRequest
//    says yes, the stored reply is delivered (headers callback, then
//    finished) and nothing is sent. Otherwise, with flag 4 or 8, the stored
//    "Etag" and "Last-Modified" are sent as "If-None-Match" and
//    "If-Modified-Since".
// 2. When reply headers arrive: with flag 4 or 8, if canUseCachedDataForRequest
//    now says yes, updateExpiryForRequest is called and the stored reply is
//    delivered instead. A 304 reply is always answered from the stored reply
//    when one exists (a 304 has no body of its own to give).
// 3. After a completed transfer that did not come from the store, unless
//    flag 2 is set: storeResponseForRequest.
// 4. When the transfer fails (the request is then complete, with its
//    error): with flag 64, if canUseCachedDataForRequest says yes, the
//    stored reply is delivered as the result instead of the failure.
// A delivered stored reply has the stored headers, the status stored under
// "X-Cache-Response-Status-Code" and didUseCachedResponse() true.
class ResponseCache {
public:
    virtual ~ResponseCache() = default;

    // The policy for a request whose policy is UseDefaultCachePolicy.
    virtual int defaultCachePolicy() const = 0;

    virtual bool canUseCachedDataForRequest(HttpRequest& request) = 0;
    virtual void storeResponseForRequest(HttpRequest& request, double maxAge) = 0;
    virtual void updateExpiryForRequest(HttpRequest& request, double maxAge) = 0;

    virtual std::optional<HeaderMap> cachedResponseHeadersForURL(const std::string& url) = 0;
    virtual std::optional<std::string> cachedResponseDataForURL(const std::string& url) = 0;
    virtual std::optional<std::string> pathToCachedResponseDataForURL(const std::string& url) = 0;

    // Headers and body of one stored reply, read as one operation so that a
    // reply stored or cleared meanwhile cannot pair one reply's headers (its
    // paging) with another's body. The default reads one after the other; a
    // cache shared between threads overrides it under its own lock.
    struct StoredResponse {
        HeaderMap headers;
        std::string body;
    };
    virtual std::optional<StoredResponse> cachedResponseForURL(const std::string& url)
    {
        auto headers = cachedResponseHeadersForURL(url);
        auto body = headers ? cachedResponseDataForURL(url) : std::nullopt;
        if (!body)
            return std::nullopt;
        return StoredResponse{std::move(*headers), std::move(*body)};
    }
};

}  // namespace platform
