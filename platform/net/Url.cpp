/*
 * Turns text into Url values, resolves references against them, and converts percent-escapes both
 * ways. The scheme picks the route: http, https and file go through a libcurl URL handle that
 * splits and normalises them, while other schemes keep their text as written. A Url stores its
 * text and parts but no handle, so resolve, withQuery and filePath parse the text anew, and the
 * first two read the result back through fromHandle. Text that cannot be parsed comes out as an
 * empty optional.
 */
#include "platform/net/Url.h"

#include "platform/core/Hex.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace platform {

namespace {

// Spaces and bytes outside ASCII are encoded; web addresses without a host
// ("http://?code=...", a sign-in's redirect) are kept.
constexpr unsigned kParseFlags = CURLU_URLENCODE | CURLU_ALLOW_SPACE | CURLU_NON_SUPPORT_SCHEME | CURLU_NO_AUTHORITY;

struct HandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using Handle = std::unique_ptr<CURLU, HandleDeleter>;

// Null when curl rejects the text, so callers must test the handle before reading parts from it.
Handle handleFor(const std::string& url)
{
    Handle handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), kParseFlags) != CURLUE_OK)
        return nullptr;
    return handle;
}

// Copies one part out, since curl allocates the string and it has to go back through curl_free. A
// part the URL lacks, such as a query, gives nullopt.
std::optional<std::string> part(CURLU* handle, CURLUPart which, unsigned flags = 0)
{
    char* value = nullptr;
    if (curl_url_get(handle, which, &value, flags) != CURLUE_OK || !value)
        return std::nullopt;
    std::string out = value;
    curl_free(value);
    return out;
}

// Escapes in capitals, as browsers write them.
std::string capitalEscapes(std::string text)
{
    // Comparing i + 2 with the size, not i with size - 2, keeps texts shorter than two characters
    // from wrapping round. "%c3%a9" becomes "%C3%A9"; a "%" without two hex digits after it stays
    // as it is.
    for (size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == '%' && hexDigitValue(text[i + 1]) >= 0 && hexDigitValue(text[i + 2]) >= 0) {
            text[i + 1] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
            text[i + 2] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 2])));
        }
    return text;
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The result points into the caller's text, which must outlive it. Bytes are compared unsigned, or
// those of UTF-8 letters could count as negative and be cut off as blanks.
std::string_view trimmed(std::string_view text)
{
    // Leading and trailing blanks do not count, as in an href.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20)
        text.remove_suffix(1);
    return text;
}

// The scheme a text begins with (letters, digits, "+", "-" and "." up to a ":").
std::optional<std::string> schemeOf(std::string_view text)
{
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    size_t i = 1;
    while (i < text.size() &&
        (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' || text[i] == '-' || text[i] == '.'))
        ++i;
    if (i == text.size() || text[i] != ':')
        return std::nullopt;
    return lower(std::string(text.substr(0, i)));
}

bool byCurl(const std::string& scheme) { return scheme == "http" || scheme == "https" || scheme == "file"; }

}  // namespace

// Text and scheme are required; the other parts fall back to defaults. The port is set only when
// the URL names one, as curl is not asked for the scheme's default.
std::optional<Url> Url::fromHandle(void* h)
{
    auto* handle = static_cast<CURLU*>(h);
    auto text = part(handle, CURLUPART_URL);
    auto scheme = part(handle, CURLUPART_SCHEME);
    if (!text || !scheme)
        return std::nullopt;
    Url url;
    url.text_ = capitalEscapes(*text);
    url.scheme_ = lower(*scheme);
    url.hasAuthority_ = true;
    url.host_ = lower(part(handle, CURLUPART_HOST).value_or(""));
    if (auto port = part(handle, CURLUPART_PORT))
        url.port_ = std::stoi(*port);
    url.path_ = capitalEscapes(part(handle, CURLUPART_PATH).value_or("/"));
    if (auto query = part(handle, CURLUPART_QUERY))
        url.query_ = capitalEscapes(*query);
    url.fragment_ = part(handle, CURLUPART_FRAGMENT);
    return url;
}

Url Url::opaque(std::string_view text, std::string scheme)
{
    Url url;
    url.text_ = std::string(text);
    url.hasAuthority_ = text.substr(scheme.size() + 1, 2) == "//";
    url.scheme_ = std::move(scheme);
    return url;
}

std::optional<Url> Url::parse(std::string_view written)
{
    std::string_view text = trimmed(written);
    auto scheme = schemeOf(text);
    if (!scheme)
        return std::nullopt;
    if (!byCurl(*scheme))
        return opaque(text, *scheme);
    auto handle = handleFor(std::string(text));
    if (!handle)
        return std::nullopt;
    auto url = fromHandle(handle.get());
    // A web address without a host (a sign-in's redirect to "http://?code=...")
    // goes to the delegate as written, not with the path curl would give it.
    if (url && url->isHttp() && url->host_.empty())
        url->text_ = std::string(text);
    return url;
}

Url Url::fileUrl(const std::string& path, bool isDirectory)
{
    std::string p = path.empty() || path[0] != '/' ? "/" + path : path;
    // Without the final "/", resolving "a.js" against "/data/www" would replace "www" and give
    // "/data/a.js".
    if (isDirectory && p.back() != '/')
        p += '/';
    // Encoded, a "%", "?" or "#" in a file name stays part of the name.
    Handle handle(curl_url());
    curl_url_set(handle.get(), CURLUPART_SCHEME, "file", 0);
    curl_url_set(handle.get(), CURLUPART_PATH, p.c_str(), CURLU_URLENCODE);
    if (auto url = fromHandle(handle.get()))
        return *url;
    return opaque("file:///", "file");
}

std::optional<Url> Url::resolve(std::string_view written) const
{
    std::string_view reference = trimmed(written);
    if (reference.empty())
        return parse(withoutFragment());
    // Handled ahead of the relative case below, so that schemes curl does not parse can take a
    // fragment too: "about:blank#a" with "#b" gives "about:blank#b".
    if (reference[0] == '#') {
        // The same document at another place: only the fragment changes.
        if (!byCurl(scheme_))
            return opaque(withoutFragment() + std::string(reference), scheme_);
        auto handle = handleFor(text_);
        std::string fragment(reference.substr(1));
        if (!handle || curl_url_set(handle.get(), CURLUPART_FRAGMENT, fragment.c_str(), 0) != CURLUE_OK)
            return std::nullopt;
        return fromHandle(handle.get());
    }
    if (schemeOf(reference))
        return parse(reference);
    // "mailto:x" and the like have nothing to be relative to.
    if (!byCurl(scheme_))
        return std::nullopt;
    auto handle = handleFor(text_);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, std::string(reference).c_str(), kParseFlags) != CURLUE_OK)
        return std::nullopt;
    return fromHandle(handle.get());
}

std::string Url::withoutFragment() const
{
    // A "#" begins the fragment: anywhere before it one is written encoded.
    auto hash = text_.find('#');
    return hash == std::string::npos ? text_ : text_.substr(0, hash);
}

// Replaces the query and drops the fragment. The query is taken as already encoded, and if curl
// cannot parse or rebuild the URL it is returned unchanged.
Url Url::withQuery(const std::string& query) const
{
    if (!byCurl(scheme_)) {
        std::string base = withoutFragment();
        // With no "?" find gives npos and the whole base is kept; "app:x?a=1#f" with "b=2" becomes
        // "app:x?b=2".
        return opaque(base.substr(0, base.find('?')) + "?" + query, scheme_);
    }
    auto handle = handleFor(text_);
    if (!handle)
        return *this;
    curl_url_set(handle.get(), CURLUPART_QUERY, query.c_str(), 0);
    curl_url_set(handle.get(), CURLUPART_FRAGMENT, nullptr, 0);
    return fromHandle(handle.get()).value_or(*this);
}

std::string Url::filePath() const
{
    auto handle = byCurl(scheme_) ? handleFor(text_) : nullptr;
    if (!handle)
        return percentDecode(path_);
    // curl refuses to decode to control bytes, so a path holding "%00" or "%0A" yields an empty
    // string.
    return part(handle.get(), CURLUPART_PATH, CURLU_URLDECODE).value_or("");
}

// A "+" stays a "+", so this does not undo formUrlEncode's spaces. Text that curl fails to decode
// is returned as it came.
std::string percentDecode(std::string_view text)
{
    int length = 0;
    char* decoded = curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &length);
    if (!decoded)
        return std::string(text);
    // The length comes from curl because a decoded "%00" would end a plain C string early.
    std::string out(decoded, static_cast<size_t>(length));
    curl_free(decoded);
    return out;
}

std::string formUrlEncode(std::string_view text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, as a negative char would index outside the hex table. Byte 0xE9 splits into 14 and
    // 9 and is written "%E9".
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
