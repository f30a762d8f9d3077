/*
 * Runs an OAuth 2 sign-in with an authorization code. startAuthorize() opens a web dialog on the
 * sign-in page, the dialog reports a code, and that code is exchanged by POST for an access token,
 * which goes to the delegate. At most one dialog and one token request are current; starting
 * another detaches the one before. The object must be owned by a shared_ptr, because it hands out
 * weak pointers to itself and holds itself during delegate calls.
 */
#include "share/MBAuthorize.h"

#include "share/MBEngine.h"

#include <openssl/rand.h>

#include <cmath>
#include <cstdlib>

namespace {

// 128 random bits as hexadecimal text: what ties the redirect to this run.
std::string freshState()
{
    unsigned char bytes[16] = {};
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        // Without the generator no run can be told apart from a forged redirect.
        std::abort();
    }
    static const char digits[] = "0123456789abcdef";
    std::string state;
    // Each byte gives two digits, so the 16 bytes make 32 characters.
    for (unsigned char byte : bytes) {
        state += digits[byte >> 4];
        state += digits[byte & 0xf];
    }
    return state;
}

// Accepts an id sent as text or as a number: "42", 42 and 42.0 all give "42". A fraction such as
// 4.5, a boolean or null gives nullopt.
std::optional<std::string> idText(const nlohmann::json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer())
        return value.dump();
    if (value.is_number_float() && std::isfinite(value.get<double>()) && value.get<double>() == std::trunc(value.get<double>()))
        return std::to_string(static_cast<long long>(value.get<double>()));
    return std::nullopt;
}

// Lenient reading of a number: 3600, 3600.9 and "3600" all give 3600. Text that does not start
// with a number, and other JSON types, give 0.
long long integerValue(const nlohmann::json& value)
{
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_number_float() && std::isfinite(value.get<double>()))
        return static_cast<long long>(value.get<double>());
    if (value.is_string())
        return std::strtoll(value.get_ref<const std::string&>().c_str(), nullptr, 10);
    return 0;
}

}  // namespace

MBAuthorize::MBAuthorize(std::string appKey, std::string appSecret)
    : appKey_(std::move(appKey))
    , appSecret_(std::move(appSecret))
{
}

MBAuthorize::~MBAuthorize()
{
    if (request_) {
        // Detach before disconnecting, so that ending the request cannot report back to an object
        // being destroyed.
        request_->setDelegate({});
        request_->disconnect();
    }
    // A dialog whose run is gone could only swallow the user's sign-in.
    if (webView_) {
        webView_->setDelegate({});
        if (webView_->superview())
            webView_->hide(true);
    }
}

// Reads the current state_ and redirectURI_, so both must be set before the call.
std::string MBAuthorize::authorizeAddress() const
{
    MBParams params{
        {"client_id", appKey_},
        {"response_type", std::string("code")},
        {"redirect_uri", redirectURI_},
        {"display", std::string("mobile")},
        {"state", state_},
    };
    return MBRequest::serializeURL(MBEngine::authorizeURL(), params, "GET");
}

void MBAuthorize::startAuthorize()
{
    // Renewed for each run, and before authorizeAddress() is called: the address and the dialog
    // must carry the same value.
    state_ = freshState();
    if (webView_) {
        // The old dialog loses its delegate first, so a late answer from it cannot be taken for
        // one of the new run.
        webView_->setDelegate({});
        if (webView_->superview())
            webView_->hide(false);
    }
    webView_ = MBAuthorizeWebView::create();
    webView_->setDelegate(weak_from_this());
    webView_->setRedirectURI(redirectURI_);
    webView_->setState(state_);
    webView_->loadRequestWithURL(authorizeAddress());
    webView_->show(true);
}

void MBAuthorize::requestAccessTokenWithAuthorizeCode(const std::string& code)
{
    // A second code replaces the exchange still under way; its request is cut off without a
    // report.
    if (request_) {
        request_->setDelegate({});
        request_->disconnect();
    }
    MBParams params{
        {"client_id", appKey_},
        {"client_secret", appSecret_},
        {"grant_type", std::string("authorization_code")},
        {"redirect_uri", redirectURI_},
        {"code", code},
    };
    request_ = MBRequest::requestWithURL(MBEngine::apiURL() + "/oauth2/access_token", "POST", std::move(params),
        MBRequest::PostDataTypeNormal, {}, weak_from_this());
    request_->connect();
}

std::optional<MBAuthorize::AccessToken> MBAuthorize::accessTokenFromResult(const nlohmann::json& result)
{
    // A usable answer needs a non-empty text "access_token" and a usable "uid"; "expires_in" may
    // be missing. For example, token "t" with uid 42 and no lifetime gives "t", "42" and 0.
    if (!result.is_object())
        return std::nullopt;
    auto token = result.find("access_token");
    auto uid = result.find("uid");
    if (token == result.end() || !token->is_string() || token->get_ref<const std::string&>().empty())
        return std::nullopt;
    if (uid == result.end())
        return std::nullopt;
    auto userID = idText(*uid);
    if (!userID || userID->empty())
        return std::nullopt;
    AccessToken answer{token->get<std::string>(), *userID, 0};
    if (auto lifetime = result.find("expires_in"); lifetime != result.end())
        answer.expiresIn = integerValue(*lifetime);
    return answer;
}

void MBAuthorize::authorizeWebViewDidReceiveAuthorizeCode(MBAuthorizeWebView&, const std::string& code)
{
    requestAccessTokenWithAuthorizeCode(code);
}

void MBAuthorize::authorizeWebViewDidFailWithError(MBAuthorizeWebView&, const MBError& error) { fail(error); }

void MBAuthorize::requestDidFinishLoadingWithResult(MBRequest& request, const nlohmann::json& result)
{
    // Compares identity, so a result from a request that has since been replaced is ignored.
    if (&request != request_.get())
        return;
    // The delegate may release the last outside owner during its callback, and webView_ is still
    // read after that.
    auto keep = shared_from_this();
    auto token = accessTokenFromResult(result);
    if (!token) {
        fail(MBError::unusableAnswer(MBTokenAnswerIncomplete));
        return;
    }
    if (auto delegate = delegate_.lock())
        delegate->authorizeDidSucceedWithAccessToken(*this, token->accessToken, token->userID, token->expiresIn);
    if (webView_)
        webView_->hide(true);
}

void MBAuthorize::requestDidFailWithError(MBRequest& request, const MBError& error)
{
    if (&request != request_.get())
        return;
    fail(error);
}

void MBAuthorize::fail(const MBError& error)
{
    // Keeps this object valid while the delegate runs, even if the delegate lets go of it there.
    auto keep = shared_from_this();
    if (auto delegate = delegate_.lock())
        delegate->authorizeDidFailWithError(*this, error);
}
