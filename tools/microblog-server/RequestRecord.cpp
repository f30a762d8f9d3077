#include "tools/microblog-server/RequestRecord.h"

#include <strings.h>

namespace microblog {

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

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

std::optional<std::string> valueOf(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& name)
{
    for (const auto& [key, value] : pairs)
        if (key == name)
            return value;
    return std::nullopt;
}

std::vector<std::string> namesOf(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    std::vector<std::string> names;
    for (const auto& pair : pairs)
        names.push_back(pair.first);
    return names;
}

}  // namespace

std::string formDecoded(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
            continue;
        }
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

std::string formEncoded(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0xf];
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> formPairs(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        std::string pair = text.substr(start, end - start);
        if (!pair.empty()) {
            std::size_t equals = pair.find('=');
            std::string key = pair.substr(0, equals);
            std::string value = equals == std::string::npos ? std::string() : pair.substr(equals + 1);
            pairs.emplace_back(formDecoded(key), formDecoded(value));
        }
        start = end + 1;
    }
    return pairs;
}

std::optional<std::string> RecordedRequest::header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (::strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return std::nullopt;
}

std::optional<std::string> RecordedRequest::param(const std::string& name) const { return valueOf(formPairs(query), name); }
std::optional<std::string> RecordedRequest::formValue(const std::string& name) const { return valueOf(formPairs(body), name); }
std::vector<std::string> RecordedRequest::paramNames() const { return namesOf(formPairs(query)); }
std::vector<std::string> RecordedRequest::formNames() const { return namesOf(formPairs(body)); }

void RequestRecord::add(RecordedRequest request)
{
    std::lock_guard guard(lock_);
    entries_.push_back(std::move(request));
    while (entries_.size() > capacity_)
        entries_.pop_front();
}

std::vector<RecordedRequest> RequestRecord::entries(const std::string& pathPrefix) const
{
    std::lock_guard guard(lock_);
    std::vector<RecordedRequest> out;
    for (const auto& entry : entries_)
        if (startsWith(entry.path, pathPrefix))
            out.push_back(entry);
    return out;
}

std::size_t RequestRecord::count(const std::string& pathPrefix) const { return entries(pathPrefix).size(); }

std::optional<RecordedRequest> RequestRecord::last(const std::string& pathPrefix) const
{
    std::lock_guard guard(lock_);
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (startsWith(it->path, pathPrefix))
            return *it;
    return std::nullopt;
}

void RequestRecord::clear()
{
    std::lock_guard guard(lock_);
    entries_.clear();
}

}  // namespace microblog
