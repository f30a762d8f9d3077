#pragma once

#include <functional>
#include <string>

namespace platform {

// Opens outside links (update links, app pages, advertisements, mail and
// phone links) through xdg-open, started without a shell. Only http, https,
// mailto and tel are opened; anything else, and any address with a space or
// a control character, is refused.
class UrlOpener {
public:
    using Handler = std::function<bool(const std::string& url)>;

    static bool canOpen(const std::string& url);
    static bool open(const std::string& url);

    // Tests: receive the URLs instead of opening them (nullptr restores xdg-open).
    static void setHandler(Handler handler);
};

}  // namespace platform
