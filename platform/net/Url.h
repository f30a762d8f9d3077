#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// An absolute URL as a browser keeps it. Web and file addresses (http,
// https, file) are parsed, normalised and resolved by libcurl's URL
// interface: dot segments removed, spaces and bytes outside ASCII
// percent-encoded (escapes in capitals). Any other scheme is kept exactly
// as written ("image++file:///...", "mailto:..."), so that page scripts'
// own addresses reach the web view's delegate unchanged; of those only the
// scheme is read. A web address without a host is kept as written too.
class Url {
public:
    // None for text without a scheme, or a web address curl refuses.
    static std::optional<Url> parse(std::string_view text);
    // The file URL of a path; a folder's ends with "/".
    static Url fileUrl(const std::string& path, bool isDirectory = false);

    // A reference (href, src, Location) resolved against this URL; none when
    // it cannot be (a relative reference against an address of another
    // scheme, but for a fragment).
    std::optional<Url> resolve(std::string_view reference) const;

    const std::string& text() const { return text_; }
    // Lower case.
    const std::string& scheme() const { return scheme_; }
    bool hasAuthority() const { return hasAuthority_; }
    // Lower case, without the port.
    const std::string& host() const { return host_; }
    // Only when the address names one.
    std::optional<int> port() const { return port_; }
    const std::string& path() const { return path_; }
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }

    bool isHttp() const { return scheme_ == "http" || scheme_ == "https"; }
    bool isFile() const { return scheme_ == "file"; }
    std::string withoutFragment() const;
    // The query replaced (given encoded, as a form encodes it); the fragment dropped.
    Url withQuery(const std::string& query) const;
    // The path of a file URL, percent-decoded.
    std::string filePath() const;

    bool operator==(const Url& other) const { return text_ == other.text_; }

private:
    Url() = default;
    // A web or file address from curl's handle (a CURLU).
    static std::optional<Url> fromHandle(void* handle);
    static Url opaque(std::string_view text, std::string scheme);

    std::string text_;
    std::string scheme_;
    bool hasAuthority_ = false;
    std::string host_;
    std::optional<int> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

// %XX sequences decoded (others kept as they are); "+" kept.
std::string percentDecode(std::string_view text);
// application/x-www-form-urlencoded: letters, digits and "*-._" kept,
// spaces as "+", every other byte as %XX.
std::string formUrlEncode(std::string_view text);

}  // namespace platform
