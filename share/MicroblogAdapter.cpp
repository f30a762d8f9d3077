#include "share/MicroblogAdapter.h"

#include "platform/core/Clock.h"
#include "platform/core/Reachability.h"
#include "platform/core/Settings.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/web/CookieStore.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace {

// The service's error codes for a token it no longer takes.
constexpr int kExpiredTokenCode = 21327;
constexpr int kInvalidTokenCode = 21332;
// The sign-in page's answer when the user refuses the application.
constexpr int kAccessDeniedCode = 21330;

// The details of an error the service itself answered, or null.
const nlohmann::json* serviceErrorInfo(const MBError& error)
{
    if (error.domain != MicroblogSDKErrorDomain || error.code != MBErrorCodeServiceError || !error.userInfo.is_object())
        return nullptr;
    return &error.userInfo;
}

// "error_code" of a service error, written as a number or as text.
std::optional<long long> serviceErrorCode(const MBError& error)
{
    const nlohmann::json* info = serviceErrorInfo(error);
    if (!info)
        return std::nullopt;
    auto member = info->find("error_code");
    if (member == info->end())
        return std::nullopt;
    if (member->is_number_integer())
        return member->get<long long>();
    if (member->is_string()) {
        const std::string& text = member->get_ref<const std::string&>();
        char* end = nullptr;
        long long value = std::strtoll(text.c_str(), &end, 10);
        if (!text.empty() && end && *end == '\0')
            return value;
    }
    return std::nullopt;
}

}  // namespace

MicroblogAdapter::~MicroblogAdapter()
{
    if (microblogEngine_)
        microblogEngine_->setDelegate({});
    if (sendView_)
        sendView_->setDelegate({});
}

// --- Sharing ----------------------------------------------------------------------------

void MicroblogAdapter::microblogSendMethodWithText(
    const std::string& text, std::shared_ptr<const platform::Image> image, int type)
{
    if (!platform::Reachability::isInternetReachable()) {
        showAlert(NoNetworkMessage);
        return;
    }
    // The sign-in page starts without any earlier web sign-in.
    platform::CookieStore::shared().clear();

    if (microblogEngine_)
        microblogEngine_->setDelegate({});
    microblogEngine_ = std::make_shared<MBEngine>(MBEngine::configuredAppKey(), MBEngine::configuredAppSecret());
    microblogEngine_->setDelegate(weakAs<MBEngineDelegate>());
    readMicroblogAccessToken();

    // A sign-in whose expiry has passed can post nothing: it is removed and
    // the user signs in afresh rather than writing into a panel that fails.
    if (microblogEngine_->isLoggedIn() && !microblogEngine_->isAuthorizeExpired()) {
        // An earlier panel whose post is still out keeps this adapter as its delegate.
        sendView_ = MBSendView::create(
            MBEngine::configuredAppKey(), MBEngine::configuredAppSecret(), text, std::move(image), type);
        sendView_->setDelegate(weakAs<MBSendViewDelegate>());
        sendView_->show(true);
        return;
    }
    microblogEngine_->logIn();
}

void MicroblogAdapter::readMicroblogAccessToken()
{
    if (!microblogEngine_)
        microblogEngine_ = std::make_shared<MBEngine>(MBEngine::configuredAppKey(), MBEngine::configuredAppSecret());
    // The engine has just read the credential store (taking over an old plain sign-in).
    mb_userID_ = microblogEngine_->userID();
    mb_accessToken_ = microblogEngine_->accessToken();
    mb_expireTime_ = microblogEngine_->expireTime();
}

void MicroblogAdapter::showAlert(const std::string& text)
{
    platform::AlertView::withTitle(std::nullopt, text, {}, std::string(OkButtonTitle))->show();
}

// --- Signing in -------------------------------------------------------------------------

void MicroblogAdapter::engineDidLogIn(MBEngine& engine)
{
    if (&engine != microblogEngine_.get())
        return;
    auto keep = sharedAs<MicroblogAdapter>();
    showAlert(SignedInMessage);
    // The engine of this sign-in finishes its look-up even when a new share replaces it.
    profileEngine_ = microblogEngine_;
    std::weak_ptr<MicroblogAdapter> weak = keep;
    std::weak_ptr<MBEngine> lookedUpBy = profileEngine_;
    profileEngine_->getUserNameUsingUserID(mb_userID_.value_or(""), mb_accessToken_.value_or(""),
        [weak, lookedUpBy](const std::optional<std::string>& answer) {
            storeProfile(answer);
            // The engine is let go after its look-up has returned, not inside it.
            platform::RunLoop::main().post([weak, lookedUpBy] {
                auto self = weak.lock();
                if (self && self->profileEngine_ == lookedUpBy.lock())
                    self->profileEngine_.reset();
            });
        });
}

void MicroblogAdapter::engineDidFailToLogInWithError(MBEngine& engine, const MBError& error)
{
    if (&engine != microblogEngine_.get())
        return;
    // The sign-in page stays for another try or to be closed.
    showAlert(isSignInRefused(error) ? SignInRefusedMessage : SignInFailedMessage);
}

void MicroblogAdapter::storeProfile(const std::optional<std::string>& answer)
{
    nlohmann::json profile;
    if (answer)
        profile = nlohmann::json::parse(*answer, nullptr, false);
    auto& defaults = platform::UserDefaults::standard();
    for (const char* key : {MBEngine::ScreenNameKey, MBEngine::ProfileImageURLKey}) {
        const nlohmann::json* value = nullptr;
        if (profile.is_object()) {
            auto member = profile.find(key);
            if (member != profile.end() && member->is_string())
                value = &*member;
        }
        if (value)
            defaults.setString(key, value->get<std::string>());
        else
            defaults.removeObject(key);
    }
}

bool MicroblogAdapter::isSignInRefused(const MBError& error)
{
    if (serviceErrorCode(error) == kAccessDeniedCode)
        return true;
    const nlohmann::json* info = serviceErrorInfo(error);
    if (!info)
        return false;
    auto reason = info->find("error");
    return reason != info->end() && reason->is_string() && *reason == "access_denied";
}

bool MicroblogAdapter::isSignInRejected(const MBError& error)
{
    auto code = serviceErrorCode(error);
    return code == kExpiredTokenCode || code == kInvalidTokenCode;
}

// --- The compose panel's outcomes --------------------------------------------------------

void MicroblogAdapter::sendViewDidFinishSending(MBSendView& view, int type)
{
    view.hide(true);
    if (type == MBSendView::MicroblogType)
        showAlert(SentMessage);
}

void MicroblogAdapter::sendViewDidFailWithError(MBSendView& view, const MBError& error, int type)
{
    view.hide(true);
    if (isSignInRejected(error)) {
        signInLost(view);
        return;
    }
    if (type == MBSendView::MicroblogType)
        showAlert(SendFailedMessage);
}

void MicroblogAdapter::sendViewNotAuthorized(MBSendView& view)
{
    view.hide(true);
    signInLost(view);
}

void MicroblogAdapter::sendViewAuthorizeExpired(MBSendView& view)
{
    view.hide(true);
    signInLost(view);
}

void MicroblogAdapter::signInLost(MBSendView& view)
{
    if (auto engine = view.engine())
        engine->deleteAuthorizeDataInKeychain();
    if (view.type() == MBSendView::MicroblogType)
        showAlert(SignInLostMessage);
}
