#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One cookie as libcurl's cookie engine keeps it.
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

// Cookies in memory, kept by libcurl's cookie engine for the requests that
// share this jar (HttpRequest::setCookieJar): curl reads the Set-Cookie
// headers of every reply, redirect hops included, and sends the matching
// cookies with every request, by the cookie rules (host and domain, path,
// secure, expiry). Any thread: the jar is locked while curl uses it.
class CookieJar {
public:
    CookieJar();
    ~CookieJar();
    CookieJar(const CookieJar&) = delete;
    CookieJar& operator=(const CookieJar&) = delete;

    std::vector<Cookie> allCookies() const;
    void deleteCookie(const std::string& domain, const std::string& path, const std::string& name);
    // Forgets every cookie (signing out of every site).
    void clear();

    // The transfer's side: makes a curl easy handle use this jar.
    void attach(void* easyHandle) const;

private:
    struct Share;
    std::unique_ptr<Share> share_;
};

}  // namespace platform
