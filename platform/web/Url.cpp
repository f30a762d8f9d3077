/*
 * Parses, resolves and composes URLs, and encodes and decodes their text. split() cuts a string
 * into parts, parse() and resolve() normalise and escape them into the fields of a Url, and
 * compose() then joins the fields into text_. Code that changes a field must call compose()
 * afterwards, or text_ no longer agrees with it. Escaping leaves "%" alone, so parts that are
 * already escaped can pass through again unchanged.
 */
#include "platform/web/Url.h"

#include "platform/core/Hex.h"

#include <cctype>
#include <vector>

namespace platform {

namespace {

// The cast matters in these helpers: passing a negative char to the cctype functions is undefined.
bool isSchemeStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool isSchemeChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Bytes a browser does not keep raw in an address.
std::string encodeUnsafe(std::string_view text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // Covers controls, the space and every byte from 0x7f up, so each byte of a UTF-8
        // character is escaped by itself. "%" is not in the list: "a b%20c" becomes "a%20b%20c".
        bool unsafe = c <= 0x20 || c >= 0x7f || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
            c == '`' || c == '{' || c == '|' || c == '}';
        if (unsafe) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// An absent part differs from an empty one: "x?" has an empty query, which replaces the base's
// query in resolve(), while "x" has none.
struct Parts {
    std::optional<std::string> scheme;
    std::optional<std::string> authority;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

// RFC 3986 appendix B.
Parts split(std::string_view text)
{
    Parts parts;
    size_t i = 0;
    if (!text.empty() && isSchemeStart(text[0])) {
        size_t j = 1;
        while (j < text.size() && isSchemeChar(text[j]))
            ++j;
        // Without a ":" right after the run of scheme characters there is no scheme, so "a/b:c" is
        // a relative path.
        if (j < text.size() && text[j] == ':') {
            parts.scheme = lower(std::string(text.substr(0, j)));
            i = j + 1;
        }
    }
    if (text.substr(i, 2) == "//") {
        size_t end = text.find_first_of("/?#", i + 2);
        if (end == std::string_view::npos)
            end = text.size();
        parts.authority = std::string(text.substr(i + 2, end - i - 2));
        i = end;
    }
    size_t pathEnd = text.find_first_of("?#", i);
    if (pathEnd == std::string_view::npos)
        pathEnd = text.size();
    parts.path = std::string(text.substr(i, pathEnd - i));
    i = pathEnd;
    if (i < text.size() && text[i] == '?') {
        size_t end = text.find('#', i);
        if (end == std::string_view::npos)
            end = text.size();
        parts.query = std::string(text.substr(i + 1, end - i - 1));
        i = end;
    }
    if (i < text.size() && text[i] == '#')
        parts.fragment = std::string(text.substr(i + 1));
    return parts;
}

// Walks the segments with out as a stack: "/a/b/../c/." leaves a and c, and its final "." adds a
// slash, giving "/a/c/". A ".." with nothing left to remove is dropped, so "/../x" gives "/x".
std::string removeDotSegments(const std::string& path)
{
    if (path.find('.') == std::string::npos)
        return path;
    std::vector<std::string> out;
    size_t i = 0;
    bool absolute = !path.empty() && path[0] == '/';
    if (absolute)
        i = 1;
    bool trailingSlash = false;
    // The "<=" lets the empty segment after a final slash be seen; pushing it is what keeps that
    // slash in the result.
    while (i <= path.size()) {
        size_t end = path.find('/', i);
        if (end == std::string::npos)
            end = path.size();
        std::string segment = path.substr(i, end - i);
        bool last = end == path.size();
        if (segment == ".") {
            trailingSlash = last;
        } else if (segment == "..") {
            if (!out.empty())
                out.pop_back();
            trailingSlash = last;
        } else {
            out.push_back(segment);
            trailingSlash = false;
        }
        i = end + 1;
    }
    std::string result = absolute ? "/" : "";
    for (size_t k = 0; k < out.size(); ++k) {
        if (k)
            result += '/';
        result += out[k];
    }
    if (trailingSlash && (result.empty() || result.back() != '/'))
        result += '/';
    return result;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text)
{
    // Leading and trailing blanks do not count, as in an href.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20)
        text.remove_suffix(1);
    Parts parts = split(text);
    // Only absolute addresses parse; a relative reference has to go through resolve().
    if (!parts.scheme)
        return std::nullopt;
    Url url;
    url.scheme_ = *parts.scheme;
    url.hasAuthority_ = parts.authority.has_value();
    url.authority_ = encodeUnsafe(parts.authority.value_or(""));
    // Without an authority the path may be no hierarchy at all, as in "mailto:", so its dots stay.
    url.path_ = encodeUnsafe(url.hasAuthority_ ? removeDotSegments(parts.path) : parts.path);
    if (parts.query)
        url.query_ = encodeUnsafe(*parts.query);
    if (parts.fragment)
        url.fragment_ = encodeUnsafe(*parts.fragment);
    url.compose();
    return url;
}

Url Url::fileUrl(const std::string& path, bool isDirectory)
{
    std::string p = path.empty() || path[0] != '/' ? "/" + path : path;
    if (isDirectory && p.back() != '/')
        p += '/';
    // A "%", "?" or "#" in a file name is part of the name.
    std::string escaped;
    // Done before encodeUnsafe, which leaves these three characters as they are; the "%" signs
    // written here therefore are not escaped twice.
    for (char c : p) {
        if (c == '%')
            escaped += "%25";
        else if (c == '?')
            escaped += "%3F";
        else if (c == '#')
            escaped += "%23";
        else
            escaped += c;
    }
    Url url;
    url.scheme_ = "file";
    url.hasAuthority_ = true;
    url.path_ = encodeUnsafe(escaped);
    url.compose();
    return url;
}

std::optional<Url> Url::resolve(std::string_view reference) const
{
    while (!reference.empty() && static_cast<unsigned char>(reference.front()) <= 0x20)
        reference.remove_prefix(1);
    while (!reference.empty() && static_cast<unsigned char>(reference.back()) <= 0x20)
        reference.remove_suffix(1);
    Parts ref = split(reference);
    // A reference with a scheme stands on its own and takes nothing from this URL.
    if (ref.scheme)
        return parse(reference);
    if (!hasAuthority_ && !(reference.size() > 0 && reference[0] == '#'))
        return std::nullopt;  // "mailto:x" and the like have nothing to be relative to
    Url url;
    url.scheme_ = scheme_;
    if (ref.authority) {
        url.hasAuthority_ = true;
        url.authority_ = encodeUnsafe(*ref.authority);
        url.path_ = encodeUnsafe(removeDotSegments(ref.path));
        if (ref.query)
            url.query_ = encodeUnsafe(*ref.query);
    } else {
        url.hasAuthority_ = hasAuthority_;
        url.authority_ = authority_;
        if (ref.path.empty()) {
            url.path_ = path_;
            // The base's query survives only when the reference has neither a path nor a query.
            url.query_ = ref.query ? std::optional(encodeUnsafe(*ref.query)) : query_;
        } else {
            std::string merged;
            if (ref.path[0] == '/') {
                merged = ref.path;
            } else if (hasAuthority_ && path_.empty()) {
                merged = "/" + ref.path;
            } else {
                size_t slash = path_.rfind('/');
                // The part of the base path after its last slash is replaced, so a base ending in
                // "/" keeps its whole path.
                merged = (slash == std::string::npos ? std::string() : path_.substr(0, slash + 1)) + ref.path;
            }
            url.path_ = encodeUnsafe(removeDotSegments(merged));
            if (ref.query)
                url.query_ = encodeUnsafe(*ref.query);
        }
    }
    if (ref.fragment)
        url.fragment_ = encodeUnsafe(*ref.fragment);
    url.compose();
    return url;
}

void Url::compose()
{
    text_ = scheme_ + ":";
    if (hasAuthority_)
        text_ += "//" + authority_;
    text_ += path_;
    if (query_)
        text_ += "?" + *query_;
    if (fragment_)
        text_ += "#" + *fragment_;
}

std::string Url::host() const
{
    std::string hostPort = authority_;
    // The last "@" ends the user information, so an earlier one inside it does no harm.
    if (auto at = hostPort.rfind('@'); at != std::string::npos)
        hostPort = hostPort.substr(at + 1);
    // An IPv6 host is full of colons, so it is taken up to its bracket and keeps both: "[::1]:80"
    // gives "[::1]".
    if (!hostPort.empty() && hostPort[0] == '[') {
        auto close = hostPort.find(']');
        return lower(hostPort.substr(0, close == std::string::npos ? hostPort.size() : close + 1));
    }
    return lower(hostPort.substr(0, hostPort.find(':')));
}

// Gives only a port written in the address, with no default for the scheme. "h:" has none.
std::optional<int> Url::port() const
{
    std::string hostPort = authority_;
    if (auto at = hostPort.rfind('@'); at != std::string::npos)
        hostPort = hostPort.substr(at + 1);
    auto close = hostPort.rfind(']');
    auto colon = hostPort.rfind(':');
    // A colon before the "]" belongs to an IPv6 address, so "[::1]" has no port.
    if (colon == std::string::npos || (close != std::string::npos && colon < close) || colon + 1 == hostPort.size())
        return std::nullopt;
    int port = 0;
    for (size_t i = colon + 1; i < hostPort.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(hostPort[i])) || port > 65535)
            return std::nullopt;
        port = port * 10 + (hostPort[i] - '0');
    }
    return port;
}

std::string Url::withoutFragment() const
{
    auto hash = text_.find('#');
    return hash == std::string::npos ? text_ : text_.substr(0, hash);
}

// Replaces any query and drops the fragment. Characters such as "&", "=" and "%" pass through as
// written, so values containing them need formUrlEncode first.
Url Url::withQuery(const std::string& query) const
{
    Url url = *this;
    url.query_ = encodeUnsafe(query);
    url.fragment_.reset();
    url.compose();
    return url;
}

std::string Url::filePath() const { return percentDecode(path_); }

// An incomplete or invalid escape such as "%4" or "%zz" is copied as it is. A "+" stays a plus, so
// this does not fully undo formUrlEncode.
std::string percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hexDigitValue(text[i + 1]);
            int low = hexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// For single names or values, not whole queries, since "&" and "=" are escaped too: "a b&c"
// becomes "a+b%26c".
std::string formUrlEncode(std::string_view text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace platform
