#pragma once

#include "platform/net/CookieJar.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// The cookies of the web views: one jar of libcurl's cookie engine (see
// CookieJar), which every page, picture and style-sheet request of every
// web view shares, so that a cookie a redirect hop sets goes with the next
// hop already. In memory, for the life of the process.
class CookieStore {
public:
    static CookieStore& shared();

    const std::shared_ptr<CookieJar>& jar() const { return jar_; }
    std::vector<Cookie> allCookies() const { return jar_->allCookies(); }
    void deleteCookie(const std::string& domain, const std::string& path, const std::string& name)
    {
        jar_->deleteCookie(domain, path, name);
    }
    // Forgets every cookie (signing out of every site).
    void clear() { jar_->clear(); }

private:
    std::shared_ptr<CookieJar> jar_ = std::make_shared<CookieJar>();
};

}  // namespace platform
