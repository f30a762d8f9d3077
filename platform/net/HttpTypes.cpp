#include "platform/net/HttpTypes.h"

#include <algorithm>
#include <cstring>

#include <strings.h>

namespace platform {

std::optional<std::string> findHeaderIgnoringCase(const HeaderMap& headers, const std::string& name)
{
    if (auto exact = headers.find(name); exact != headers.end())
        return exact->second;
    for (const auto& [key, value] : headers) {
        if (::strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    }
    return std::nullopt;
}

bool redirectDropsTls(const std::string& url, const std::string& location)
{
    auto startsWith = [](const std::string& text, size_t from, const char* prefix) {
        size_t length = std::strlen(prefix);
        return text.size() - std::min(from, text.size()) >= length
            && ::strncasecmp(text.c_str() + from, prefix, length) == 0;
    };
    size_t start = location.find_first_not_of(" \t");
    if (start == std::string::npos || !startsWith(url, 0, "https:"))
        return false;
    // A relative or scheme-relative address keeps the scheme.
    size_t colon = location.find(':', start);
    size_t slash = location.find('/', start);
    if (colon == std::string::npos || (slash != std::string::npos && slash < colon))
        return false;
    return !startsWith(location, start, "https:");
}

}  // namespace platform
