/*
 * Looks up headers and query values in a logged request; param decodes what rawParam finds in the
 * raw query.
 */
#include "tools/catalogue-server/RequestLog.h"

namespace catalogue {

std::optional<std::string> LoggedRequest::header(const std::string& name) const
{
    return testserver::headerValue(headers, name);
}

std::optional<std::string> LoggedRequest::rawParam(const std::string& name) const
{
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        std::string pair = query.substr(start, end - start);
        std::size_t equals = pair.find('=');
        // The name is compared as sent, without decoding. "flag" without "=" gives an empty value
        // rather than nothing, and "a=b=c" gives "b=c" for "a".
        std::string key = pair.substr(0, equals);
        if (key == name)
            return equals == std::string::npos ? std::string() : pair.substr(equals + 1);
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string> LoggedRequest::param(const std::string& name) const
{
    auto raw = rawParam(name);
    if (!raw)
        return std::nullopt;
    return percentDecoded(*raw);
}

}  // namespace catalogue
