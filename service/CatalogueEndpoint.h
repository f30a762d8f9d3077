#pragma once

#include "service/BaseInteerface.h"
#include "service/CatalogueReply.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// What every catalogue call with a delegate shares: sending, the weak link
// to the delegate, and the one answer each call gets. The answer is made
// whole before the delegate hears it, so nothing the delegate does can turn
// a delivered success into a failure as well.
template <class Delegate> class CatalogueEndpoint : public BaseInteerface, public BaseInterfaceDelegate {
public:
    std::shared_ptr<Delegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<Delegate> delegate) { delegate_ = std::move(delegate); }

    void parseResult(platform::HttpRequest& request) final { parseReply(cataloguereply::Reply::of(request)); }
    void requestIsFailed(const std::optional<std::string>& errorCode) final { tell(failure(errorCode)); }
    // What parseResult does with the reply it reads from the request.
    void parseReply(const cataloguereply::Reply& reply) { tell(answerTo(reply)); }

protected:
    // One message to the delegate, made before it is sent.
    using Answer = std::function<void(Delegate&)>;

    CatalogueEndpoint() { setBaseDelegate(this); }

    // Sends the call to the base URL followed by `path`.
    void connectTo(const std::string& path, platform::HeaderMap parameters = {})
    {
        setInterfaceUrl(catalogueUrl(path));
        setHeaders(std::move(parameters));
        connect();
    }

    virtual Answer answerTo(const cataloguereply::Reply& reply) const = 0;
    virtual Answer failure(const std::optional<std::string>& errorCode) const = 0;

private:
    void tell(const Answer& answer)
    {
        // The delegate may drop this call while it is told.
        auto protector = weak_from_this().lock();
        if (auto delegate = delegate_.lock())
            answer(*delegate);
    }

    std::weak_ptr<Delegate> delegate_;
};
