#pragma once

#include "platform/net/HttpRequest.h"

#include <memory>

class DefaultLoginInterfaceDelegate {
public:
    virtual ~DefaultLoginInterfaceDelegate() = default;
    virtual void loginDidFinished() = 0;
    virtual void loginDidFailed() = 0;
};

// One login: asks the catalogue server for a session id for this device's
// identity and keeps it in MySingleton. Hold it in a std::shared_ptr (its
// request reaches it through a weak link); the delegate may drop it from
// inside its callback.
class DefaultLoginInterface : public platform::HttpRequestDelegate,
                              public std::enable_shared_from_this<DefaultLoginInterface> {
public:
    static constexpr double TimeOutSeconds = 5.0;

    DefaultLoginInterface() = default;
    ~DefaultLoginInterface() override;
    DefaultLoginInterface(const DefaultLoginInterface&) = delete;
    DefaultLoginInterface& operator=(const DefaultLoginInterface&) = delete;

    std::shared_ptr<DefaultLoginInterfaceDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<DefaultLoginInterfaceDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<platform::HttpRequest>& request() const { return request_; }

    void doLogin();

    // True from the moment the delegate is being told the answer.
    bool hasAnswered() const { return answered_; }

    void requestFinished(platform::HttpRequest& request) override;
    void requestFailed(platform::HttpRequest& request) override;

private:
    void answer(bool succeeded);

    std::weak_ptr<DefaultLoginInterfaceDelegate> delegate_;
    std::shared_ptr<platform::HttpRequest> request_;
    bool answered_ = false;
};
