#pragma once

#include "share/MBAuthorize.h"
#include "share/MBRequest.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class MBEngine;

// Told by an engine, on the main run loop. Every operation is optional. The
// engine does not keep its delegate alive.
class MBEngineDelegate {
public:
    virtual ~MBEngineDelegate() = default;
    // A sign-in has just succeeded and is stored.
    virtual void engineDidLogIn(MBEngine&) {}
    // A sign-in failed: the exchange, the service's error answer, a refusal
    // or a redirect that failed its check. Nothing was stored or cleared.
    virtual void engineDidFailToLogInWithError(MBEngine&, const MBError&) {}
    // A call was asked for without a sign-in; nothing was sent.
    virtual void engineNotAuthorized(MBEngine&) {}
    // A call was asked for after the token's expiry; the stored sign-in has
    // been removed and nothing was sent.
    virtual void engineAuthorizeExpired(MBEngine&) {}
    virtual void engineRequestDidSucceedWithResult(MBEngine&, const nlohmann::json&) {}
    virtual void engineRequestDidFailWithError(MBEngine&, const MBError&) {}
};

// The sign-in of one user (user id, access token, expiry) kept in the
// credential store, the start of a sign-in, the signed-in user's profile and
// the posting of a status, with or without a picture.
//
//   auto engine = std::make_shared<MBEngine>(MBEngine::configuredAppKey(), MBEngine::configuredAppSecret());
//   engine->setDelegate(self);            // a weak link
//   if (!engine->isLoggedIn()) engine->logIn();   // the sign-in dialog opens over the window
//   engine->sendMicroblogWithText("text", picture);  // picture may be null
//
// An engine is held by a shared_ptr (it hands weak links to itself to its
// request and sign-in run). At most one call and one sign-in run are under
// way: a new one cancels the old one silently. Its destructor cancels both;
// nothing is told after it.
class MBEngine : public MBRequestDelegate,
                 public MBAuthorizeDelegate,
                 public std::enable_shared_from_this<MBEngine> {
public:
    // Names of the stored sign-in, in the credential store (and, from older
    // versions, possibly in the user defaults).
    static constexpr char UserIDKey[] = "Microblog_UserID";
    static constexpr char AccessTokenKey[] = "Microblog_AccessToken";
    static constexpr char ExpireTimeKey[] = "Microblog_ExpireTime";
    // The signed-in user's profile values in the user defaults, removed with the sign-in.
    static constexpr char ScreenNameKey[] = "screen_name";
    static constexpr char ProfileImageURLKey[] = "profile_image_url";
    static constexpr char DefaultRedirectURI[] = "http://";
    static constexpr double ProfileTimeOutSeconds = 20;

    // The settings of the build: the application key and secret, the
    // redirect address (DefaultRedirectURI when empty), the authorisation
    // page (the API address + "/oauth2/authorize" when empty), the API and
    // upload addresses (no trailing slash). Never logged.
    static std::string configuredAppKey();
    static std::string configuredAppSecret();
    static std::string configuredRedirectURI();
    static std::string authorizeURL();
    static std::string apiURL();
    static std::string uploadURL();

    // Loads the stored sign-in; the redirect address is the configured one.
    MBEngine(std::string appKey, std::string appSecret);
    ~MBEngine() override;
    MBEngine(const MBEngine&) = delete;
    MBEngine& operator=(const MBEngine&) = delete;

    const std::string& appKey() const { return appKey_; }
    const std::string& appSecret() const { return appSecret_; }
    const std::optional<std::string>& userID() const { return userID_; }
    const std::optional<std::string>& accessToken() const { return accessToken_; }
    // Seconds since 1970; 0 when signed out.
    double expireTime() const { return expireTime_; }
    const std::string& redirectURI() const { return redirectURI_; }
    void setRedirectURI(std::string uri) { redirectURI_ = std::move(uri); }
    const std::shared_ptr<MBRequest>& request() const { return request_; }
    const std::shared_ptr<MBAuthorize>& authorize() const { return authorize_; }
    std::shared_ptr<MBEngineDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MBEngineDelegate> delegate) { delegate_ = std::move(delegate); }

    // --- The stored sign-in ----------------------------------------------
    // Writes the three items (the expiry as "%lf"). Answers whether all were written.
    bool saveAuthorizeDataToKeychain();
    // Reads the three items. When the credential store holds none of them but
    // the user defaults do, those are moved into the credential store and
    // removed from the user defaults.
    void readAuthorizeDataFromKeychain();
    // Signs out: forgets the sign-in and removes the three items from the
    // credential store and the user defaults, with the profile values.
    void deleteAuthorizeDataInKeychain();

    // --- Signing in -------------------------------------------------------
    // Opens the sign-in dialog; the outcome comes as engineDidLogIn or
    // engineDidFailToLogInWithError (closing the dialog tells nothing).
    void logIn();
    // A user id and a token are held and the expiry is above 0.
    bool isLoggedIn() const;
    // The current time is past the expiry; the stored sign-in is then removed.
    bool isAuthorizeExpired();

    // --- Calls ------------------------------------------------------------
    // The signed-in user's profile: the service's answer text, or none (no
    // sign-in, no answer within 20 s, a status other than 2xx). The engine's
    // own user id and token are used; the arguments are not. Never blocks:
    // `completion` runs later on the main run loop, exactly once, unless the
    // engine is destroyed or asks again first.
    void getUserNameUsingUserID(const std::string& userID, const std::string& accessToken,
        std::function<void(const std::optional<std::string>& answer)> completion);
    // One call with the access token to a full address; the outcome comes as
    // engineRequestDidSucceedWithResult or engineRequestDidFailWithError, or
    // as engineNotAuthorized / engineAuthorizeExpired without a call.
    void loadRequestWithMethodName(const std::string& url, const std::string& httpMethod, MBParams params,
        int postDataType, platform::HeaderMap httpHeaderFields);
    // Posts a status: without a picture a form to the API address's
    // "/2/statuses/update.json"; with one a multipart form to the upload
    // address's "/2/statuses/upload.json" with the picture as "pic", "file.png".
    void sendMicroblogWithText(const std::optional<std::string>& text, MBPicture image);

    // --- From the sign-in run and the request -------------------------------
    void authorizeDidSucceedWithAccessToken(MBAuthorize& authorize, const std::string& accessToken,
        const std::string& userID, long long expiresIn) override;
    void authorizeDidFailWithError(MBAuthorize& authorize, const MBError& error) override;
    void requestDidFinishLoadingWithResult(MBRequest& request, const nlohmann::json& result) override;
    void requestDidFailWithError(MBRequest& request, const MBError& error) override;

private:
    class ProfileLookUp;

    std::string appKey_;
    std::string appSecret_;
    std::optional<std::string> userID_;
    std::optional<std::string> accessToken_;
    double expireTime_ = 0;
    std::string redirectURI_;
    std::shared_ptr<MBRequest> request_;
    std::shared_ptr<MBAuthorize> authorize_;
    std::weak_ptr<MBEngineDelegate> delegate_;
    std::unique_ptr<ProfileLookUp> profile_;
};
