/*
 * Drives the microblog sign-in against a fake service that records what it is sent. The fixture
 * starts the service first, then an engine whose current run holds the dialog; taps and keys go
 * through the window to the page, and the engine's reports come back in a shared recorder. Network
 * answers are waited for with runUntil, while animations are moved on with advance. Address and
 * token parsing are checked by tables on static functions, and layout and bounce on dialogs made
 * without an engine.
 */
#include "share/MBAuthorize.h"

#include "platform/core/Application.h"
#include "platform/core/CredentialStore.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/web/WebDocument.h"
#include "share/MBEngine.h"
#include "tests/share/ShareTestSupport.h"
#include "tests/support/FakeMicroblogService.h"
#include "tests/support/UiTestSupport.h"

#include <cmath>
#include <numbers>
#include <regex>

using namespace sharetest;
using microblog::Fault;
using platform::Point;
using platform::Rect;
using testsupport::FakeMicroblogService;
using Kind = MBAuthorizeWebView::Answer::Kind;

namespace {

// engine_ stays null until openSignIn has run, so dialog() and web() may only be called after it.
class MBAuthorizeTest : public testsupport::UiTest {
protected:
    // After the fixture's set-up, which reads the settings afresh.
    void SetUp() override
    {
        UiTest::SetUp();
        fake_ = std::make_unique<FakeMicroblogService>();
    }
    void TearDown() override
    {
        // The orientation belongs to the shared application, not to the fixture, so a changed one
        // would carry over into the next test.
        platform::Application::shared().setStatusBarOrientation(platform::Device::Orientation::Portrait);
        // The engine goes first, so that it does not outlive the service it talks to.
        engine_.reset();
        fake_.reset();
        UiTest::TearDown();
    }

    // An engine that opens its sign-in dialog with the service's page in it.
    void openSignIn()
    {
        engine_ = std::make_shared<MBEngine>(MBEngine::configuredAppKey(), MBEngine::configuredAppSecret());
        engine_->setDelegate(recorder_);
        engine_->logIn();
        // logIn has to come before this, as authorize() hands out the run it started. A failed
        // ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(engine_->authorize());
        ASSERT_TRUE(waitForPage("应用授权"));
        // The bounce takes 0.2 + 0.13 + 0.14 = 0.47 s. Until it is over the panel is still scaled,
        // and a point worked out for a tap would not be where the element comes to rest.
        advance(0.5);  // the bounce in
    }

    // Reached through the engine's current run, so a test that drops the engine or watches the
    // dialog fade takes its own pointer first.
    std::shared_ptr<MBAuthorizeWebView> dialog() const { return engine_->authorize()->webView(); }
    platform::WebView& web() const { return *dialog()->webView(); }

    // The title alone is not enough while a load is under way. When the next page has the same
    // title as the one shown, the old page satisfies this at once, so the caller must first wait
    // for something else, such as the request count.
    bool waitForPage(const std::string& title)
    {
        return runUntil([&] {
            auto* document = web().document();
            return document && !web().isLoading() && document->title() == title;
        });
    }

    litehtml::element::ptr find(const std::string& selector) const
    {
        return web().document()->root()->select_one(selector);
    }
    // Goes from the page's coordinates to the web view's, which takes in the page scale, and from
    // there to the window's, where taps are given. A selector that matches nothing is recorded as
    // a failure and gives the zero point.
    Point windowPointOf(const std::string& selector) const
    {
        auto element = find(selector);
        EXPECT_TRUE(element) << selector;
        if (!element)
            return {};
        Rect frame = platform::WebDocument::frameOf(element);
        return web().convertPointToView(web().viewPointFromPage(frame.center()), nullptr);
    }

    // Types the account into the page's form and presses a button ("#ok" or "#cancel").
    void fillInAndPress(const std::string& login, const std::string& password, const std::string& button)
    {
        // Typed text goes to the field tapped last, so each tap must come before its text. Every
        // point is worked out just before its tap, in case the page has moved in the meantime.
        input_->tap(windowPointOf("#user"));
        input_->typeText(login);
        input_->tap(windowPointOf("#pass"));
        input_->typeText(password);
        input_->tap(windowPointOf(button));
    }

    // Any event already in the recorder ends the wait at once, so a test that signs in more than
    // once clears the events first.
    bool waitForEvent() { return runUntil([&] { return !recorder_->events.empty(); }); }

    std::unique_ptr<FakeMicroblogService> fake_;
    FakeMicroblogService& service() { return *fake_; }
    // Made once for each test and shared by all engines the test opens; their events add up until
    // they are cleared.
    std::shared_ptr<EngineRecorder> recorder_ = std::make_shared<EngineRecorder>();
    std::shared_ptr<MBEngine> engine_;
};

TEST_F(MBAuthorizeTest, TheSignInPageAddressCarriesTheApplicationAndAFreshState)
{
    std::vector<std::string> states;
    // Both runs get the same key, secret and redirect address, so only the state can make their
    // queries differ.
    for (int i = 0; i < 2; ++i) {
        auto run = std::make_shared<MBAuthorize>(FakeMicroblogService::AppKey, FakeMicroblogService::AppSecret);
        run->setRedirectURI("http://");
        run->startAuthorize();
        // The record keeps the requests of both runs: the first run waits for a count of 1, the
        // second for 2.
        ASSERT_TRUE(runUntil([&] { return service().record().count("/oauth2/authorize") == size_t(i + 1); }));
        auto sent = service().record().last("/oauth2/authorize");
        EXPECT_EQ(sent->paramNames(),
            (std::vector<std::string>{"client_id", "response_type", "redirect_uri", "display", "state"}));
        // The whole query is compared, so the order of the parameters and the escaping of the
        // redirect address count as well.
        EXPECT_EQ(sent->query, std::string("client_id=") + FakeMicroblogService::AppKey
                + "&response_type=code&redirect_uri=http%3A%2F%2F&display=mobile&state=" + run->state());
        EXPECT_TRUE(std::regex_match(run->state(), std::regex("[0-9a-f]{32}")));
        states.push_back(run->state());
        // Takes the dialog out without a fade before the next run shows its own.
        run->webView()->hide(false);
    }
    EXPECT_NE(states[0], states[1]);
}

TEST_F(MBAuthorizeTest, OnlyTheRedirectAddressCarriesTheAnswer)
{
    const std::string redirect = "https://app.example/oauth/callback";
    // The state every row is checked against. The rows also fix the order of the checks: an error
    // is taken even without a state, then a wrong or missing state gives 204, and only with the
    // right state does a missing or empty code give 205. The code in the fragment gives 204 and
    // not 205, because the state beside it is not read from there either.
    const std::string state = "5eed";
    // `detail`: the code taken, or the error: "100", or the reason of a 101.
    struct Case {
        const char* name;
        // Values are decoded as form data: %2B gives a plus sign, while a bare + gives a space.
        // Scheme and host match in either case, and port 443 written out equals none for https;
        // the path must match exactly, so callbackx is another page.
        std::string url;
        // Set for each row because the match depends on it: one with a query of its own must be
        // found with that query in place, and the bare scheme matches only an address without a
        // host.
        std::string redirect;
        // NotRedirect means an ordinary page. Code and error are not looked at for it, so its
        // detail stays empty.
        Kind kind;
        std::string detail;
    } cases[] = {
        {"the redirect with a code", redirect + "?code=ab12&state=5eed", redirect, Kind::Code, "ab12"},
        {"parameters in any order", redirect + "?state=5eed&code=ab12&x=1", redirect, Kind::Code, "ab12"},
        {"an encoded code", redirect + "?code=a%2Fb%2Bc%3D%26d+e%E4%B8%AD&state=5eed", redirect, Kind::Code, "a/b+c=&d e中"},
        {"scheme, host and port written otherwise", "HTTPS://App.Example:443/oauth/callback?code=z&state=5eed", redirect,
            Kind::Code, "z"},
        {"a redirect address with its own query", "http://127.0.0.1:81/cb?app=1&code=q&state=5eed",
            "http://127.0.0.1:81/cb?app=1", Kind::Code, "q"},
        {"the bare redirect", "http://?code=b4re&state=5eed", "http://", Kind::Code, "b4re"},
        {"a look-alike qrcode= page", "https://api.example/oauth2/qrcode?qrcode=ab12&state=5eed", redirect,
            Kind::NotRedirect, ""},
        {"code= in a page of the service", "https://api.example/oauth2/authorize?client_id=1&code=ab12", redirect,
            Kind::NotRedirect, ""},
        {"another path on the redirect host", "https://app.example/oauth/callbackx?code=ab12&state=5eed", redirect,
            Kind::NotRedirect, ""},
        {"another port", "https://app.example:8443/oauth/callback?code=ab12&state=5eed", redirect, Kind::NotRedirect, ""},
        {"a host under the bare redirect", "http://evil.example/?code=ab12&state=5eed", "http://", Kind::NotRedirect, ""},
        {"the refusal", redirect + "?error_uri=%2Foauth2%2Fauthorize&error=access_denied&error_code=21330&state=5eed",
            redirect, Kind::Error, "100"},
        {"an error without a state", redirect + "?error=invalid_request", redirect, Kind::Error, "100"},
        {"a code with another state", redirect + "?code=ab12&state=f00d", redirect, Kind::Error, "204"},
        {"a code without a state", redirect + "?code=ab12", redirect, Kind::Error, "204"},
        {"neither code nor error", redirect + "?state=5eed", redirect, Kind::Error, "205"},
        {"an empty code", redirect + "?code=&state=5eed", redirect, Kind::Error, "205"},
        {"a code in the fragment", redirect + "#code=ab12&state=5eed", redirect, Kind::Error, "204"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = MBAuthorizeWebView::answerForURL(c.url, c.redirect, state);
        EXPECT_EQ(answer.kind, c.kind);
        if (c.kind == Kind::Code) {
            EXPECT_EQ(answer.code, c.detail);
        } else if (c.kind == Kind::Error) {
            EXPECT_EQ(answer.error.domain, MicroblogSDKErrorDomain);
            // Detail "100" stands for an error the service reported, which has no reason text. Any
            // other detail is itself the reason expected with MBErrorCodeUnusableAnswer.
            EXPECT_EQ(answer.error.code, c.detail == "100" ? MBErrorCodeServiceError : MBErrorCodeUnusableAnswer);
            EXPECT_EQ(answer.error.reason(), c.detail == "100" ? "" : c.detail);
        }
    }
    auto refusal = MBAuthorizeWebView::answerForURL(
        redirect + "?error=access_denied&error_description=user%20denied&error_code=21330&state=5eed", redirect, state);
    // All parameters of the redirect are handed on, decoded but still as text: user%20denied
    // becomes "user denied", and the error code stays a string.
    EXPECT_EQ(refusal.error.userInfo,
        (nlohmann::json{{"error", "access_denied"}, {"error_description", "user denied"}, {"error_code", "21330"},
            {"state", "5eed"}}));
    // Without a state of its own a run takes no code at all.
    EXPECT_EQ(MBAuthorizeWebView::answerForURL(redirect + "?code=ab12&state=", redirect, "").kind, Kind::Error);
}

TEST_F(MBAuthorizeTest, TokenAnswersNeedATokenAndAUserID)
{
    using nlohmann::json;
    // The user id may be a number or text, and the lifetime a number, text or missing, which gives
    // 0. The token must be text and not empty. In rows where ok is false the last two fields are
    // only fillers.
    struct Case {
        const char* name;
        json answer;
        bool ok;
        std::string userID;
        long long expiresIn;
    } cases[] = {
        {"whole", {{"access_token", "2.00t"}, {"uid", "1404376560"}, {"expires_in", 157679999}}, true, "1404376560",
            157679999},
        {"no lifetime", {{"access_token", "2.00t"}, {"uid", "7"}}, true, "7", 0},
        {"a numeric user id", {{"access_token", "2.00t"}, {"uid", 1404376560}, {"expires_in", 60}}, true, "1404376560",
            60},
        {"the lifetime as text", {{"access_token", "2.00t"}, {"uid", "7"}, {"expires_in", "3600"}}, true, "7", 3600},
        {"no user id", {{"access_token", "2.00t"}, {"expires_in", 60}}, false, "", 0},
        {"no token", {{"uid", "7"}}, false, "", 0},
        {"an empty token", {{"access_token", ""}, {"uid", "7"}}, false, "", 0},
        {"a token that is no text", {{"access_token", 12}, {"uid", "7"}}, false, "", 0},
        {"an array", json::array({"2.00t", "7"}), false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto token = MBAuthorize::accessTokenFromResult(c.answer);
        // Has to be an ASSERT: going on after a mismatch could read a token that is not there.
        ASSERT_EQ(token.has_value(), c.ok);
        if (!token)
            continue;
        EXPECT_EQ(token->accessToken, "2.00t");
        EXPECT_EQ(token->userID, c.userID);
        EXPECT_EQ(token->expiresIn, c.expiresIn);
    }
}

TEST_F(MBAuthorizeTest, SigningInThroughTheDialogStoresTheTokenAndCloses)
{
    // Capturing has to begin before the engine exists and ends only after the post, so that the
    // search at the end covers the sign-in, the exchange and the post alike.
    testing::internal::CaptureStderr();
    openSignIn();
    EXPECT_EQ(dialog()->superview(), window_.get());
    EXPECT_FALSE(dialog()->indicatorView()->isAnimating());
    EXPECT_DOUBLE_EQ(web().pageScale(), 0.85);  // the dialog's viewport
    render();
    keepPng("microblog-sign-in");

    fillInAndPress("reader", "pelora", "#ok");
    render();
    keepPng("microblog-sign-in-sent");
    ASSERT_TRUE(waitForEvent());
    EXPECT_EQ(recorder_->events, std::vector<std::string>{"logIn"});
    EXPECT_TRUE(engine_->isLoggedIn());
    EXPECT_EQ(engine_->userID(), FakeMicroblogService::userID());
    // 30 days are 2,592,000 s. The comparison leaves no room for drift, so the expiry has to be
    // counted from the same clock reading as here.
    EXPECT_DOUBLE_EQ(engine_->expireTime(), platform::currentClock().dateNow() + 30 * 24 * 3600);
    auto& store = platform::CredentialStore::shared();
    EXPECT_EQ(store.item(MBEngine::AccessTokenKey), engine_->accessToken());
    EXPECT_EQ(store.item(MBEngine::UserIDKey), FakeMicroblogService::userID());

    auto exchange = service().record().last("/oauth2/access_token");
    ASSERT_TRUE(exchange);
    EXPECT_EQ(exchange->formNames(),
        (std::vector<std::string>{"client_id", "client_secret", "grant_type", "redirect_uri", "code"}));
    EXPECT_EQ(exchange->formValue("client_secret"), FakeMicroblogService::AppSecret);
    // OAuth asks for the redirect address again with the code, and it must equal the one the
    // sign-in page was opened with.
    EXPECT_EQ(exchange->formValue("redirect_uri"), service().redirectUri());
    EXPECT_EQ(exchange->header("Content-Type"), "application/x-www-form-urlencoded");
    // The redirect only carried the code: it was never loaded.
    EXPECT_EQ(service().record().count("/oauth2/default.html"), 0u);

    // The dialog fades out over 0.3 s, then is gone.
    auto shown = dialog();
    // Half of the fade, so the alpha should be near 0.5; the limits are wide. Another 0.2 s makes
    // 0.35 s, past the end.
    advance(0.15);
    EXPECT_GT(shown->presentationAlpha(), 0.2);
    EXPECT_LT(shown->presentationAlpha(), 0.8);
    advance(0.2);
    EXPECT_FALSE(shown->superview());
    render();
    keepPng("microblog-sign-in-done");

    // Then a post; through all of it nothing wrote the secret, the code or the token out.
    engine_->sendMicroblogWithText("hello", nullptr);
    // The "logIn" event is still in the list, so the answer to the post is the second one.
    ASSERT_TRUE(runUntil([&] { return recorder_->events.size() == 2; }));
    EXPECT_EQ(recorder_->events.back(), "succeeded");
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written.find(FakeMicroblogService::AppSecret), std::string::npos);
    EXPECT_EQ(written.find(*engine_->accessToken()), std::string::npos);
    EXPECT_EQ(written.find(*exchange->formValue("code")), std::string::npos);
}

TEST_F(MBAuthorizeTest, AWrongPasswordShowsThePageAgain)
{
    openSignIn();
    fillInAndPress("reader", "wrong", "#ok");
    // The form is sent to the address the page came from, so the first load and the refused
    // password make 2 requests. Waiting for the count matters, because the page shown before has
    // the same title and would pass waitForPage at once.
    ASSERT_TRUE(runUntil([&] { return service().record().count("/oauth2/authorize") == 2 && !web().isLoading(); }));
    ASSERT_TRUE(waitForPage("应用授权"));
    EXPECT_TRUE(find(".message"));
    advance(0.5);
    render();
    keepPng("microblog-sign-in-wrong-password");
    EXPECT_TRUE(recorder_->events.empty());
    EXPECT_EQ(dialog()->superview(), window_.get());
}

TEST_F(MBAuthorizeTest, RefusingIsAFailedSignInAndTheDialogStays)
{
    openSignIn();
    // The account is left blank: refusing must not depend on what was typed.
    fillInAndPress("", "", "#cancel");
    ASSERT_TRUE(waitForEvent());
    EXPECT_EQ(recorder_->events, std::vector<std::string>{"logInFailed"});
    EXPECT_EQ(recorder_->error->code, MBErrorCodeServiceError);
    EXPECT_EQ(recorder_->error->userInfo["error_code"], "21330");
    EXPECT_EQ(recorder_->error->userInfo["error"], "access_denied");
    EXPECT_FALSE(engine_->isLoggedIn());
    EXPECT_FALSE(platform::CredentialStore::shared().item(MBEngine::AccessTokenKey));
    EXPECT_EQ(service().record().count("/oauth2/access_token"), 0u);
    // Much longer than the 0.3 s fade, so a dialog still in the window is really staying and not
    // just on its way out.
    advance(1);
    EXPECT_EQ(dialog()->superview(), window_.get());
}

TEST_F(MBAuthorizeTest, WhatTheServiceAnswersDecidesTheSignIn)
{
    struct Case {
        Fault fault;
        // Given to the service together with the fault. The two faults that could hit any answer
        // are tied to the token exchange, so the sign-in page still loads.
        std::string path;
        std::string told;
        // This and the reason are compared only when the sign-in is expected to fail.
        int error;
        std::string reason;
        // A wrong state is found in the redirect itself, so the code is never exchanged. The other
        // failures come from the answer to the exchange.
        bool exchanged;
    } cases[] = {
        {Fault::EncodedCode, "", "logIn", 0, "", true},
        {Fault::TokenWithoutExpiry, "", "logIn", 0, "", true},
        {Fault::TokenWithoutUid, "", "logInFailed", MBErrorCodeUnusableAnswer, "203", true},
        {Fault::NotJson, "/oauth2/access_token", "logInFailed", MBErrorCodeUnusableAnswer, "200", true},
        {Fault::ServiceError, "/oauth2/access_token", "logInFailed", MBErrorCodeServiceError, "", true},
        {Fault::WrongState, "", "logInFailed", MBErrorCodeUnusableAnswer, "204", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(microblog::Faults::nameOf(c.fault));
        // Every pass must start clean. The event list and the request count are compared exactly,
        // and a token stored by an earlier successful row would make a failing row look as if it
        // had stored one.
        service().faults().reset();
        service().faults().set(c.fault, c.path);
        service().record().clear();
        recorder_->events.clear();
        platform::CredentialStore::shared().removeItem(MBEngine::AccessTokenKey);
        openSignIn();
        fillInAndPress("reader", "pelora", "#ok");
        ASSERT_TRUE(waitForEvent());
        EXPECT_EQ(recorder_->events, std::vector<std::string>{c.told});
        EXPECT_EQ(service().record().count("/oauth2/access_token"), c.exchanged ? 1u : 0u);
        if (c.told == "logIn") {
            EXPECT_TRUE(platform::CredentialStore::shared().item(MBEngine::AccessTokenKey));
        } else {
            EXPECT_EQ(recorder_->error->code, c.error);
            EXPECT_EQ(recorder_->error->reason(), c.reason);
            EXPECT_FALSE(platform::CredentialStore::shared().item(MBEngine::AccessTokenKey));
            advance(1);
            EXPECT_EQ(dialog()->superview(), window_.get());  // it stays until closed
        }
        // A missing lifetime counts as 0, so the expiry is now + 0: the sign-in is reported and
        // stored, but it runs out at that moment.
        if (c.fault == Fault::TokenWithoutExpiry) {
            EXPECT_DOUBLE_EQ(engine_->expireTime(), platform::currentClock().dateNow());
        }
        // Dropping the engine takes its dialog along; the second that follows lets the fade finish
        // before the next pass opens another dialog.
        engine_.reset();
        advance(1);
    }
}

TEST_F(MBAuthorizeTest, TheQrcodePageIsJustAPage)
{
    openSignIn();
    input_->tap(windowPointOf("#qrcode"));
    ASSERT_TRUE(waitForPage("扫码登录"));
    // The page is loaded like any other inside the dialog. Were its address taken for the
    // redirect, an event would be here and the page would not.
    EXPECT_TRUE(recorder_->events.empty());
    EXPECT_EQ(service().record().count("/oauth2/qrcode"), 1u);
    EXPECT_EQ(dialog()->superview(), window_.get());
}

TEST_F(MBAuthorizeTest, TheCloseButtonFadesTheDialogOutAndTellsNobody)
{
    openSignIn();
    // Held here so that the dialog can still be asked after it has left the window.
    auto shown = dialog();
    input_->tap(*shown->cancelButton());
    advance(0.15);
    EXPECT_NEAR(shown->presentationAlpha(), 0.5, 0.1);  // linear
    advance(0.2);
    EXPECT_FALSE(shown->superview());
    EXPECT_TRUE(shown->isClosed());
    // A redirect that comes late signs nobody in.
    auto late = platform::UrlRequest::requestWithUrl(service().redirectUri() + "?code=abc&state=" + engine_->authorize()->state());
    // The delegate method is called directly, with the run's own state in the address. The state
    // would therefore pass, and only the closed dialog can be the reason for the refusal.
    EXPECT_FALSE(shown->webViewShouldStartLoadWithRequest(web(), late, platform::WebViewNavigationType::Other));
    // The condition is never true, so this just lets 0.2 s go by, time for a wrongly started
    // exchange to reach the service.
    runUntil([] { return false; }, 0.2);
    EXPECT_TRUE(recorder_->events.empty());
    EXPECT_EQ(service().record().count("/oauth2/access_token"), 0u);
}

TEST_F(MBAuthorizeTest, AnEngineThatGoesAwayTakesItsDialogWithIt)
{
    openSignIn();
    // This pointer keeps the dialog alive after the engine, so the test is about leaving the
    // window, not about being destroyed.
    auto shown = dialog();
    engine_.reset();
    advance(0.5);
    EXPECT_FALSE(shown->superview());
}

TEST_F(MBAuthorizeTest, TheDialogIsLaidOutForTheOrientation)
{
    // Hides the fixture's dialog() helper: this one is made without an engine and loads no page.
    auto dialog = MBAuthorizeWebView::create();
    // At creation, for the 320 x 460 application frame.
    EXPECT_EQ(dialog->frame(), Rect(0, 20, 320, 460));
    EXPECT_EQ(dialog->panelView()->frame(), Rect(10, 30, 300, 440));
    // The container is the panel less 10 on each side: 300 x 440 gives 280 x 420. The web view
    // starts 30 lower in height, 390, and fills the container only once the dialog is shown or
    // sized for an orientation.
    EXPECT_EQ(dialog->containerView()->frame(), Rect(10, 10, 280, 420));
    EXPECT_EQ(dialog->webView()->frame(), Rect(0, 0, 280, 390));
    EXPECT_EQ(dialog->cancelButton()->frame(), Rect(250, -5, 35, 35));
    EXPECT_EQ(dialog->indicatorView()->center(), (Point{160, 230}));
    EXPECT_EQ(dialog->panelView()->layer().cornerRadius(), 10);
    EXPECT_EQ(dialog->containerView()->layer().borderWidth(), 1);

    dialog->show(false);
    EXPECT_EQ(dialog->superview(), window_.get());
    EXPECT_EQ(dialog->center(), (Point{160, 230}));
    EXPECT_EQ(dialog->webView()->frame(), Rect(0, 0, 280, 420));
    EXPECT_EQ(dialog->previousOrientation(), platform::Device::Orientation::Portrait);
    EXPECT_DOUBLE_EQ(dialog->panelView()->alpha(), 1);
    // Turning to the orientation already taken is refused, so this holds only after show has
    // stored Portrait as the previous one.
    EXPECT_FALSE(dialog->shouldRotateToOrientation(platform::Device::Orientation::Portrait));
    EXPECT_TRUE(dialog->shouldRotateToOrientation(platform::Device::Orientation::LandscapeHomeRight));
    EXPECT_FALSE(dialog->shouldRotateToOrientation(platform::Device::Orientation::Unknown));

    dialog->sizeToFitOrientation(platform::Device::Orientation::LandscapeHomeRight);
    EXPECT_EQ(dialog->panelView()->frame(), Rect(10, 30, 320, 280));
    EXPECT_EQ(dialog->containerView()->frame(), Rect(10, 10, 300, 260));
    EXPECT_EQ(dialog->webView()->frame(), Rect(0, 0, 300, 260));
    // Half of the 320 x 460 frame with the sides swapped: (160, 230) becomes (230, 160).
    EXPECT_EQ(dialog->indicatorView()->center(), (Point{230, 160}));
    auto turned = dialog->transform();
    EXPECT_NEAR(turned.b, 1, 1e-9);  // +90 degrees
    // In a rotation a is the cosine and b the sine, so 180 degrees shows as a = -1 and -90 degrees
    // as b = -1.
    EXPECT_NEAR(dialog->transformForOrientation(platform::Device::Orientation::PortraitUpsideDown).a, -1, 1e-9);
    EXPECT_NEAR(dialog->transformForOrientation(platform::Device::Orientation::LandscapeHomeLeft).b, -1, 1e-9);
    dialog->hide(false);
    EXPECT_FALSE(dialog->superview());
}

TEST_F(MBAuthorizeTest, ThePanelBouncesIn)
{
    auto dialog = MBAuthorizeWebView::create();
    dialog->show(true);
    auto& panel = *dialog->panelView();
    // The presentation values are those on screen at this moment. The panel's own alpha is no use
    // here, as it may already hold the final value.
    EXPECT_DOUBLE_EQ(panel.presentationAlpha(), 0);
    EXPECT_NEAR(panel.presentationTransform().a, 0.3, 1e-9);
    advance(0.2);
    // The stops, counted from the start, are 0.2 s (alpha 0.5, scale 1.1), 0.33 s (0.8, 0.9) and
    // 0.47 s (1, 1). The scale overshoots and falls back, which makes the bounce.
    EXPECT_NEAR(panel.presentationAlpha(), 0.5, 0.02);
    EXPECT_NEAR(panel.presentationTransform().a, 1.1, 0.02);
    advance(0.13);
    EXPECT_NEAR(panel.presentationAlpha(), 0.8, 0.02);
    EXPECT_NEAR(panel.presentationTransform().a, 0.9, 0.02);
    advance(0.14);
    EXPECT_DOUBLE_EQ(panel.presentationAlpha(), 1);
    EXPECT_NEAR(panel.presentationTransform().a, 1, 1e-9);
    dialog->hide(false);
}

}  // namespace
