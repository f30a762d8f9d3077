#include "tools/catalogue-server/RequestLog.h"

#include <strings.h>

namespace catalogue {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percentDecoded(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int hi = -1, lo = -1;
        if (text[i] == '%' && i + 2 < text.size()) {
            hi = hexValue(text[i + 1]);
            lo = hexValue(text[i + 2]);
        }
        if (hi >= 0 && lo >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<std::string> LoggedRequest::header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (::strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return std::nullopt;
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

void RequestLog::add(LoggedRequest request)
{
    std::lock_guard<std::mutex> guard(lock_);
    entries_.push_back(std::move(request));
    while (entries_.size() > capacity_)
        entries_.pop_front();
}

std::vector<LoggedRequest> RequestLog::entries() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return {entries_.begin(), entries_.end()};
}

std::vector<LoggedRequest> RequestLog::entries(const std::string& pathPrefix) const
{
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<LoggedRequest> found;
    for (const LoggedRequest& r : entries_)
        if (r.path.compare(0, pathPrefix.size(), pathPrefix) == 0)
            found.push_back(r);
    return found;
}

std::size_t RequestLog::count(const std::string& pathPrefix) const
{
    return entries(pathPrefix).size();
}

std::optional<LoggedRequest> RequestLog::last(const std::string& pathPrefix) const
{
    auto found = entries(pathPrefix);
    if (found.empty())
        return std::nullopt;
    return found.back();
}

void RequestLog::clear()
{
    std::lock_guard<std::mutex> guard(lock_);
    entries_.clear();
}

}  // namespace catalogue
