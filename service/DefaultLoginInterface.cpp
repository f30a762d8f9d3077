#include "service/DefaultLoginInterface.h"

#include "service/DeviceUtil.h"
#include "service/MySingleton.h"

DefaultLoginInterface::~DefaultLoginInterface()
{
    delegate_ = nullptr;
    if (request_)
        request_->clearDelegatesAndCancel();
}

void DefaultLoginInterface::doLogin()
{
    if (request_)
        request_->clearDelegatesAndCancel();
    answered_ = false;
    std::string url = MySingleton::sharedSingleton().baseInterfaceUrl() + "/account/login/pelorareader/mac";
    request_ = platform::HttpRequest::create(url);
    request_->setTimeOutSeconds(TimeOutSeconds);
    request_->addRequestHeader("mac", DeviceUtil::getMacAddress());
    request_->setDelegate(this);
    request_->startAsynchronous();
}

void DefaultLoginInterface::requestFinished(platform::HttpRequest& request)
{
    // The names are looked up exactly as the server writes them.
    const auto& headers = request.responseHeaders();
    auto result = headers.find("result");
    if (result == headers.end() || result->second != "success") {
        answer(false);
        return;
    }
    auto session = headers.find("phpsessid");
    MySingleton::sharedSingleton().setSessionId(
        session == headers.end() ? std::nullopt : std::optional<std::string>(session->second));
    answer(true);
}

void DefaultLoginInterface::requestFailed(platform::HttpRequest&) { answer(false); }

void DefaultLoginInterface::answer(bool succeeded)
{
    // The delegate usually drops this login while it is told.
    auto protector = weak_from_this().lock();
    answered_ = true;
    if (!delegate_)
        return;
    if (succeeded)
        delegate_->loginDidFinished();
    else
        delegate_->loginDidFailed();
}
