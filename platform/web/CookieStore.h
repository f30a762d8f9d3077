#pragma once

#include "platform/net/Url.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One cookie as a server set it.
struct Cookie {
    std::string name;
    std::string value;
    std::string domain;  // lower case, no leading dot
    std::string path = "/";
    bool hostOnly = true;  // no Domain attribute: only the host that set it
    bool secure = false;
    bool httpOnly = false;
    std::optional<double> expires;  // wall-clock seconds; none: for the session
};

// The cookies of the web views, in memory for the life of the process, as
// the servers' Set-Cookie headers give them; sent back with the Cookie
// header of later requests to the same host (and its subdomains when the
// server said so). Main thread.
class CookieStore {
public:
    static CookieStore& shared();

    // A Set-Cookie header, several cookies joined with ", " included.
    void setCookiesFromHeader(const Url& url, const std::string& header);
    // The Cookie header for a request to `url`; none when nothing matches.
    std::optional<std::string> cookieHeaderForUrl(const Url& url) const;
    std::vector<Cookie> cookiesForUrl(const Url& url) const;
    std::vector<Cookie> allCookies() const;

    void deleteCookie(const std::string& domain, const std::string& path, const std::string& name);
    // Forgets every cookie (signing out of every site).
    void clear();

private:
    void setCookie(const Url& url, const std::string& text);
    void dropExpired() const;

    mutable std::mutex mutex_;
    mutable std::vector<Cookie> cookies_;
};

// Splits a Set-Cookie header whose cookies were joined with ", " (an
// "Expires" date holds a comma of its own).
std::vector<std::string> splitSetCookieHeader(const std::string& header);

}  // namespace platform
