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

}  // namespace platform
