#pragma once

#include "platform/net/HttpTypes.h"

#include <string>

namespace platform {

// What a web view is asked to load, and what its delegate is shown before
// each load: the address as text (any scheme), the method, a form's body.
struct UrlRequest {
    enum class CachePolicy { UseProtocolCachePolicy, ReloadIgnoringLocalCacheData };

    std::string url;
    std::string httpMethod = "GET";
    std::string httpBody;
    HeaderMap headers;
    double timeoutInterval = 60;
    // The web view keeps no answers of its own: both policies load afresh.
    CachePolicy cachePolicy = CachePolicy::UseProtocolCachePolicy;

    static UrlRequest requestWithUrl(std::string url)
    {
        UrlRequest request;
        request.url = std::move(url);
        return request;
    }
};

}  // namespace platform
