#include "platform/net/CookieJar.h"

#include <curl/curl.h>

#include <sstream>

namespace platform {

// The share handle and the locks curl takes on it, one per kind of data.
struct CookieJar::Share {
    CURLSH* handle = nullptr;
    std::mutex locks[CURL_LOCK_DATA_LAST];

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self)
    {
        static_cast<Share*>(self)->locks[data].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) { static_cast<Share*>(self)->locks[data].unlock(); }
};

namespace {

// An easy handle on the jar, for reading and changing it.
struct Handle {
    CURL* easy = curl_easy_init();
    ~Handle() { curl_easy_cleanup(easy); }
};

// A line of curl's cookie list (its cookie-file form): domain, subdomains
// too, path, secure, expiry, name, value; "#HttpOnly_" before the domain.
std::optional<Cookie> fromLine(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    if (fields.size() < 6)
        return std::nullopt;
    Cookie cookie;
    std::string domain = fields[0];
    static const std::string httpOnly = "#HttpOnly_";
    if (domain.rfind(httpOnly, 0) == 0) {
        cookie.httpOnly = true;
        domain = domain.substr(httpOnly.size());
    }
    cookie.hostOnly = fields[1] != "TRUE";
    if (!domain.empty() && domain[0] == '.')
        domain = domain.substr(1);
    cookie.domain = domain;
    cookie.path = fields[2];
    cookie.secure = fields[3] == "TRUE";
    double expires = std::strtod(fields[4].c_str(), nullptr);
    if (expires > 0)
        cookie.expires = expires;
    cookie.name = fields[5];
    cookie.value = fields.size() > 6 ? fields[6] : "";
    return cookie;
}

std::vector<std::string> cookieLines(CURL* easy)
{
    std::vector<std::string> lines;
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &list) != CURLE_OK)
        return lines;
    for (curl_slist* item = list; item; item = item->next)
        lines.push_back(item->data);
    curl_slist_free_all(list);
    return lines;
}

}  // namespace

CookieJar::CookieJar()
    : share_(std::make_unique<Share>())
{
    share_->handle = curl_share_init();
    curl_share_setopt(share_->handle, CURLSHOPT_LOCKFUNC, &Share::lock);
    curl_share_setopt(share_->handle, CURLSHOPT_UNLOCKFUNC, &Share::unlock);
    curl_share_setopt(share_->handle, CURLSHOPT_USERDATA, share_.get());
    curl_share_setopt(share_->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

// The requests that used the jar hold it until their transfers end.
CookieJar::~CookieJar() { curl_share_cleanup(share_->handle); }

void CookieJar::attach(void* easy) const
{
    curl_easy_setopt(static_cast<CURL*>(easy), CURLOPT_SHARE, share_->handle);
    // An empty file name turns the engine on without reading a file.
    curl_easy_setopt(static_cast<CURL*>(easy), CURLOPT_COOKIEFILE, "");
}

std::vector<Cookie> CookieJar::allCookies() const
{
    Handle h;
    attach(h.easy);
    std::vector<Cookie> cookies;
    for (const auto& line : cookieLines(h.easy))
        if (auto cookie = fromLine(line))
            cookies.push_back(*cookie);
    return cookies;
}

void CookieJar::deleteCookie(const std::string& domain, const std::string& path, const std::string& name)
{
    // curl forgets one cookie only with all the others: it is told the rest again.
    Handle h;
    attach(h.easy);
    std::vector<std::string> keep;
    for (const auto& line : cookieLines(h.easy)) {
        auto cookie = fromLine(line);
        if (!cookie || cookie->domain != domain || cookie->path != path || cookie->name != name)
            keep.push_back(line);
    }
    curl_easy_setopt(h.easy, CURLOPT_COOKIELIST, "ALL");
    for (const auto& line : keep)
        curl_easy_setopt(h.easy, CURLOPT_COOKIELIST, line.c_str());
}

void CookieJar::clear()
{
    Handle h;
    attach(h.easy);
    curl_easy_setopt(h.easy, CURLOPT_COOKIELIST, "ALL");
}

}  // namespace platform
