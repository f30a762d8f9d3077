#pragma once

#include "platform/net/HttpRequest.h"
#include "service/CatalogueReply.h"
#include "service/DefaultLoginInterface.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Who parses a catalogue call's reply: every endpoint is its own.
class BaseInterfaceDelegate {
public:
    virtual ~BaseInterfaceDelegate() = default;
    // A reply read in full (any HTTP status) or a stored reply.
    virtual void parseResult(platform::HttpRequest& request) = 0;
    // No reply, or no session could be had.
    virtual void requestIsFailed(const std::optional<std::string>& errorCode) = 0;
};

// The base of every catalogue call but the login. `connect` sends
// `interfaceUrl` with the session id and the parameters (`headers`, sent
// both in the query and as request headers) as a GET; a reply saying the
// session is missing or expired (error code "102") makes it log in and send
// the call again. Endpoints are held in a std::shared_ptr: a screen may drop
// its endpoint from inside a callback. Destroying a call object cancels
// everything it started, so no callback follows.
class BaseInteerface : public DefaultLoginInterfaceDelegate,
                       public platform::HttpRequestDelegate,
                       public std::enable_shared_from_this<BaseInteerface> {
public:
    static constexpr double TimeOutSeconds = 15.0;
    // Logins one call may run before it gives up on a server that keeps
    // answering "102".
    static constexpr int MaxLoginsPerCall = 3;
    static constexpr const char* NoSessionPlaceholder = "(null)";
    // The error code of a reply whose session id is missing or expired.
    static constexpr const char* SessionExpiredErrorCode = "102";
    // Reads ask the server whenever the internet is reachable (the cache
    // never calls a stored reply current then) and fall back to the stored
    // reply when the load fails; stored replies are kept across launches.
    static constexpr int CatalogueCachePolicy
        = platform::AskServerIfModifiedWhenStaleCachePolicy | platform::FallbackToCacheIfLoadFailsCachePolicy;
    // Records report whether the server heard them: never from the cache,
    // never into it.
    static constexpr int RecordCachePolicy
        = platform::DoNotReadFromCacheCachePolicy | platform::DoNotWriteToCacheCachePolicy;

    ~BaseInteerface() override;
    BaseInteerface(const BaseInteerface&) = delete;
    BaseInteerface& operator=(const BaseInteerface&) = delete;

    const std::shared_ptr<platform::HttpRequest>& request() const { return request_; }
    // Who parses the replies: the call itself (every endpoint is its own),
    // so this link never outlives its target.
    BaseInterfaceDelegate* baseDelegate() const { return baseDelegate_; }
    void setBaseDelegate(BaseInterfaceDelegate* delegate) { baseDelegate_ = delegate; }
    const platform::HeaderMap& headers() const { return headers_; }
    void setHeaders(platform::HeaderMap headers) { headers_ = std::move(headers); }
    const std::string& interfaceUrl() const { return interfaceUrl_; }
    void setInterfaceUrl(std::string url) { interfaceUrl_ = std::move(url); }
    const std::shared_ptr<DefaultLoginInterface>& login() const { return login_; }

    // Sends the call; the answer comes later as parseResult or
    // requestIsFailed to the base delegate. Nothing happens without a URL.
    void connect();

    // The URL connect sends now: the session id percent-encoded, "(null)"
    // before any login, then "&name=value" per parameter.
    std::string requestUrl() const;

    // Some request, login or failure this object started has not answered yet.
    bool hasCallsInFlight() const { return !sent_.empty() || !logins_.empty() || pendingFailures_ > 0; }

    void requestDidReceiveResponseHeaders(platform::HttpRequest& request, const platform::HeaderMap& headers) override;
    void requestFinished(platform::HttpRequest& request) override;
    void requestFailed(platform::HttpRequest& request) override;

    void loginDidFinished() override;
    void loginDidFailed() override;

protected:
    BaseInteerface();

    // The base URL followed by `path` (which starts with "/").
    static std::string catalogueUrl(const std::string& path);

    // Record calls report whether the server heard them, so they are neither
    // answered from the response cache nor stored in it.
    void setUsesResponseCache(bool uses) { usesResponseCache_ = uses; }
    // The top-level container of the call's reply body: only a success
    // whose body is that container is stored in the response cache.
    void setExpectedReply(cataloguereply::Container container) { expectedReply_ = container; }

    // A call that cannot be sent: requestIsFailed with no code, later on the
    // main run loop, as if a request had failed.
    void failWithoutRequest();

private:
    struct Link;
    struct SentRequest {
        std::shared_ptr<platform::HttpRequest> request;
        int logins = 0;  // logins this call has run before this request
    };
    struct RunningLogin {
        std::shared_ptr<DefaultLoginInterface> login;
        int logins = 0;  // counting this one
    };

    void send(int logins);
    std::optional<SentRequest> takeSent(const platform::HttpRequest& request);
    std::optional<RunningLogin> takeAnsweredLogin();
    void reportFailure(const std::optional<std::string>& errorCode);

    // What the requests and logins of this call hold; cut when it goes.
    std::shared_ptr<Link> link_;
    std::shared_ptr<platform::HttpRequest> request_;
    BaseInterfaceDelegate* baseDelegate_ = nullptr;
    platform::HeaderMap headers_;
    std::string interfaceUrl_;
    std::shared_ptr<DefaultLoginInterface> login_;
    bool usesResponseCache_ = true;
    std::optional<cataloguereply::Container> expectedReply_;

    // Everything started and not yet answered; a second connect does not
    // stop the first.
    std::vector<SentRequest> sent_;
    std::vector<RunningLogin> logins_;
    int pendingFailures_ = 0;
};
