/*
 * Gives a recorded request its decoded views. The record keeps query and body raw, and each
 * accessor parses them afresh through formPairs, so nothing is cached that could drift from the
 * bytes sent.
 */
#include "tools/microblog-server/RequestRecord.h"

#include "tools/server-support/RequestText.h"

namespace microblog {

namespace {

using testserver::valueOf;

// Repeated names are kept, in the order sent.
std::vector<std::string> namesOf(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    std::vector<std::string> names;
    for (const auto& pair : pairs)
        names.push_back(pair.first);
    return names;
}

}  // namespace

std::string formDecoded(const std::string& text) { return testserver::percentDecoded(text, true); }

std::string formEncoded(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a byte such as 0xE9 must index digits as 14 and 9, giving %E9,
    // where a signed char could be negative. A space becomes %20, not "+".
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
        // Splitting comes before decoding, so an encoded separator stays part of its value:
        // a=1%262 is one pair, a and 1&2.
        std::string pair = text.substr(start, end - start);
        // Empty stretches, as in a=1&&b=2, give no pair.
        if (!pair.empty()) {
            std::size_t equals = pair.find('=');
            // Only the first "=" separates: a=b=c gives a and b=c. Without one, the whole text is
            // the key and the value is empty.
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
    return testserver::headerValue(headers, name);
}

std::optional<std::string> RecordedRequest::param(const std::string& name) const { return valueOf(formPairs(query), name); }
// The Content-Type is not looked at, so callers must know that the body is a URL-encoded form.
std::optional<std::string> RecordedRequest::formValue(const std::string& name) const { return valueOf(formPairs(body), name); }
std::vector<std::string> RecordedRequest::paramNames() const { return namesOf(formPairs(query)); }
std::vector<std::string> RecordedRequest::formNames() const { return namesOf(formPairs(body)); }

}  // namespace microblog
