#pragma once

#include "share/MBAuthorizeWebView.h"
#include "share/MBRequest.h"

#include <memory>
#include <optional>
#include <string>

class MBAuthorize;

// Told the outcome of one sign-in run, on the main run loop.
class MBAuthorizeDelegate {
public:
    virtual ~MBAuthorizeDelegate() = default;
    // `expiresIn`: the token's lifetime in whole seconds (0 when the answer gave none).
    virtual void authorizeDidSucceedWithAccessToken(MBAuthorize& authorize, const std::string& accessToken,
        const std::string& userID, long long expiresIn) = 0;
    virtual void authorizeDidFailWithError(MBAuthorize& authorize, const MBError& error) = 0;
};

// One sign-in run of the authorisation-code flow: the service's sign-in page
// in the dialog, the code taken from the redirect (checked against the state
// sent), the code exchanged for a token, the outcome told to the delegate.
// Held by a shared_ptr; its destructor cancels the exchange and closes a
// dialog still shown, so nothing is told after it.
class MBAuthorize : public MBAuthorizeWebViewDelegate,
                    public MBRequestDelegate,
                    public std::enable_shared_from_this<MBAuthorize> {
public:
    // What a token answer holds.
    struct AccessToken {
        std::string accessToken;
        std::string userID;
        long long expiresIn = 0;
    };

    // The redirect address is set by the engine afterwards.
    MBAuthorize(std::string appKey, std::string appSecret);
    ~MBAuthorize() override;
    MBAuthorize(const MBAuthorize&) = delete;
    MBAuthorize& operator=(const MBAuthorize&) = delete;

    const std::string& appKey() const { return appKey_; }
    const std::string& redirectURI() const { return redirectURI_; }
    void setRedirectURI(std::string uri) { redirectURI_ = std::move(uri); }
    const std::shared_ptr<MBRequest>& request() const { return request_; }
    std::shared_ptr<MBAuthorizeDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MBAuthorizeDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<MBAuthorizeWebView>& webView() const { return webView_; }
    // The state value of this run's authorisation page (fresh random text per run).
    const std::string& state() const { return state_; }

    // The authorisation page with "client_id", "response_type" = "code",
    // "redirect_uri", "display" = "mobile" and "state", percent-encoded.
    std::string authorizeAddress() const;
    // Makes the dialog, loads the page and shows the dialog.
    void startAuthorize();
    // Posts the code to the token address (cancelling an exchange under way).
    void requestAccessTokenWithAuthorizeCode(const std::string& code);

    // A token answer: an object with a non-empty text "access_token" and a
    // "uid" (text or number); "expires_in" read as an integer, 0 when absent.
    static std::optional<AccessToken> accessTokenFromResult(const nlohmann::json& result);

    // MBAuthorizeWebViewDelegate
    void authorizeWebViewDidReceiveAuthorizeCode(MBAuthorizeWebView& webView, const std::string& code) override;
    void authorizeWebViewDidFailWithError(MBAuthorizeWebView& webView, const MBError& error) override;
    // MBRequestDelegate
    void requestDidFinishLoadingWithResult(MBRequest& request, const nlohmann::json& result) override;
    void requestDidFailWithError(MBRequest& request, const MBError& error) override;

private:
    void fail(const MBError& error);

    std::string appKey_;
    std::string appSecret_;
    std::string redirectURI_;
    std::string state_;
    std::shared_ptr<MBRequest> request_;
    std::weak_ptr<MBAuthorizeDelegate> delegate_;
    std::shared_ptr<MBAuthorizeWebView> webView_;
};
