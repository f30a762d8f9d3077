/*
 * Logs the device in and reports the result once to the delegate. doLogin sends the hardware
 * address in a "mac" header; the request then comes back through requestFinished or requestFailed,
 * and both end in answer.
 */
#include "service/DefaultLoginInterface.h"

#include "service/DeviceUtil.h"
#include "service/MySingleton.h"

DefaultLoginInterface::~DefaultLoginInterface()
{
    if (request_)
        request_->clearDelegatesAndCancel();
}

void DefaultLoginInterface::doLogin()
{
    // Drops the earlier request, so a late reply to it cannot be taken for the new login's.
    if (request_)
        request_->clearDelegatesAndCancel();
    answered_ = false;
    std::string url = MySingleton::sharedSingleton().baseInterfaceUrl() + "/account/login/pelorareader/mac";
    request_ = platform::HttpRequest::create(url);
    request_->setTimeOutSeconds(TimeOutSeconds);
    request_->addRequestHeader("mac", DeviceUtil::getMacAddress());
    request_->setDelegate(weak_from_this());
    request_->startAsynchronous();
}

void DefaultLoginInterface::requestFinished(platform::HttpRequest& request)
{
    // A proxy may write the names in any letter case; the values are exact.
    const auto& headers = request.responseHeaders();
    if (platform::findHeaderIgnoringCase(headers, "result") != "success") {
        answer(false);
        return;
    }
    // Stored before the delegate is told, so its callback can already use the new session.
    MySingleton::sharedSingleton().setSessionId(platform::findHeaderIgnoringCase(headers, "phpsessid"));
    answer(true);
}

void DefaultLoginInterface::requestFailed(platform::HttpRequest&) { answer(false); }

void DefaultLoginInterface::answer(bool succeeded)
{
    // The delegate usually drops this login while it is told.
    auto protector = weak_from_this().lock();
    // Set before the callback, and even when the delegate is gone.
    answered_ = true;
    auto delegate = delegate_.lock();
    if (!delegate)
        return;
    if (succeeded)
        delegate->loginDidFinished();
    else
        delegate->loginDidFailed();
}
