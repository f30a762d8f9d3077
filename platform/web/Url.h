#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// An absolute URL as a browser keeps it: the text as written (spaces and
// bytes outside ASCII percent-encoded), split into its parts. Any scheme is
// kept, "image++file" included, so that page scripts' own addresses reach
// the web view's delegate unchanged.
class Url {
public:
    // None for text without a scheme.
    static std::optional<Url> parse(std::string_view text);
    // The file URL of a path; a folder's ends with "/".
    static Url fileUrl(const std::string& path, bool isDirectory = false);

    // A reference (href, src, Location) resolved against this URL; none when
    // it cannot be (a relative reference against an opaque URL).
    std::optional<Url> resolve(std::string_view reference) const;

    const std::string& text() const { return text_; }
    // Lower case.
    const std::string& scheme() const { return scheme_; }
    bool hasAuthority() const { return hasAuthority_; }
    // Lower case, without the port.
    std::string host() const;
    std::optional<int> port() const;
    const std::string& path() const { return path_; }
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }

    bool isHttp() const { return scheme_ == "http" || scheme_ == "https"; }
    bool isFile() const { return scheme_ == "file"; }
    std::string withoutFragment() const;
    Url withQuery(const std::string& query) const;
    // The path of a file URL, percent-decoded.
    std::string filePath() const;

    bool operator==(const Url& other) const { return text_ == other.text_; }

private:
    Url() = default;
    void compose();

    std::string text_;
    std::string scheme_;
    bool hasAuthority_ = false;
    std::string authority_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

// %XX sequences decoded; "+" kept.
std::string percentDecode(std::string_view text);
// application/x-www-form-urlencoded: letters, digits and "*-._" kept,
// spaces as "+", every other byte as %XX.
std::string formUrlEncode(std::string_view text);

}  // namespace platform
