#include "service/BaseInteerface.h"

#include "platform/core/RunLoop.h"
#include "service/InterfaceCache.h"
#include "service/MySingleton.h"
#include "service/StringAdditions.h"

#include <algorithm>
#include <any>

namespace {

// The process-wide response cache every catalogue read is given, set not to
// respect the server's cache-control headers: whatever the server says, its
// last good reply is kept for browsing offline.
std::shared_ptr<platform::ResponseCache> catalogueResponseCache()
{
    auto cache = InterfaceCache::sharedCache();
    cache->setShouldRespectCacheControlHeaders(false);
    return cache;
}

}  // namespace

// The requests and logins of a call hold this, not the call: it passes their
// callbacks on until the call goes, so none reaches a call that has gone,
// and it exists from the constructor on (the app-start record sends from
// its constructor, before any shared_ptr holds it).
struct BaseInteerface::Link final : platform::HttpRequestDelegate, DefaultLoginInterfaceDelegate {
    explicit Link(BaseInteerface& call) : owner(&call) {}
    BaseInteerface* owner;

    void requestDidReceiveResponseHeaders(platform::HttpRequest& request, const platform::HeaderMap& headers) override
    {
        if (owner)
            owner->requestDidReceiveResponseHeaders(request, headers);
    }
    void requestFinished(platform::HttpRequest& request) override
    {
        if (owner)
            owner->requestFinished(request);
    }
    void requestFailed(platform::HttpRequest& request) override
    {
        if (owner)
            owner->requestFailed(request);
    }
    void loginDidFinished() override
    {
        if (owner)
            owner->loginDidFinished();
    }
    void loginDidFailed() override
    {
        if (owner)
            owner->loginDidFailed();
    }
};

BaseInteerface::BaseInteerface()
    : link_(std::make_shared<Link>(*this))
{
}

BaseInteerface::~BaseInteerface()
{
    link_->owner = nullptr;
    for (auto& sent : sent_)
        sent.request->clearDelegatesAndCancel();
    // Each login cancels its own request as it goes.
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
        request->setCachePolicy(CatalogueCachePolicy);
        if (expectedReply_) {
            request->setStorableReplyCheck([container = *expectedReply_](const platform::HttpRequest& reply) {
                return cataloguereply::isStorable(cataloguereply::Reply::of(reply), container);
            });
        }
    } else {
        request->setCachePolicy(RecordCachePolicy);
    }
    request->setCacheStoragePolicy(platform::CachePermanentlyCacheStoragePolicy);
    request->setTimeOutSeconds(TimeOutSeconds);
    for (const auto& [name, value] : headers_)
        request->addRequestHeader(name, value);
    request->setDelegate(std::weak_ptr<platform::HttpRequestDelegate>(link_));

    sent_.push_back({request, logins});
    request->startAsynchronous();
}

void BaseInteerface::failWithoutRequest()
{
    ++pendingFailures_;
    platform::RunLoop::main().post([link = std::weak_ptr<Link>(link_)] {
        auto held = link.lock();
        if (!held || !held->owner)
            return;
        BaseInteerface& call = *held->owner;
        auto protector = call.weak_from_this().lock();
        --call.pendingFailures_;
        call.reportFailure(std::nullopt);
    });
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
    // A proxy may write the names in any letter case; the values are exact.
    bool succeeded = platform::findHeaderIgnoringCase(headers, "result") == "success";
    bool sessionExpired = platform::findHeaderIgnoringCase(headers, "error-code") == SessionExpiredErrorCode;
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
    login->setDelegate(std::weak_ptr<DefaultLoginInterfaceDelegate>(link_));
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
