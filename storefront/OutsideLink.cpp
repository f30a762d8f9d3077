/*
 * Weighs a link by its prefix first, then by a real parse, and asks the opener last, so a
 * malformed string is turned down early.
 */
#include "storefront/OutsideLink.h"

#include "platform/core/UrlOpener.h"
#include "platform/net/Url.h"

#include <algorithm>
#include <cctype>

bool isOpenableWebLink(const std::string& link)
{
    std::string lower(link.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    size_t host = lower.rfind("http://", 0) == 0 ? 7 : lower.rfind("https://", 0) == 0 ? 8 : 0;
    if (host == 0 || host >= link.size())
        return false;
    // URL parsers forgive "http:///path" and the like; a link must name its host at once.
    char first = link[host];
    if (first == '/' || first == '?' || first == '#' || first == ':')
        return false;
    auto url = platform::Url::parse(link);
    return url && url->isHttp() && !url->host().empty() && platform::UrlOpener::canOpen(link);
}
