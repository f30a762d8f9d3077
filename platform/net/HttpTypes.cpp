/*
 * Compares header names and URL schemes without regard to letter case, and builds on that to judge
 * whether a redirect would leave https. Nothing here keeps state between calls.
 */
#include "platform/net/HttpTypes.h"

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

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool redirectDropsTls(const std::string& url, const std::string& location)
{
    size_t start = location.find_first_not_of(" \t");
    if (start == std::string::npos || !startsWithIgnoringCase(url, "https:"))
        return false;
    // A relative or scheme-relative address keeps the scheme.
    size_t colon = location.find(':', start);
    size_t slash = location.find('/', start);
    if (colon == std::string::npos || (slash != std::string::npos && slash < colon))
        return false;
    return !startsWithIgnoringCase(std::string_view(location).substr(start), "https:");
}

}  // namespace platform
