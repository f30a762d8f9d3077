/*
 * Keeps one user's sign-in and makes the service calls that need it. The constructor loads the
 * stored sign-in; logIn() starts an MBAuthorize run whose success fills the user ID, token and
 * expiry time and writes them to the credential store. A call first passes the signed-in and
 * expiry checks, then replaces the request before it. Answers come back through delegate methods
 * that compare the sender with the current run or request, so late ones from a replaced object are
 * dropped. The engine must be owned by a shared_ptr, since it hands out weak references to itself.
 */
#include "share/MBEngine.h"

#include "platform/core/Clock.h"
#include "platform/core/CredentialStore.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The items that make up a stored sign-in. Removal from both the credential store and the user
// defaults walks this list, so an item added to the saving code must be added here too.
const char* const kSignInItems[] = {MBEngine::UserIDKey, MBEngine::AccessTokenKey, MBEngine::ExpireTimeKey};

// Trailing slashes are stripped, however many, because callers append paths that begin with one.
std::string setting(const char* key)
{
    std::string value = platform::Settings::shared().get(key);
    while (!value.empty() && value.back() == '/')
        value.pop_back();
    return value;
}

// Six decimals are written, so 4600 becomes "4600.000000"; expiryFromText reads this form back.
std::string expiryText(double expireTime)
{
    char text[64];
    std::snprintf(text, sizeof text, "%lf", expireTime);
    return text;
}

// Missing text and text that does not start with a number both give 0, which isLoggedIn() takes as
// not signed in.
double expiryFromText(const std::optional<std::string>& text)
{
    if (!text)
        return 0;
    char* end = nullptr;
    double value = std::strtod(text->c_str(), &end);
    return end != text->c_str() ? value : 0;
}

// An item left in the user defaults by an older version, as text.
std::optional<std::string> userDefaultsItem(const char* key)
{
    auto value = platform::UserDefaults::standard().object(key);
    if (!value)
        return std::nullopt;
    if (const std::string* text = value->string())
        return *text;
    // A whole-number ID must stay as it is, "12345" and not "12345.000000". The expiry time is
    // left to the next branch, so that it gets the same form as a saved one. The string_view makes
    // this a comparison of text, not of pointers.
    if (value->isInteger() && key != std::string_view(MBEngine::ExpireTimeKey))
        return std::to_string(*value->integer());
    if (value->isNumber())
        return expiryText(*value->real());
    return std::nullopt;
}

void removePlainSignIn()
{
    auto& defaults = platform::UserDefaults::standard();
    for (const char* key : kSignInItems)
        if (defaults.object(key))
            defaults.removeObject(key);
}

}  // namespace

// The profile look-up: a GET of its own beside the engine's call.
class MBEngine::ProfileLookUp : private platform::HttpRequestDelegate {
public:
    using Completion = std::function<void(const std::optional<std::string>&)>;

    // Starts the request at once; the completion is called at most once, and not at all if the
    // look-up is destroyed first.
    ProfileLookUp(const std::string& url, Completion completion)
        : completion_(std::move(completion)), link_(std::make_shared<platform::HttpRequestDelegateLink>(static_cast<platform::HttpRequestDelegate&>(*this)))
    {
        request_ = platform::HttpRequest::create(url);
        request_->setTimeOutSeconds(ProfileTimeOutSeconds);
        request_->setCachePolicy(platform::DoNotReadFromCacheCachePolicy | platform::DoNotWriteToCacheCachePolicy);
        // Set before the start, so that no outcome can arrive without a receiver.
        request_->setDelegate(link_);
        request_->startAsynchronous();
    }
    ~ProfileLookUp() override
    {
        // The link holds a plain reference to this object, so it is cut before the request is
        // cancelled and nothing can reach a half-destroyed look-up.
        link_->cut();
        request_->clearDelegatesAndCancel();
    }

private:
    void requestFinished(platform::HttpRequest& request) override
    {
        int status = request.responseStatusCode();
        // Any status outside 200 to 299 counts as no answer, the same as a failed connection.
        end(status >= 200 && status < 300 ? std::optional(request.responseData()) : std::nullopt);
    }
    void requestFailed(platform::HttpRequest&) override { end(std::nullopt); }
    // The completion may destroy the engine and this with it: nothing is touched after it.
    void end(const std::optional<std::string>& answer)
    {
        // Moved to a local because the call may destroy this object, and the function must outlive
        // its own call. Clearing the member makes a second end do nothing.
        Completion completion = std::move(completion_);
        completion_ = nullptr;
        if (completion)
            completion(answer);
    }

    std::shared_ptr<platform::HttpRequest> request_;
    Completion completion_;
    // The look-up is owned by the engine alone: the request reaches it through this link.
    std::shared_ptr<platform::HttpRequestDelegateLink> link_;
};

// --- Settings -------------------------------------------------------------------

std::string MBEngine::configuredAppKey() { return platform::Settings::shared().get("microblog_app_key"); }
std::string MBEngine::configuredAppSecret() { return platform::Settings::shared().get("microblog_app_secret"); }

std::string MBEngine::configuredRedirectURI()
{
    // Read directly and not through setting(), which would strip a trailing slash: the dialog
    // compares the path exactly, and "/cb" and "/cb/" are different there.
    std::string uri = platform::Settings::shared().get("microblog_redirect_uri");
    return uri.empty() ? DefaultRedirectURI : uri;
}

std::string MBEngine::authorizeURL()
{
    // A sign-in address of its own wins; otherwise the page is looked for under the API address.
    std::string url = setting("microblog_authorize_url");
    return url.empty() ? apiURL() + "/oauth2/authorize" : url;
}

std::string MBEngine::apiURL() { return setting("microblog_api_url"); }
std::string MBEngine::uploadURL() { return setting("microblog_upload_url"); }

// --- Life -----------------------------------------------------------------------

MBEngine::MBEngine(std::string appKey, std::string appSecret)
    : appKey_(std::move(appKey))
    , appSecret_(std::move(appSecret))
    , redirectURI_(configuredRedirectURI())
{
    readAuthorizeDataFromKeychain();
}

// The call under way is detached and then disconnected. The sign-in run only loses its delegate
// here; closing its dialog is left to the run's own destructor.
MBEngine::~MBEngine()
{
    if (request_) {
        request_->setDelegate({});
        request_->disconnect();
    }
    if (authorize_)
        authorize_->setDelegate({});
}

// --- The stored sign-in -------------------------------------------------------------

bool MBEngine::saveAuthorizeDataToKeychain()
{
    auto& store = platform::CredentialStore::shared();
    // In the lines below setItem stands to the left of &&, so a failed write does not keep the
    // others from being tried; the result is true only if all succeeded.
    bool saved = store.setItem(UserIDKey, userID_.value_or(""));
    saved = store.setItem(AccessTokenKey, accessToken_.value_or("")) && saved;
    saved = store.setItem(ExpireTimeKey, expiryText(expireTime_)) && saved;
    return saved;
}

void MBEngine::readAuthorizeDataFromKeychain()
{
    auto& store = platform::CredentialStore::shared();
    auto userID = store.item(UserIDKey);
    auto accessToken = store.item(AccessTokenKey);
    auto expireTime = store.item(ExpireTimeKey);

    // The move happens only when the store holds none of the items. If even one is there, the
    // store is taken as it is and gaps are not filled from the user defaults.
    if (!userID && !accessToken && !expireTime) {
        // An older version kept the sign-in in the plain user defaults: move it.
        userID = userDefaultsItem(UserIDKey);
        accessToken = userDefaultsItem(AccessTokenKey);
        expireTime = userDefaultsItem(ExpireTimeKey);
        // Stays true when there was nothing to move. As in saving, one failed write does not stop
        // the next.
        bool moved = true;
        if (userID)
            moved = store.setItem(UserIDKey, *userID) && moved;
        if (accessToken)
            moved = store.setItem(AccessTokenKey, *accessToken) && moved;
        if (expireTime)
            moved = store.setItem(ExpireTimeKey, *expireTime) && moved;
        // The plain copies go only once the secure ones are written.
        if (moved)
            removePlainSignIn();
    } else {
        // Plain copies beside the secure ones are never read: they only leak.
        removePlainSignIn();
    }

    // The values are used for this run even if writing them to the store failed.
    userID_ = userID;
    accessToken_ = accessToken;
    expireTime_ = expiryFromText(expireTime);
}

// Clears the sign-in in memory, in the store and in the user defaults, along with the screen name
// and picture address kept for the user.
void MBEngine::deleteAuthorizeDataInKeychain()
{
    userID_.reset();
    accessToken_.reset();
    expireTime_ = 0;
    for (const char* key : kSignInItems)
        platform::CredentialStore::shared().removeItem(key);
    removePlainSignIn();
    auto& defaults = platform::UserDefaults::standard();
    defaults.removeObject(ScreenNameKey);
    defaults.removeObject(ProfileImageURLKey);
}

// --- Signing in -------------------------------------------------------------------

void MBEngine::logIn()
{
    // An earlier run is detached before it is replaced, so its outcome cannot be taken for that of
    // the new one.
    if (authorize_)
        authorize_->setDelegate({});
    authorize_ = std::make_shared<MBAuthorize>(appKey_, appSecret_);
    // Delegate and redirect address must be in place before startAuthorize(), which builds the
    // page's address from the latter and opens the dialog.
    authorize_->setDelegate(weak_from_this());
    authorize_->setRedirectURI(redirectURI_.empty() ? DefaultRedirectURI : redirectURI_);
    authorize_->startAuthorize();
}

bool MBEngine::isLoggedIn() const { return userID_ && accessToken_ && expireTime_ > 0; }

// This check changes state: an expired sign-in is deleted on the spot. It also reports true when
// nobody is signed in, as the expiry time is then 0, so callers ask isLoggedIn() first.
bool MBEngine::isAuthorizeExpired()
{
    if (platform::currentClock().dateNow() > expireTime_) {
        deleteAuthorizeDataInKeychain();
        return true;
    }
    return false;
}

void MBEngine::authorizeDidSucceedWithAccessToken(MBAuthorize& authorize, const std::string& accessToken,
    const std::string& userID, long long expiresIn)
{
    if (&authorize != authorize_.get())
        return;
    auto keep = shared_from_this();
    accessToken_ = accessToken;
    userID_ = userID;
    // The lifetime becomes a point in time: an answer at 1000 with 3600 seconds gives 4600, and
    // the token counts as expired once the clock is past that.
    expireTime_ = platform::currentClock().dateNow() + static_cast<double>(expiresIn);
    saveAuthorizeDataToKeychain();
    if (auto delegate = delegate_.lock())
        delegate->engineDidLogIn(*this);
}

void MBEngine::authorizeDidFailWithError(MBAuthorize& authorize, const MBError& error)
{
    if (&authorize != authorize_.get())
        return;
    // The delegate may release the engine during the call; this reference keeps it alive until the
    // method returns.
    auto keep = shared_from_this();
    if (auto delegate = delegate_.lock())
        delegate->engineDidFailToLogInWithError(*this, error);
}

// --- Calls ---------------------------------------------------------------------------

void MBEngine::getUserNameUsingUserID(const std::string&, const std::string&,
    std::function<void(const std::optional<std::string>&)> completion)
{
    // Drops a look-up still running, whose completion is then not called.
    profile_.reset();
    if (!accessToken_ || !userID_) {
        // Without a sign-in the completion is still called from the run loop and not from inside
        // this method, so callers see the same order in both cases. It is skipped if the engine is
        // gone by then.
        std::weak_ptr<MBEngine> weak = weak_from_this();
        platform::RunLoop::main().post([weak, completion = std::move(completion)] {
            if (weak.lock() && completion)
                completion(std::nullopt);
        });
        return;
    }
    // The ID and token come from the stored sign-in; the two arguments are not used.
    MBParams params{{"access_token", *accessToken_}, {"uid", *userID_}};
    std::string url = MBRequest::serializeURL(apiURL() + "/2/users/show.json", params, "GET");
    profile_ = std::make_unique<ProfileLookUp>(url, std::move(completion));
}

void MBEngine::loadRequestWithMethodName(const std::string& url, const std::string& httpMethod, MBParams params,
    int postDataType, platform::HeaderMap httpHeaderFields)
{
    auto keep = shared_from_this();
    // Must come before the expiry check, or a user who never signed in would be reported as
    // expired.
    if (!isLoggedIn()) {
        if (auto delegate = delegate_.lock())
            delegate->engineNotAuthorized(*this);
        return;
    }
    if (isAuthorizeExpired()) {
        if (auto delegate = delegate_.lock())
            delegate->engineAuthorizeExpired(*this);
        return;
    }
    // There is one call at a time: a new one cancels the one before, whose delegate is cleared
    // first so that nothing is told about it.
    if (request_) {
        request_->setDelegate({});
        request_->disconnect();
    }
    // The token can be dereferenced here: isLoggedIn() found it set, and the expiry check clears
    // it only on the path that returns.
    request_ = MBRequest::requestWithAccessToken(*accessToken_, url, httpMethod, std::move(params), postDataType,
        std::move(httpHeaderFields), weak_from_this());
    request_->connect();
}

void MBEngine::sendMicroblogWithText(const std::optional<std::string>& text, MBPicture image)
{
    // Missing text is sent as an empty status. A picture decides the rest: with one, the post goes
    // to the upload address as multipart; without one, to the API address in the normal form.
    MBParams params{{"status", text.value_or("")}};
    if (image) {
        params.set("pic", image);
        loadRequestWithMethodName(uploadURL() + "/2/statuses/upload.json", "POST", std::move(params),
            MBRequest::PostDataTypeMultipart, {});
    } else {
        loadRequestWithMethodName(apiURL() + "/2/statuses/update.json", "POST", std::move(params),
            MBRequest::PostDataTypeNormal, {});
    }
}

void MBEngine::requestDidFinishLoadingWithResult(MBRequest& request, const nlohmann::json& result)
{
    // request_ stays set after its answer, until the next call replaces it, so this comparison
    // only turns away requests that have been replaced.
    if (&request != request_.get())
        return;
    auto keep = shared_from_this();
    if (auto delegate = delegate_.lock())
        delegate->engineRequestDidSucceedWithResult(*this, result);
}

void MBEngine::requestDidFailWithError(MBRequest& request, const MBError& error)
{
    if (&request != request_.get())
        return;
    auto keep = shared_from_this();
    if (auto delegate = delegate_.lock())
        delegate->engineRequestDidFailWithError(*this, error);
}
