/*
 * Shares a text and a cover from a small screen by synthetic touches, then checks what the user
 * sees, what is stored and what a local fake service received. A tap on the button leads to one of
 * three places: an alert when offline, the sign-in dialog when no usable sign-in is stored, or the
 * compose panel when one is. The tests follow these paths through the adapter's engine, its send
 * view and the visible alerts. One adapter serves the shares of a test, so the credentials and
 * panels one share leaves behind shape the next.
 */
#include "share/MicroblogAdapter.h"

#include "platform/core/Clock.h"
#include "platform/core/CredentialStore.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/web/CookieStore.h"
#include "tests/share/ShareTestSupport.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/FakeMicroblogService.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/UiTestSupport.h"

using namespace sharetest;
using microblog::Fault;
using testsupport::FakeMicroblogService;

namespace {

// A screen with the one share button the article view has: it hands the
// adapter it keeps for its life a share text and the issue's cover.
class ShareScreen : public platform::ViewController {
public:
    std::string text = "@佩洛拉阅读 我刚刚阅读了_读者_觉得内容很精彩,推荐给大家！分享自:http://www.example.com/m/x/7/";
    // The 90 by 120 size comes back in the posting test, which decodes the picture the service
    // received and compares its size.
    std::shared_ptr<const platform::Image> cover = testsupport::solidPicture(90, 120, 0xb03020);
    std::shared_ptr<MicroblogAdapter> microblogShareView;
    std::shared_ptr<platform::Button> shareBtn;

    void viewDidLoad() override
    {
        // The adapter exists only once the view has loaded, so the fixture's adapter() must not be
        // used before the screen is pushed.
        microblogShareView = ViewController::create<MicroblogAdapter>();
        shareBtn = platform::Button::withType(platform::Button::Type::RoundedRect, {100, 300, 120, 44});
        shareBtn->setTitle("分享");
        shareBtn->addTarget(sharedAs<ShareScreen>(), &ShareScreen::shareBtnAction, platform::ControlEventTouchUpInside);
        view()->addSubview(shareBtn);
    }
    void shareBtnAction() { microblogShareView->microblogSendMethodWithText(text, cover, 0); }
};

class MicroblogAdapterTest : public testsupport::AppTest {
protected:
    // The fake service is made before launch() and released last in TearDown, so it is there for
    // as long as the app runs. Cookies are cleared at both ends, which lets the tests count them
    // exactly.
    void SetUp() override
    {
        AppTest::SetUp();
        fake_ = std::make_unique<FakeMicroblogService>();
        platform::CookieStore::shared().clear();
        launch();
        screen_ = platform::ViewController::create<ShareScreen>();
        navigation().pushViewController(screen_, false);
        advance(0.5);
    }
    void TearDown() override
    {
        for (auto& alert : platform::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        // Posts and look-ups still out are answered before the service goes.
        runUntil([&] { return !adapter().sendView() || !adapter().sendView()->isSending(); });
        // The wait above goes through adapter(), which dereferences screen_, so the screen can be
        // let go only after it.
        screen_.reset();
        platform::CookieStore::shared().clear();
        AppTest::TearDown();
        fake_.reset();
    }

    FakeMicroblogService& service() { return *fake_; }
    MicroblogAdapter& adapter() const { return *screen_->microblogShareView; }

    // Writes the credentials straight to the store, so a test can start signed in without the
    // dialog. The lifetime is in seconds and is added to the platform clock: signIn(60) followed
    // by advance(61) leaves a sign-in that ran out a second ago.
    void signIn(double lifetime = 30 * 24 * 3600)
    {
        storeSignIn(FakeMicroblogService::userID(), service().issueToken(),
            platform::currentClock().dateNow() + lifetime);
    }
    // Looks at the stored token alone. A token past its expiry still counts here until something
    // removes it, which is how the tests see that a lost sign-in was cleared.
    bool signedIn() const { return platform::CredentialStore::shared().item(MBEngine::AccessTokenKey).has_value(); }

    void share() { tapView(*screen_->shareBtn); }

    // The messages of the alerts shown, oldest first.
    static std::vector<std::string> alerts()
    {
        std::vector<std::string> messages;
        for (auto& alert : platform::AlertView::visibleAlerts())
            messages.push_back(alert->message());
        return messages;
    }
    // Until the alert is shown, and then as long as it takes to fade in.
    bool waitForAlert(const std::string& message)
    {
        // Searches the visible alerts rather than just the newest, so the message is found even
        // with another alert on screen.
        bool shown = waitFor([&] {
            auto messages = alerts();
            return std::find(messages.begin(), messages.end(), message) != messages.end();
        });
        advance(platform::AlertView::kFadeDuration);
        return shown;
    }
    void dismissAlert()
    {
        EXPECT_TRUE(input().tapAlertButton(0));
        advance(0.5);
    }

    // Null until the adapter has an engine and that engine has an authorize object. A dialog that
    // was hidden may still be returned, so use dialogShown() to ask whether the user sees it.
    std::shared_ptr<MBAuthorizeWebView> dialog() const
    {
        auto engine = adapter().microblogEngine();
        return engine && engine->authorize() ? engine->authorize()->webView() : nullptr;
    }
    bool dialogShown() const
    {
        auto shown = dialog();
        return shown && shown->superview() == &window();
    }
    // The adapter can still hold a panel that has left the screen, for instance one whose post is
    // under way, so being attached to the window is what counts.
    bool panelShown() const
    {
        auto panel = adapter().sendView();
        return panel && panel->superview() == &window();
    }

    // Opens the sign-in and signs in as the sample user.
    void signInThroughTheDialog(const std::string& button = "#ok", const std::string& password = "pelora")
    {
        // The ASSERT lines end only this helper, not the calling test. The helper also returns
        // right after the button press, so callers wait for the alert that tells the outcome.
        share();
        ASSERT_TRUE(dialogShown());
        SignInPage page(*dialog(), input());
        ASSERT_TRUE(page.waitForSignInPage());
        advance(0.5);
        render();
        keepPng("share-sign-in-page");
        page.fillInAndPress("reader", password, button);
    }

    // A cookie in the web views' store, as an earlier web sign-in leaves one.
    void leaveACookie()
    {
        testsupport::LoopbackServer site;
        site.http().Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.headers.emplace("Set-Cookie", "SUB=earlier-sign-in; Path=/");
            response.set_content("ok", "text/plain");
        });
        ASSERT_TRUE(site.start());
        auto request = platform::HttpRequest::create(site.url("/"));
        // Sharing the web views' jar is what puts the answer's cookie into their store; the
        // request makes no use of a web view.
        request->setCookieJar(platform::CookieStore::shared().jar());
        ASSERT_TRUE(request->startSynchronous());
        site.stop();
        // This count of one is the baseline: it must still be one after an offline share and zero
        // once the sign-in page has opened.
        ASSERT_EQ(platform::CookieStore::shared().allCookies().size(), 1u);
    }

    std::unique_ptr<FakeMicroblogService> fake_;
    std::shared_ptr<ShareScreen> screen_;
};

TEST_F(MicroblogAdapterTest, WithoutTheInternetItOnlySaysSo)
{
    leaveACookie();
    // With a valid sign-in stored, the missing panel below can only come from being offline, not
    // from a lack of credentials.
    signIn();
    platform::Settings::shared().set("reachability", "offline");
    share();
    // Read without waiting, so the alert has to be up as soon as the tap has been handled.
    EXPECT_EQ(alerts(), std::vector<std::string>{MicroblogAdapter::NoNetworkMessage});
    auto shown = platform::AlertView::visibleAlerts();
    EXPECT_EQ(shown[0]->title(), "");
    EXPECT_EQ(shown[0]->numberOfButtons(), 1);
    EXPECT_EQ(shown[0]->buttonTitleAtIndex(0), "确定");
    render();
    keepPng("share-offline");
    // No engine at all means the network check comes before any sign-in or posting object is made,
    // which is also why the cookie survives.
    EXPECT_FALSE(adapter().microblogEngine());
    EXPECT_FALSE(adapter().sendView());
    EXPECT_FALSE(dialog());
    EXPECT_EQ(platform::CookieStore::shared().allCookies().size(), 1u);
    dismissAlert();
    EXPECT_TRUE(alerts().empty());
}

TEST_F(MicroblogAdapterTest, SigningInThenSharingPostsTheTextAndTheCover)
{
    leaveACookie();
    signInThroughTheDialog("#ok");
    // The sign-in page started without the earlier web sign-in.
    EXPECT_TRUE(platform::CookieStore::shared().allCookies().empty());
    ASSERT_TRUE(waitForAlert(MicroblogAdapter::SignedInMessage));
    EXPECT_TRUE(signedIn());
    EXPECT_FALSE(adapter().sendView());  // the share itself is not carried on
    // The user's name and picture come with the profile.
    auto& defaults = platform::UserDefaults::standard();
    // The name is checked right after this wait without one of its own, so it must be stored no
    // later than the picture's address.
    ASSERT_TRUE(waitFor([&] { return defaults.string(MBEngine::ProfileImageURLKey).has_value(); }));
    EXPECT_EQ(defaults.string(MBEngine::ScreenNameKey), "读书的猫");
    EXPECT_NE(defaults.string(MBEngine::ProfileImageURLKey)->find("/avatar/" + FakeMicroblogService::userID()),
        std::string::npos);
    advance(0.5);
    // Nothing in the test closes the dialog; a successful sign-in has to take it off the window by
    // itself.
    EXPECT_FALSE(dialogShown());
    render();
    keepPng("share-signed-in");
    dismissAlert();

    // The second tap finds the credentials the dialog stored and goes straight to the panel, with
    // no dialog object made at all.
    share();
    ASSERT_TRUE(panelShown());
    EXPECT_FALSE(dialog());
    auto panel = adapter().sendView();
    EXPECT_EQ(panel->contentTextView()->text(), screen_->text);
    EXPECT_TRUE(panel->contentImage());
    render();
    keepPng("share-compose");
    tapView(*panel->sendButton());
    // The panel leaves as the button is pressed, before the post is answered. From then on alerts
    // are the only sign of the outcome.
    EXPECT_FALSE(panelShown());
    ASSERT_TRUE(waitForAlert(MicroblogAdapter::SentMessage));
    render();
    keepPng("share-sent");

    auto statuses = service().server().statuses();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].text, screen_->text);
    EXPECT_EQ(statuses[0].uid, FakeMicroblogService::userID());
    ASSERT_TRUE(statuses[0].picture);
    auto posted = platform::Image::fromData(*statuses[0].picture);
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->size(), (platform::Size{90, 120}));
}

// The first case is the complete sign-in, and each later one spoils a single item of the three.
// Whatever is spoiled, the share must fall back to the dialog.
TEST_F(MicroblogAdapterTest, SignedInMeansATokenAUserIDAndAnExpiryAhead)
{
    // Taken once for the whole table. The 60 second margins are far wider than the half second
    // each round lets pass, so the first case stays ahead and the second stays behind.
    const double now = platform::currentClock().dateNow();
    struct Case {
        const char* name;
        std::optional<std::string> userID;
        bool token;
        // Kept as text because the store holds text. std::to_string writes six decimals, so
        // "0.000000" is the form a time of zero takes.
        std::optional<std::string> expiry;
        bool panel;
    } cases[] = {
        {"all three, ahead", FakeMicroblogService::userID(), true, std::to_string(now + 60), true},
        {"an expiry passed", FakeMicroblogService::userID(), true, std::to_string(now - 60), false},
        {"an expiry of 0", FakeMicroblogService::userID(), true, "0.000000", false},
        {"no expiry", FakeMicroblogService::userID(), true, std::nullopt, false},
        {"no user id", std::nullopt, true, std::to_string(now + 60), false},
        {"no token", FakeMicroblogService::userID(), false, std::to_string(now + 60), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& store = platform::CredentialStore::shared();
        // The store outlives a round, so an item left from the case before would fill in for the
        // one this case leaves out.
        for (const char* key : {MBEngine::UserIDKey, MBEngine::AccessTokenKey, MBEngine::ExpireTimeKey})
            store.removeItem(key);
        if (c.userID)
            store.setItem(MBEngine::UserIDKey, *c.userID);
        if (c.token)
            store.setItem(MBEngine::AccessTokenKey, service().issueToken());
        if (c.expiry)
            store.setItem(MBEngine::ExpireTimeKey, *c.expiry);

        share();
        EXPECT_EQ(panelShown(), c.panel);
        EXPECT_EQ(dialogShown(), !c.panel);
        // The adapter's values are expected to match the case even after the store was cleared.
        // For "an expiry passed", mb_accessToken() still has a value while signedIn() is already
        // false.
        EXPECT_EQ(adapter().mb_userID(), c.userID);
        EXPECT_EQ(adapter().mb_accessToken().has_value(), c.token);
        if (std::string(c.name) == "an expiry passed") {
            // What cannot post is not kept.
            EXPECT_FALSE(signedIn());
            EXPECT_GT(adapter().mb_expireTime(), 0);
        }
        // Hides whichever view this case opened, so that the next round starts with neither on the
        // window.
        if (c.panel)
            adapter().sendView()->hide(false);
        else
            dialog()->hide(false);
        advance(0.5);
    }
}

TEST_F(MicroblogAdapterTest, AnExpiryFoundWhenPostingEndsTheSignInAndSaysSo)
{
    // The engine finds it before sending: the panel stayed open past the expiry.
    signIn(60);
    share();
    ASSERT_TRUE(panelShown());
    // One second past the 60 of the sign-in, with the panel already open. The check made when
    // sharing has passed by then, so only a second check at posting can catch it.
    advance(61);
    tapView(*adapter().sendView()->sendButton());
    ASSERT_TRUE(waitForAlert(MicroblogAdapter::SignInLostMessage));
    EXPECT_FALSE(signedIn());
    EXPECT_FALSE(panelShown());
    render();
    keepPng("share-sign-in-lost");
    dismissAlert();

    // The service finds it.
    signIn();
    // This time the local expiry is a month ahead, so the engine sends the post and learns of the
    // expiry from the answer.
    service().faults().set(Fault::ExpiredToken, "/2/statuses/");
    share();
    ASSERT_TRUE(panelShown());
    tapView(*adapter().sendView()->sendButton());
    ASSERT_TRUE(waitForAlert(MicroblogAdapter::SignInLostMessage));
    EXPECT_FALSE(signedIn());
    dismissAlert();
    // Both addresses are added up because either could carry the post. A total of one shows that
    // the first half sent nothing and that the refused post was not tried again.
    EXPECT_EQ(service().record().count("/2/statuses/update.json") + service().record().count("/2/statuses/upload.json"),
        1u);

    // The next share signs in afresh.
    share();
    EXPECT_TRUE(dialogShown());
    EXPECT_FALSE(panelShown());
}

// A server error, a dropped connection and an error reported by the service all end in the same
// message. Unlike an expired token, none of them may cost the user the sign-in.
TEST_F(MicroblogAdapterTest, AFailedPostSaysSoAndKeepsTheSignIn)
{
    for (Fault fault : {Fault::ServerError, Fault::Drop, Fault::ServiceError}) {
        SCOPED_TRACE(microblog::Faults::nameOf(fault));
        // Clears the fault of the round before, so that just one is in force and the traced name
        // tells which.
        service().faults().reset();
        service().faults().set(fault, "/2/statuses/");
        signIn();
        share();
        ASSERT_TRUE(panelShown());
        tapView(*adapter().sendView()->sendButton());
        ASSERT_TRUE(waitForAlert(MicroblogAdapter::SendFailedMessage));
        // Exactly one alert, so a failure that passes through several layers is still told once.
        EXPECT_EQ(alerts().size(), 1u);
        EXPECT_TRUE(signedIn());
        EXPECT_TRUE(service().server().statuses().empty());
        dismissAlert();
    }
}

TEST_F(MicroblogAdapterTest, APostStillOutWhenTheUserSharesAgainStillTellsItsOutcome)
{
    signIn();
    // The delay keeps the first post unanswered while the user taps share again. Without it the
    // post could end before the second panel opens, and the overlap would go untested.
    service().faults().setDelay(1);
    service().faults().set(Fault::Slow, "/2/statuses/");
    share();
    // Held here because the second share replaces the adapter's sendView(), and the comparison
    // below needs the first panel.
    auto first = adapter().sendView();
    tapView(*first->sendButton());
    ASSERT_TRUE(first->isSending());
    share();
    ASSERT_TRUE(panelShown());
    EXPECT_NE(adapter().sendView(), first);
    ASSERT_TRUE(waitForAlert(MicroblogAdapter::SentMessage));
    EXPECT_TRUE(panelShown());  // the new panel stays for the user
    // One status, since the second panel was opened but its send button was not pressed.
    EXPECT_EQ(service().server().statuses().size(), 1u);
    dismissAlert();
    adapter().sendView()->hide(false);
}

// Two ways to fail, with different messages: an answer the engine cannot use, and the user
// declining on the page. In both the dialog stays open, so the user can try again.
TEST_F(MicroblogAdapterTest, AFailedSignInSaysSoAndTheDialogStays)
{
    service().faults().set(Fault::TokenWithoutUid);
    signInThroughTheDialog("#ok");
    ASSERT_TRUE(waitForAlert(MicroblogAdapter::SignInFailedMessage));
    EXPECT_FALSE(signedIn());
    render();
    keepPng("share-sign-in-failed");
    dismissAlert();
    EXPECT_TRUE(dialogShown());
    // This closes the dialog itself, whereas "#cancel" below is a button on the web page. It has
    // to go first, as the next sign-in starts with a new tap on the share button.
    dialog()->cancelAction();
    advance(0.5);

    service().faults().reset();
    signInThroughTheDialog("#cancel");
    ASSERT_TRUE(waitForAlert(MicroblogAdapter::SignInRefusedMessage));
    EXPECT_FALSE(signedIn());
    dismissAlert();
    EXPECT_TRUE(dialogShown());
}

TEST_F(MicroblogAdapterTest, AProfileThatCannotBeReadLeavesNoNameAndTheSignInStands)
{
    auto& defaults = platform::UserDefaults::standard();
    for (Fault fault : {Fault::ServerError, Fault::NotJson, Fault::JsonArray}) {
        SCOPED_TRACE(microblog::Faults::nameOf(fault));
        service().faults().reset();
        service().faults().set(fault, "/2/users/show.json");
        service().record().clear();
        // The old values are put there on purpose: their absence later proves that they were
        // removed, not just that nothing was written.
        defaults.setString(MBEngine::ScreenNameKey, "someone before");
        defaults.setString(MBEngine::ProfileImageURLKey, "http://127.0.0.1/before.png");
        // The round before ended signed in. With those credentials left, the share would open the
        // panel and never reach the dialog.
        for (const char* key : {MBEngine::UserIDKey, MBEngine::AccessTokenKey, MBEngine::ExpireTimeKey})
            platform::CredentialStore::shared().removeItem(key);

        signInThroughTheDialog("#ok");
        ASSERT_TRUE(waitForAlert(MicroblogAdapter::SignedInMessage));
        ASSERT_TRUE(waitFor([&] { return !defaults.object(MBEngine::ScreenNameKey); }));
        EXPECT_FALSE(defaults.object(MBEngine::ProfileImageURLKey));
        // The record was cleared at the start of the round, so one means the profile was asked for
        // once and not again after the failure.
        EXPECT_EQ(service().record().count("/2/users/show.json"), 1u);
        EXPECT_TRUE(signedIn());
        dismissAlert();
    }
}

}  // namespace
