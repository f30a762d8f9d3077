#include "platform/web/CookieStore.h"

#include "platform/core/Clock.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace platform {

namespace {

std::string trim(const std::string& s)
{
    size_t b = 0;
    size_t e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "Wed, 09 Jun 2021 10:18:14 GMT" and its older spellings.
std::optional<double> parseHttpDate(const std::string& text)
{
    static const char* formats[] = {"%a, %d %b %Y %H:%M:%S", "%a, %d-%b-%Y %H:%M:%S", "%A, %d-%b-%y %H:%M:%S",
        "%a %b %d %H:%M:%S %Y"};
    for (const char* format : formats) {
        std::tm tm{};
        const char* end = strptime(text.c_str(), format, &tm);
        if (end) {
            time_t t = timegm(&tm);
            if (t != static_cast<time_t>(-1))
                return static_cast<double>(t);
        }
    }
    return std::nullopt;
}

bool domainMatches(const std::string& host, const std::string& domain)
{
    if (host == domain)
        return true;
    return host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
        host[host.size() - domain.size() - 1] == '.';
}

bool pathMatches(const std::string& requestPath, const std::string& cookiePath)
{
    if (requestPath == cookiePath)
        return true;
    if (requestPath.compare(0, cookiePath.size(), cookiePath) != 0)
        return false;
    return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

std::string defaultPath(const Url& url)
{
    const std::string& path = url.path();
    if (path.empty() || path[0] != '/')
        return "/";
    auto slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::vector<std::string> splitSetCookieHeader(const std::string& header)
{
    // A comma starts another cookie only when "name=" follows it.
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i < header.size(); ++i) {
        if (header[i] != ',')
            continue;
        size_t j = i + 1;
        while (j < header.size() && header[j] == ' ')
            ++j;
        size_t k = j;
        while (k < header.size() && header[k] != '=' && header[k] != ';' && header[k] != ',' && header[k] != ' ')
            ++k;
        if (k < header.size() && header[k] == '=' && k > j) {
            parts.push_back(header.substr(start, i - start));
            start = j;
        }
    }
    parts.push_back(header.substr(start));
    return parts;
}

CookieStore& CookieStore::shared()
{
    static auto* store = new CookieStore();
    return *store;
}

void CookieStore::setCookiesFromHeader(const Url& url, const std::string& header)
{
    for (const std::string& one : splitSetCookieHeader(header))
        setCookie(url, one);
}

void CookieStore::setCookie(const Url& url, const std::string& text)
{
    if (!url.isHttp())
        return;
    std::vector<std::string> fields;
    size_t start = 0;
    while (start <= text.size()) {
        size_t semi = text.find(';', start);
        if (semi == std::string::npos)
            semi = text.size();
        fields.push_back(trim(text.substr(start, semi - start)));
        start = semi + 1;
    }
    auto eq = fields[0].find('=');
    if (eq == std::string::npos)
        return;
    Cookie cookie;
    cookie.name = trim(fields[0].substr(0, eq));
    cookie.value = trim(fields[0].substr(eq + 1));
    if (cookie.name.empty())
        return;
    std::string host = url.host();
    cookie.domain = host;
    cookie.path = defaultPath(url);
    std::optional<double> maxAge;
    for (size_t i = 1; i < fields.size(); ++i) {
        auto e = fields[i].find('=');
        std::string key = lower(trim(fields[i].substr(0, e)));
        std::string value = e == std::string::npos ? std::string() : trim(fields[i].substr(e + 1));
        if (key == "domain" && !value.empty()) {
            std::string domain = lower(value[0] == '.' ? value.substr(1) : value);
            // A server sets cookies for itself or a domain above it, never for another site.
            if (!domainMatches(host, domain) || domain.find('.') == std::string::npos)
                return;
            cookie.domain = domain;
            cookie.hostOnly = false;
        } else if (key == "path" && !value.empty() && value[0] == '/') {
            cookie.path = value;
        } else if (key == "secure") {
            cookie.secure = true;
        } else if (key == "httponly") {
            cookie.httpOnly = true;
        } else if (key == "max-age" && !value.empty()) {
            char* end = nullptr;
            double seconds = std::strtod(value.c_str(), &end);
            if (end && *end == '\0')
                maxAge = seconds;
        } else if (key == "expires") {
            cookie.expires = parseHttpDate(value);
        }
    }
    double now = currentClock().dateNow();
    if (maxAge)
        cookie.expires = now + *maxAge;
    std::lock_guard lock(mutex_);
    cookies_.erase(std::remove_if(cookies_.begin(), cookies_.end(),
                       [&](const Cookie& c) {
                           return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
                       }),
        cookies_.end());
    // An expiry in the past is how a server deletes a cookie.
    if (cookie.expires && *cookie.expires <= now)
        return;
    cookies_.push_back(std::move(cookie));
}

void CookieStore::dropExpired() const
{
    double now = currentClock().dateNow();
    cookies_.erase(std::remove_if(cookies_.begin(), cookies_.end(),
                       [now](const Cookie& c) { return c.expires && *c.expires <= now; }),
        cookies_.end());
}

std::vector<Cookie> CookieStore::cookiesForUrl(const Url& url) const
{
    std::vector<Cookie> found;
    if (!url.isHttp())
        return found;
    std::string host = url.host();
    std::string path = url.path().empty() ? "/" : url.path();
    std::lock_guard lock(mutex_);
    dropExpired();
    for (const Cookie& c : cookies_) {
        bool hostOk = c.hostOnly ? host == c.domain : domainMatches(host, c.domain);
        if (hostOk && pathMatches(path, c.path) && (!c.secure || url.scheme() == "https"))
            found.push_back(c);
    }
    // Longer paths first, as browsers send them.
    std::stable_sort(found.begin(), found.end(),
        [](const Cookie& a, const Cookie& b) { return a.path.size() > b.path.size(); });
    return found;
}

std::optional<std::string> CookieStore::cookieHeaderForUrl(const Url& url) const
{
    auto cookies = cookiesForUrl(url);
    if (cookies.empty())
        return std::nullopt;
    std::string header;
    for (const Cookie& c : cookies) {
        if (!header.empty())
            header += "; ";
        header += c.name + "=" + c.value;
    }
    return header;
}

std::vector<Cookie> CookieStore::allCookies() const
{
    std::lock_guard lock(mutex_);
    dropExpired();
    return cookies_;
}

void CookieStore::deleteCookie(const std::string& domain, const std::string& path, const std::string& name)
{
    std::lock_guard lock(mutex_);
    cookies_.erase(std::remove_if(cookies_.begin(), cookies_.end(),
                       [&](const Cookie& c) { return c.domain == domain && c.path == path && c.name == name; }),
        cookies_.end());
}

void CookieStore::clear()
{
    std::lock_guard lock(mutex_);
    cookies_.clear();
}

}  // namespace platform
