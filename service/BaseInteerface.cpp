#include "service/BaseInteerface.h"

#include "service/InterfaceCache.h"
#include "service/MySingleton.h"
#include "service/StringAdditions.h"

#include <algorithm>
#include <any>

namespace {

// Catalogue reads ask the server whenever the internet is reachable and fall
// back to the stored reply when the load fails; stored replies are kept
// across launches.
constexpr int catalogueCachePolicy
    = platform::AskServerIfModifiedWhenStaleCachePolicy | platform::FallbackToCacheIfLoadFailsCachePolicy;
constexpr int recordCachePolicy = platform::DoNotReadFromCacheCachePolicy | platform::DoNotWriteToCacheCachePolicy;

// The process-wide response cache every catalogue read is given, set not to
// respect the server's cache-control headers: whatever the server says, its
// last reply is kept for browsing offline.
std::shared_ptr<platform::ResponseCache> catalogueResponseCache()
{
    auto cache = InterfaceCache::sharedCache();
    cache->setShouldRespectCacheControlHeaders(false);
    return cache;
}

}  // namespace

BaseInteerface::~BaseInteerface()
{
    baseDelegate_ = nullptr;
    for (auto& sent : sent_)
        sent.request->clearDelegatesAndCancel();
    sent_.clear();
    for (auto& running : logins_)
        running.login->setDelegate(nullptr);
    logins_.clear();
    login_.reset();
    request_.reset();
}

std::string BaseInteerface::catalogueUrl(const std::string& path)
{
    return MySingleton::sharedSingleton().baseInterfaceUrl() + path;
}

std::string BaseInteerface::requestUrl() const
{
    const auto& session = MySingleton::sharedSingleton().sessionId();
    std::string url = interfaceUrl_ + "?phpsessid=" + (session ? URLEncodedString(*session) : NoSessionPlaceholder);
    // The values come encoded where they need it; nothing is escaped here.
    for (const auto& [name, value] : headers_)
        url += "&" + name + "=" + value;
    return url;
}

void BaseInteerface::connect() { send(0); }

void BaseInteerface::send(int logins)
{
    if (interfaceUrl_.empty())
        return;
    auto request = platform::HttpRequest::create(requestUrl());
    request_ = request;

    if (usesResponseCache_) {
        request->setResponseCache(catalogueResponseCache());
        request->setCachePolicy(catalogueCachePolicy);
    } else {
        request->setCachePolicy(recordCachePolicy);
    }
    request->setCacheStoragePolicy(platform::CachePermanentlyCacheStoragePolicy);
    request->setTimeOutSeconds(TimeOutSeconds);
    for (const auto& [name, value] : headers_)
        request->addRequestHeader(name, value);
    request->setDelegate(this);

    sent_.push_back({request, logins});
    request->startAsynchronous();
}

std::optional<BaseInteerface::SentRequest> BaseInteerface::takeSent(const platform::HttpRequest& request)
{
    auto it
        = std::find_if(sent_.begin(), sent_.end(), [&](const SentRequest& s) { return s.request.get() == &request; });
    if (it == sent_.end())
        return std::nullopt;
    SentRequest sent = std::move(*it);
    sent_.erase(it);
    return sent;
}

std::optional<BaseInteerface::RunningLogin> BaseInteerface::takeAnsweredLogin()
{
    // Logins answer one at a time on the main thread, so at most one of ours
    // is answering.
    auto it
        = std::find_if(logins_.begin(), logins_.end(), [](const RunningLogin& r) { return r.login->hasAnswered(); });
    if (it == logins_.end())
        return std::nullopt;
    RunningLogin running = std::move(*it);
    logins_.erase(it);
    if (login_ == running.login)
        login_.reset();
    return running;
}

void BaseInteerface::reportFailure(const std::optional<std::string>& errorCode)
{
    if (baseDelegate_)
        baseDelegate_->requestIsFailed(errorCode);
}

void BaseInteerface::requestDidReceiveResponseHeaders(
    platform::HttpRequest& request, const platform::HeaderMap& headers)
{
    // Looked up by these exact names, unlike the endpoints' lowered look-ups.
    auto result = headers.find("result");
    auto code = headers.find("error-code");
    bool succeeded = result != headers.end() && result->second == "success";
    bool sessionExpired = code != headers.end() && code->second == "102";
    if (succeeded || !sessionExpired)
        return;

    auto sent = takeSent(request);
    if (!sent)
        return;
    sent->request->clearDelegatesAndCancel();
    if (request_ == sent->request)
        request_.reset();

    auto protector = weak_from_this().lock();
    if (sent->logins >= MaxLoginsPerCall) {
        reportFailure(std::nullopt);
        return;
    }
    auto login = std::make_shared<DefaultLoginInterface>();
    login->setDelegate(this);
    login_ = login;
    logins_.push_back({login, sent->logins + 1});
    login->doLogin();
}

void BaseInteerface::requestFinished(platform::HttpRequest& request)
{
    auto sent = takeSent(request);
    if (!sent)
        return;
    auto protector = weak_from_this().lock();
    if (baseDelegate_)
        baseDelegate_->parseResult(request);
}

void BaseInteerface::requestFailed(platform::HttpRequest& request)
{
    auto sent = takeSent(request);
    if (!sent)
        return;
    auto protector = weak_from_this().lock();
    std::optional<std::string> code;
    if (const auto& error = request.error()) {
        auto it = error->userInfo.find("error-code");
        if (it != error->userInfo.end()) {
            if (const auto* text = std::any_cast<std::string>(&it->second))
                code = *text;
        }
    }
    reportFailure(code);
}

void BaseInteerface::loginDidFinished()
{
    auto running = takeAnsweredLogin();
    if (!running)
        return;
    auto protector = weak_from_this().lock();
    send(running->logins);
}

void BaseInteerface::loginDidFailed()
{
    auto running = takeAnsweredLogin();
    if (!running)
        return;
    auto protector = weak_from_this().lock();
    reportFailure(std::nullopt);
}
