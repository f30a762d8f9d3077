#include "platform/web/WebResources.h"

#include "platform/core/Files.h"
#include "platform/ui/Image.h"
#include "platform/web/CookieStore.h"

namespace platform {

WebResources::~WebResources() { clear(); }

void WebResources::requestImage(const Url& url) { request(url, true); }

void WebResources::requestStyleSheet(const Url& url) { request(url, false); }

void WebResources::request(const Url& url, bool isImage)
{
    std::string key = url.withoutFragment();
    if (entries_.count(key))
        return;
    Entry& entry = entries_[key];
    entry.isImage = isImage;
    if (url.isFile()) {
        auto bytes = files::readFile(url.filePath());
        if (bytes && isImage)
            entry.image = Image::fromData(*bytes);
        else if (bytes)
            entry.text = std::move(*bytes);
        entry.state = bytes && (!isImage || entry.image) ? State::Loaded : State::Failed;
        return;
    }
    if (!url.isHttp()) {
        entry.state = State::Failed;
        return;
    }
    entry.request = HttpRequest::create(key);
    entry.request->setTimeOutSeconds(timeout);
    if (auto cookies = CookieStore::shared().cookieHeaderForUrl(url))
        entry.request->addRequestHeader("Cookie", *cookies);
    entry.request->setDelegate(this);
    entry.request->startAsynchronous();
}

std::optional<WebResources::State> WebResources::state(const std::string& url) const
{
    auto found = entries_.find(url);
    if (found == entries_.end())
        return std::nullopt;
    return found->second.state;
}

std::shared_ptr<Image> WebResources::image(const std::string& url) const
{
    auto found = entries_.find(url);
    return found == entries_.end() ? nullptr : found->second.image;
}

std::optional<std::string> WebResources::styleSheet(const std::string& url) const
{
    auto found = entries_.find(url);
    if (found == entries_.end() || found->second.state != State::Loaded || found->second.isImage)
        return std::nullopt;
    return found->second.text;
}

bool WebResources::hasPending() const
{
    for (const auto& [url, entry] : entries_)
        if (entry.state == State::Pending)
            return true;
    return false;
}

void WebResources::clear()
{
    for (auto& [url, entry] : entries_)
        if (entry.request)
            entry.request->clearDelegatesAndCancel();
    entries_.clear();
}

void WebResources::requestFinished(HttpRequest& request)
{
    int status = request.responseStatusCode();
    settle(request, status >= 200 && status < 300);
}

void WebResources::requestFailed(HttpRequest& request) { settle(request, false); }

void WebResources::settle(HttpRequest& request, bool ok)
{
    auto found = entries_.find(request.url());
    if (found == entries_.end() || found->second.request.get() != &request)
        return;
    Entry& entry = found->second;
    if (auto url = Url::parse(request.url()))
        if (auto setCookie = request.responseHeader("Set-Cookie"))
            CookieStore::shared().setCookiesFromHeader(*url, *setCookie);
    if (ok && entry.isImage)
        entry.image = Image::fromData(request.responseData());
    else if (ok)
        entry.text = request.responseData();
    entry.state = ok && (!entry.isImage || entry.image) ? State::Loaded : State::Failed;
    // The request ends with this call: the client keeps it alive until then.
    entry.request.reset();
    if (onArrival)
        onArrival();
}

}  // namespace platform
