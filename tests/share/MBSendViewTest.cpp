/*
 * Drives the compose panel the way a user would, through taps, typing and device turns, and checks
 * its layout, unit counter, animations and posting. The fixture pairs each test with a fresh fake
 * service, and open() shows a panel that reports to a shared recorder. Two kinds of waiting are
 * used: advance() moves the animations on, while runUntil() lets requests and answers through.
 * Posting tests call signIn() first, since the panel's engine reads the stored sign-in when it
 * sends.
 */
#include "share/MBSendView.h"

#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/CredentialStore.h"
#include "platform/core/Settings.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "tests/share/ShareTestSupport.h"
#include "tests/support/FakeMicroblogService.h"
#include "tests/support/UiTestSupport.h"

#include <cmath>
#include <numbers>

using namespace sharetest;
using microblog::Fault;
using platform::Color;
using platform::Point;
using platform::Rect;
using testsupport::FakeMicroblogService;
using testsupport::blue;
using testsupport::red;
using testsupport::solidPicture;
using Orientation = platform::Device::Orientation;

namespace {

std::string repeat(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// What a panel told its delegate, in order.
struct SendViewRecorder : MBSendViewDelegate {
    std::vector<std::string> events;
    // Filled only by a failure; a panel that finishes or is closed leaves it as it was.
    std::optional<MBError> error;
    // Starts at -1 because 0 is a real type, so a test can tell a reported type from none at all.
    int type = -1;

    void sendViewWillAppear(MBSendView&) override { events.push_back("willAppear"); }
    void sendViewDidAppear(MBSendView&) override { events.push_back("didAppear"); }
    void sendViewWillDisappear(MBSendView&) override { events.push_back("willDisappear"); }
    void sendViewDidDisappear(MBSendView&) override { events.push_back("didDisappear"); }
    void sendViewDidFinishSending(MBSendView&, int t) override
    {
        events.push_back("finished");
        type = t;
    }
    void sendViewDidFailWithError(MBSendView&, const MBError& e, int t) override
    {
        events.push_back("failed");
        error = e;
        type = t;
    }
    void sendViewNotAuthorized(MBSendView&) override { events.push_back("notAuthorized"); }
    void sendViewAuthorizeExpired(MBSendView&) override { events.push_back("expired"); }

    // Looks at the whole history, so a recorder used for several panels must have its events
    // cleared in between.
    bool told(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
};

// Colour parts are fractions such as 0.6, so they are compared with a small tolerance and not for
// exact equality.
bool sameColour(const Color& a, const Color& b)
{
    return std::abs(a.red - b.red) < 1e-6 && std::abs(a.green - b.green) < 1e-6 && std::abs(a.blue - b.blue) < 1e-6
        && std::abs(a.alpha - b.alpha) < 1e-6;
}

class MBSendViewTest : public testsupport::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The base class is set up first and torn down last, so the fake service lives wholly
        // inside its lifetime.
        fake_ = std::make_unique<FakeMicroblogService>();
    }
    void TearDown() override
    {
        // The status bar's orientation belongs to the shared application object. Without this, the
        // landscape test would leave later tests with a turned layout.
        platform::Application::shared().setStatusBarOrientation(Orientation::Portrait);
        for (auto& alert : platform::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        // The panel goes before the service it may still be talking to.
        panel_.reset();
        fake_.reset();
        UiTest::TearDown();
    }

    FakeMicroblogService& service() { return *fake_; }

    void signIn(double lifetime = 3600)
    {
        // The expiry is stored as a point in time, not a duration. A negative lifetime therefore
        // gives a sign-in that has already run out: signIn(-5) expired five seconds ago.
        storeSignIn(FakeMicroblogService::userID(), service().issueToken(),
            platform::currentClock().dateNow() + lifetime);
    }

    std::shared_ptr<MBSendView> open(const std::string& text, std::shared_ptr<const platform::Image> image = nullptr,
        int type = MBSendView::MicroblogType)
    {
        panel_ = MBSendView::create(MBEngine::configuredAppKey(), MBEngine::configuredAppSecret(), text,
            std::move(image), type);
        // Must come before show(), which reports willAppear immediately; a delegate set later
        // would miss it.
        panel_->setDelegate(recorder_);
        panel_->show(true);
        // The bounce takes a little under half a second, so the panel is at rest when open()
        // returns.
        advance(0.5);  // the bounce in
        return panel_;
    }

    // Taps at the centre of one of the panel's views.
    void tapOn(const platform::View& view)
    {
        input_->tap(view);
        advance(0.05);
    }

    std::string counter() const { return panel_->wordCountLabel()->text(); }

    std::unique_ptr<FakeMicroblogService> fake_;
    std::shared_ptr<SendViewRecorder> recorder_ = std::make_shared<SendViewRecorder>();
    std::shared_ptr<MBSendView> panel_;
};

// The expected values follow from counting halves and rounding up. A character of one or two UTF-8
// bytes is one half, one of three bytes is two halves, and an emoji beyond U+FFFF is two halves as
// well. So "abc" is 3 halves, giving 2 units, and "éè" is 2 halves, giving 1. The mixed Chinese
// sample has 8 characters and 2 underscores: 16 + 2 = 18 halves, giving 9.
TEST(MBSendViewUnits, TextsAreCountedInUnitsOfAChineseCharacter)
{
    struct Case {
        const char* name;
        std::string text;
        int units;
    } cases[] = {
        {"nothing", "", 0},
        {"140 Chinese characters", repeat("读", 140), 140},
        {"141 Chinese characters", repeat("读", 141), 141},
        {"280 ASCII letters", repeat("a", 280), 140},
        {"281 ASCII letters: the ceiling of 140.5", repeat("a", 281), 141},
        {"three letters", "abc", 2},
        {"a space", " ", 1},
        {"an emoji beyond U+FFFF: two halves of a pair", "😀", 1},
        {"an emoji and a letter", "😀a", 2},
        {"an accented letter", "é", 1},
        {"two accented letters", "éè", 1},
        {"Greek and Cyrillic letters: the two-byte range", "αβжд", 2},
        {"a full-width letter: three bytes", "ａ", 1},
        {"full-width punctuation", "！，", 2},
        {"a Chinese character and a letter", "读a", 2},
        {"Chinese with ASCII", "我刚刚阅读了_读者_", 9},
        {"a stray byte counts as a replacement character", "\xff", 1},
        {"a cut-off character", "\xe8\xaf", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MBSendView::textLength(c.text), c.units);
    }
}

// The counter is 140 minus the units of the text: "abc" takes 2 and leaves 138. Exactly 0 left may
// still be sent, while -1 may not. An empty text keeps the button enabled, since it is refused
// only when the button is tapped.
TEST_F(MBSendViewTest, TheCounterShowsTheUnitsLeftAndGuardsTheSendButton)
{
    struct Case {
        const char* name;
        std::string text;
        std::string counter;
        bool sendable;
    } cases[] = {
        {"empty", "", "140", true},
        {"three letters", "abc", "138", true},
        {"140 Chinese characters", repeat("读", 140), "0", true},
        {"141 Chinese characters", repeat("读", 141), "-1", false},
        {"a share text of 150 units", repeat("读", 150), "-10", false},
        {"281 letters", repeat("x", 281), "-1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The panel is never shown here, so the counter, colours and button state must already be
        // right when it is created.
        auto panel = MBSendView::create(FakeMicroblogService::AppKey, FakeMicroblogService::AppSecret, c.text, nullptr, 0);
        EXPECT_EQ(panel->wordCountLabel()->text(), c.counter);
        EXPECT_TRUE(sameColour(panel->wordCountLabel()->textColor(),
            c.sendable ? Color::darkGrayColor() : Color::redColor()));
        EXPECT_EQ(panel->sendButton()->isEnabled(), c.sendable);
        EXPECT_TRUE(sameColour(panel->sendButton()->currentTitleColor(),
            c.sendable ? Color::whiteColor() : Color::grayColor()));
    }
}

TEST_F(MBSendViewTest, ThePanelIsBuiltAsLaidOut)
{
    auto panel = open("分享的内容", solidPicture(300, 200, 0x3366aa));
    EXPECT_EQ(panel->superview(), window_.get());
    // The panel starts below a status bar of 20 points and fills the remaining 460. Frames of the
    // inner views are relative to their parents, so window positions further down add this 20
    // again.
    EXPECT_EQ(panel->frame(), Rect(0, 20, 320, 460));
    // Centred across: (320 - 288) / 2 = 16. Down the panel, (460 - 335) / 2 is 62.5, and the frame
    // sits at 63.
    EXPECT_EQ(panel->panelView()->frame(), Rect(16, 63, 288, 335));
    EXPECT_EQ(panel->panelImageView()->frame(), Rect(0, 0, 288, 335));
    EXPECT_EQ(panel->closeButton()->frame(), Rect(15, 13, 48, 30));
    // Mirrors the close button: 225 + 48 = 273 leaves 15 points to the right edge of the 288 wide
    // card, the same as the close button has on the left.
    EXPECT_EQ(panel->sendButton()->frame(), Rect(225, 13, 48, 30));
    EXPECT_EQ(panel->titleLabel()->frame(), Rect(74, 12, 140, 30));
    EXPECT_EQ(panel->contentTextView()->frame(), Rect(13, 60, 262, 130));
    EXPECT_EQ(panel->wordCountLabel()->frame(), Rect(210, 190, 30, 30));
    EXPECT_EQ(panel->clearTextButton()->frame(), Rect(240, 191, 30, 30));
    EXPECT_EQ(panel->titleLabel()->text(), "微博");
    EXPECT_EQ(panel->closeButton()->currentTitle(), "关闭");
    EXPECT_EQ(panel->sendButton()->currentTitle(), "发送");
    EXPECT_EQ(panel->contentTextView()->text(), "分享的内容");
    EXPECT_TRUE(panel->contentTextView()->isEditable());
    EXPECT_FALSE(panel->contentTextView()->isEditing());  // no keyboard until the field is touched
    EXPECT_FALSE(platform::Keyboard::isShown(*window_));
    EXPECT_TRUE(panel->closeButton()->showsTouchWhenHighlighted());
    EXPECT_EQ(panel->previousOrientation(), Orientation::Portrait);
    EXPECT_TRUE(panel->engine());
    // Dimmed behind, the panel at its size.
    EXPECT_TRUE(sameColour(panel->backgroundColor(), Color::white(0, 0.6)));
    EXPECT_DOUBLE_EQ(panel->panelView()->alpha(), 1);
    EXPECT_EQ(recorder_->events, (std::vector<std::string>{"willAppear", "didAppear"}));

    render();
    keepPng("compose-panel");
    // The dark veil over the window, the paper card, the blue buttons, the picture's blue.
    EXPECT_LT(red(pixel(5, 300)), 110);
    // The card covers x 16 to 304 and y 83 to 418 in the window. This point lies on bare paper,
    // while the one at x = 5 lies on the veil beside it.
    EXPECT_GT(red(pixel(40, 400)), 200);
    // Five points inside the left edge of the send button, which starts at x = 16 + 225 and y = 20
    // + 63 + 13 = 96. Staying near the edge keeps the sample off the white title.
    EXPECT_GT(blue(pixel(16 + 225 + 5, 63 + 20 + 28)), red(pixel(16 + 225 + 5, 63 + 20 + 28)) + 40);
    // The middle of the thumbnail: its centre (144, 260) in the card is (160, 343) in the window.
    // The picture has a single colour, so scaling cannot change the value.
    EXPECT_EQ(pixel(160, 20 + 63 + 260), 0xff3366aau);
}

TEST_F(MBSendViewTest, ThePanelBouncesInOverADimmingVeil)
{
    auto panel = MBSendView::create(FakeMicroblogService::AppKey, FakeMicroblogService::AppSecret, "x", nullptr, 0);
    panel->setDelegate(recorder_);
    panel->show(true);
    auto& box = *panel->panelView();
    // The presentation values are those on screen at this moment of the animation. The plain
    // properties may already hold the final ones, so they would not show the movement.
    EXPECT_DOUBLE_EQ(box.presentationAlpha(), 0);
    EXPECT_NEAR(box.presentationTransform().a, 0.3, 1e-9);
    EXPECT_EQ(recorder_->events, std::vector<std::string>{"willAppear"});
    // First stage, at 0.2 seconds: half visible and slightly too large at 1.1. The veil has
    // already reached its full 0.6 by now.
    advance(0.2);
    EXPECT_NEAR(box.presentationAlpha(), 0.5, 0.02);
    EXPECT_NEAR(box.presentationTransform().a, 1.1, 0.02);
    EXPECT_NEAR(panel->presentationBackgroundColor().alpha, 0.6, 0.02);
    // Second stage, at 0.33 seconds in all: the card has swung back to 0.9, and didAppear has
    // still not been sent.
    advance(0.13);
    EXPECT_NEAR(box.presentationAlpha(), 0.8, 0.02);
    EXPECT_NEAR(box.presentationTransform().a, 0.9, 0.02);
    EXPECT_EQ(recorder_->events, std::vector<std::string>{"willAppear"});
    // At 0.47 seconds in all the last stage is over, and only then is didAppear reported.
    advance(0.14);
    EXPECT_DOUBLE_EQ(box.presentationAlpha(), 1);
    EXPECT_EQ(recorder_->events, (std::vector<std::string>{"willAppear", "didAppear"}));
    // This panel is held by a local variable that TearDown() does not know, so the test takes it
    // out of the window itself.
    panel->hide(false);
}

TEST_F(MBSendViewTest, TheThumbnailKeepsThePicturesShape)
{
    // The picture is fitted into 120 by 80 by the smaller of the two ratios. For 100 x 200 that is
    // min(1.2, 0.4) = 0.4, giving 40 x 80; for 300 x 150 it is 0.4, giving 120 x 60. A small
    // picture is enlarged: 50 x 50 grows by 1.6 to 80 x 80.
    struct Case {
        const char* name;
        int w, h;
        double thumbW, thumbH;
    } cases[] = {
        {"tall", 100, 200, 40, 80},
        {"wide", 300, 150, 120, 60},
        {"square", 50, 50, 80, 80},
        {"a wide cover", 600, 400, 120, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto panel = MBSendView::create(FakeMicroblogService::AppKey, FakeMicroblogService::AppSecret, "x",
            solidPicture(c.w, c.h, 0x808080), 0);
        auto thumbnail = panel->contentImageView();
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->bounds().size, (platform::Size{c.thumbW, c.thumbH}));
        EXPECT_EQ(thumbnail->center(), (Point{144, 260}));
        EXPECT_EQ(thumbnail->layer().borderWidth(), 5);
        EXPECT_DOUBLE_EQ(thumbnail->layer().shadowOpacity(), 0.5);
        EXPECT_EQ(thumbnail->layer().shadowOffset(), (platform::Size{0, 0}));
        ASSERT_TRUE(panel->clearImageButton());
        EXPECT_EQ(panel->clearImageButton()->bounds().size, (platform::Size{30, 30}));
        // The button is centred on the top right corner of the thumbnail, so it moves with the
        // picture's shape. For the square one that is (144 + 40, 260 - 40) = (184, 220).
        EXPECT_EQ(panel->clearImageButton()->center(), (Point{thumbnail->frame().maxX(), thumbnail->frame().minY()}));
        EXPECT_TRUE(panel->contentImage());
    }
    auto bare = MBSendView::create(FakeMicroblogService::AppKey, FakeMicroblogService::AppSecret, "x", nullptr, 0);
    // Without a picture these views are not created at all, so code using them has to check for
    // null.
    EXPECT_FALSE(bare->contentImageView());
    EXPECT_FALSE(bare->clearImageButton());
    EXPECT_FALSE(bare->contentImage());
}

TEST_F(MBSendViewTest, TypingAndClearingRecountTheUnits)
{
    // 139 characters are 278 halves. Typing "ab" makes 280, exactly 140 units; "c" makes 281,
    // which rounds up to 141 and shows -1. One backspace brings it back to 0.
    auto panel = open(repeat("读", 139));
    EXPECT_EQ(counter(), "1");
    // The field gets the focus only by being touched, and typed text needs a focused field.
    tapOn(*panel->contentTextView());
    EXPECT_TRUE(panel->contentTextView()->isEditing());
    input_->typeText("ab");
    EXPECT_EQ(counter(), "0");
    input_->typeText("c");
    EXPECT_EQ(counter(), "-1");
    EXPECT_FALSE(panel->sendButton()->isEnabled());
    input_->press(platform::Key::Backspace);
    EXPECT_EQ(counter(), "0");
    EXPECT_TRUE(panel->sendButton()->isEnabled());

    tapOn(*panel->clearTextButton());
    EXPECT_EQ(panel->contentTextView()->text(), "");
    EXPECT_EQ(counter(), "140");
}

TEST_F(MBSendViewTest, TheKeyboardLiftsThePanelInPortrait)
{
    auto panel = open("x");
    Rect resting = panel->panelView()->frame();
    tapOn(*panel->contentTextView());
    ASSERT_TRUE(platform::Keyboard::isShown(*window_));
    EXPECT_TRUE(panel->isKeyboardShowing());
    advance(0.15);
    // Between the resting 63 and the final 12, which shows that the card glides and does not jump.
    EXPECT_GT(panel->panelView()->presentationFrame().y(), 12);  // on its way up
    EXPECT_LT(panel->panelView()->presentationFrame().y(), 63);
    advance(0.2);
    // The card rises by 51 and grows by 102, twice as much, so its centre stays where it was: 63 +
    // 167.5 and 12 + 218.5 are both 230.5.
    EXPECT_EQ(panel->panelView()->frame(), Rect(16, 12, 288, 335 + 102));
    // The text field and the counter stay clear of the keyboard.
    Rect keyboard = platform::Keyboard::of(*window_)->shownFrame();
    // The frames of the field and the counter are relative to the card, so both are converted out
    // of it before they can be compared with the keyboard's frame.
    Rect field = panel->contentTextView()->convertRectToView(panel->contentTextView()->bounds(), nullptr);
    Rect count = panel->wordCountLabel()->convertRectToView(panel->wordCountLabel()->bounds(), nullptr);
    EXPECT_LE(field.maxY(), keyboard.minY());
    EXPECT_LE(count.maxY(), keyboard.minY());
    render();
    keepPng("compose-panel-keyboard");

    // A second notice while it is up changes nothing.
    platform::NotificationCenter::defaultCenter().post(platform::KeyboardWillShowNotification);
    advance(0.4);
    EXPECT_EQ(panel->panelView()->frame().y(), 12);

    panel->contentTextView()->resignFirstResponder();
    // The flag drops with the notice itself; the frame needs the animation time that follows.
    EXPECT_FALSE(panel->isKeyboardShowing());
    advance(0.4);
    EXPECT_EQ(panel->panelView()->frame(), resting);
}

TEST_F(MBSendViewTest, OnATabletTheKeyboardMovesNothing)
{
    // Has to be set before the panel is opened and the keyboard comes up, so that the panel sees a
    // tablet all along.
    platform::Settings::shared().set("device_idiom", "pad");
    auto panel = open("x");
    tapOn(*panel->contentTextView());
    advance(0.4);
    // The flag follows the keyboard here too, even though the card keeps its place at 63.
    EXPECT_TRUE(panel->isKeyboardShowing());
    EXPECT_EQ(panel->panelView()->frame().y(), 63);
    panel->contentTextView()->resignFirstResponder();
    EXPECT_FALSE(panel->isKeyboardShowing());
}

TEST_F(MBSendViewTest, LandscapeHasItsOwnLayoutAndKeyboardFrames)
{
    using L = MBSendView::Layout;
    // The layout can be computed without a panel, from the orientation, whether the keyboard is
    // up, and the available size. The panel further down is checked against these same values.
    L flat = MBSendView::layoutFor(Orientation::LandscapeHomeRight, false, 320, 460);
    EXPECT_EQ(flat.panel, Rect(16, 10, 308, 280));
    EXPECT_EQ(flat.backgroundName, "bg_land.png");
    EXPECT_EQ(flat.background, Rect(0, 0, 448, 280));
    EXPECT_EQ(flat.textField, Rect(13, 50, 402, 110));
    EXPECT_EQ(flat.thumbnailCentre, (Point{224, 215}));
    EXPECT_EQ(flat.counter, Rect(314, 160, 30, 30));
    EXPECT_EQ(flat.clearText, Rect(344, 161, 30, 30));
    EXPECT_EQ(flat.send, Rect(385, 13, 48, 30));
    EXPECT_EQ(flat.titleCentre, (Point{224, 27}));
    L up = MBSendView::layoutFor(Orientation::LandscapeHomeLeft, true, 320, 460);
    EXPECT_EQ(up.panel, flat.panel);
    // With the keyboard up, the text field gives away 50 points of height and gains 20 of width.
    // The thumbnail, the counter and the clear button move up by 60, for example 215 to 155, while
    // the card itself keeps its frame.
    EXPECT_EQ(up.textField, Rect(13, 50, 422, 60));
    EXPECT_EQ(up.thumbnailCentre, (Point{224, 155}));
    EXPECT_EQ(up.counter, Rect(314, 100, 30, 30));
    EXPECT_EQ(up.clearText, Rect(344, 101, 30, 30));
    L upsideDown = MBSendView::layoutFor(Orientation::PortraitUpsideDown, false, 320, 460);
    // Upside down shares the frame and background of the upright portrait layout.
    EXPECT_EQ(upsideDown.panel, Rect(16, 63, 288, 335));
    EXPECT_EQ(upsideDown.backgroundName, "bg.png");

    // Turning the device relays the panel out for the status bar's orientation.
    auto panel = open("x", solidPicture(40, 40, 0xffffff));
    // The panel is already laid out for portrait, so there is nothing to turn; an unknown
    // orientation gives no layout to turn to.
    EXPECT_FALSE(panel->shouldRotateToOrientation(Orientation::Portrait));
    EXPECT_FALSE(panel->shouldRotateToOrientation(Orientation::Unknown));
    // Set before the device turns, because the turn is what starts the new layout and that layout
    // reads the status bar.
    platform::Application::shared().setStatusBarOrientation(Orientation::LandscapeHomeRight);
    platform::Device::setOrientation(Orientation::LandscapeHomeRight);
    advance(0.4);
    // The device reports portrait again while the status bar stays in landscape, and the checks
    // below still find the landscape layout.
    platform::Device::setOrientation(Orientation::Portrait);
    EXPECT_EQ(panel->previousOrientation(), Orientation::LandscapeHomeRight);
    EXPECT_EQ(panel->contentTextView()->frame(), flat.textField);
    EXPECT_EQ(panel->contentImageView()->center(), flat.thumbnailCentre);
    // The 40 x 40 picture is shown at 80 x 80, so its top right corner lies 40 to the right of and
    // 40 above the centre.
    EXPECT_EQ(panel->clearImageButton()->center(), (Point{224 + 40, 215 - 40}));
    // The b entry of a rotation is the sine of its angle, which is 1 at 90 degrees.
    EXPECT_NEAR(panel->transform().b, 1, 1e-9);  // a quarter turn
    // The same middle as in portrait: 320 / 2 = 160 and 20 + 460 / 2 = 250. Only the rotation
    // differs.
    EXPECT_EQ(panel->center(), (Point{160, 250}));

    tapOn(*panel->contentTextView());
    advance(0.4);
    EXPECT_EQ(panel->contentTextView()->frame(), up.textField);
    EXPECT_EQ(panel->wordCountLabel()->frame(), up.counter);
    EXPECT_EQ(panel->clearImageButton()->center(), (Point{224 + 40, 155 - 40}));
    panel->contentTextView()->resignFirstResponder();
    advance(0.4);
    EXPECT_EQ(panel->contentTextView()->frame(), flat.textField);
    EXPECT_EQ(panel->clearTextButton()->frame(), flat.clearText);
}

TEST_F(MBSendViewTest, ClosingPostsNothing)
{
    // Signed in on purpose: a post would be possible, so its absence can only come from closing.
    signIn();
    auto panel = open("不发了");
    tapOn(*panel->closeButton());
    EXPECT_EQ(recorder_->events.back(), "willDisappear");
    advance(0.1);
    // The tap already used up 0.05 seconds, so this is 0.15 into the fade, about halfway. The wide
    // tolerance allows for the exact moment the fade began.
    EXPECT_NEAR(panel->presentationAlpha(), 0.5, 0.1);
    advance(0.2);
    EXPECT_FALSE(panel->superview());
    EXPECT_EQ(recorder_->events,
        (std::vector<std::string>{"willAppear", "didAppear", "willDisappear", "didDisappear"}));
    // Hiding again tells nothing more.
    panel->hide(true);
    advance(0.4);
    EXPECT_EQ(recorder_->events.size(), 4u);
    // Gives a mistaken request time to reach the service before its absence is checked.
    runUntil([] { return false; }, 0.2);
    EXPECT_EQ(service().record().count("/2/statuses/update.json"), 0u);
    EXPECT_FALSE(panel->isSending());
}

TEST_F(MBSendViewTest, AnEmptyTextIsRefusedAndThePanelStays)
{
    signIn();
    auto panel = open("");
    // The button is enabled for an empty text, so the tap does go through and the refusal comes
    // from the send action.
    tapOn(*panel->sendButton());
    auto alerts = platform::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "微博");
    EXPECT_EQ(alerts[0]->message(), "请输入微博内容");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "确定");
    advance(0.3);
    render();
    keepPng("compose-panel-empty");
    EXPECT_TRUE(input_->tapAlertButton(0));
    advance(0.5);
    // Still in the window after more time than a closing fade takes, so dismissing the alert did
    // not close the panel.
    EXPECT_EQ(panel->superview(), window_.get());
    EXPECT_FALSE(panel->isSending());
    EXPECT_EQ(service().record().count("/2/statuses/update.json"), 0u);
}

TEST_F(MBSendViewTest, SendingClosesAtOnceAndTheAnswerComesLater)
{
    signIn();
    service().faults().setDelay(0.5);
    service().faults().set(Fault::Slow, "/2/statuses/");
    // Observes the panel's lifetime without extending it; panel_ is the only strong pointer the
    // test keeps.
    std::weak_ptr<MBSendView> weak = open("  ", solidPicture(64, 48, 0x20a040));
    // Brings the keyboard up first, so that the check after sending shows it being put away.
    tapOn(*panel_->contentTextView());
    tapOn(*panel_->sendButton());
    // A text of spaces only is posted; the panel goes before the answer.
    EXPECT_FALSE(platform::Keyboard::isShown(*window_));
    EXPECT_TRUE(panel_->isSending());
    advance(0.4);
    EXPECT_FALSE(panel_->superview());
    EXPECT_FALSE(recorder_->told("finished"));
    // Nobody else holds it now; it waits for its answer all the same.
    panel_.reset();
    ASSERT_FALSE(weak.expired());
    ASSERT_TRUE(runUntil([&] { return recorder_->told("finished"); }));
    EXPECT_EQ(recorder_->type, 0);
    // The panel must hold itself only until the answer has been passed on. If it stayed alive
    // here, every sent post would leave a panel behind.
    EXPECT_TRUE(weak.expired());

    EXPECT_EQ(service().record().count("/2/statuses/upload.json"), 1u);
    auto statuses = service().server().statuses();
    ASSERT_EQ(statuses.size(), 1u);
    // Spaces are not trimmed, so this text does not count as empty and is posted unchanged.
    EXPECT_EQ(statuses[0].text, "  ");
    ASSERT_TRUE(statuses[0].picture);
    auto posted = platform::Image::fromData(*statuses[0].picture);
    ASSERT_TRUE(posted);
    // The picture is posted at its own size of 64 x 48, not at that of the thumbnail, which is
    // enlarged to a height of 80.
    EXPECT_EQ(posted->size(), (platform::Size{64, 48}));
}

TEST_F(MBSendViewTest, ARemovedPictureIsNotPosted)
{
    signIn();
    auto panel = open("只有文字", solidPicture(64, 48, 0x20a040));
    tapOn(*panel->clearImageButton());
    // The thumbnail and its button are hidden, not destroyed, so their pointers remain usable
    // after the picture has been given up.
    EXPECT_TRUE(panel->contentImageView()->isHidden());
    EXPECT_TRUE(panel->clearImageButton()->isHidden());
    EXPECT_FALSE(panel->contentImage());
    tapOn(*panel->sendButton());
    ASSERT_TRUE(runUntil([&] { return recorder_->told("finished"); }));
    // With the picture gone the post takes the plain text address in place of the upload one.
    EXPECT_EQ(service().record().count("/2/statuses/upload.json"), 0u);
    auto sent = service().record().last("/2/statuses/update.json");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->formValue("status"), "只有文字");
}

TEST_F(MBSendViewTest, ThePostsOutcomeIsPassedOn)
{
    struct Case {
        const char* name;
        // A function and not a value, because the sign-in and the fault have to be set up after
        // the loop has wiped what the previous case left behind.
        std::function<void()> arrange;
        std::string told;
        bool requested;
    } cases[] = {
        {"taken", [this] { signIn(); }, "finished", true},
        {"a service error", [this] {
             signIn();
             service().faults().set(Fault::ServiceError, "/2/statuses/");
         }, "failed", true},
        {"a dropped connection", [this] {
             signIn();
             service().faults().set(Fault::Drop, "/2/statuses/");
         }, "failed", true},
        {"no sign-in", [] {}, "notAuthorized", false},
        {"an expired sign-in", [this] { signIn(-5); }, "expired", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A sign-in kept from an earlier case would turn "no sign-in" into a successful post.
        for (const char* key : {MBEngine::UserIDKey, MBEngine::AccessTokenKey, MBEngine::ExpireTimeKey})
            platform::CredentialStore::shared().removeItem(key);
        service().faults().reset();
        service().record().clear();
        recorder_->events.clear();
        c.arrange();
        auto panel = open("结果");
        tapOn(*panel->sendButton());
        // Waits on the panel's own state, which also works for the cases that are turned down
        // without a request and so never get an answer.
        ASSERT_TRUE(runUntil([&] { return !panel->isSending(); }));
        EXPECT_TRUE(recorder_->told(c.told));
        // A missing or expired sign-in is noticed before anything is sent, so the service must
        // have seen no request at all.
        EXPECT_EQ(service().record().count("/2/statuses/update.json"), c.requested ? 1u : 0u);
        if (c.told == "failed") {
            ASSERT_TRUE(recorder_->error);
            EXPECT_EQ(recorder_->type, 0);
        }
        if (c.told == "expired") {
            // An expired sign-in is also removed from the store, so the next attempt starts as not
            // signed in.
            EXPECT_FALSE(platform::CredentialStore::shared().item(MBEngine::AccessTokenKey));
        }
        advance(0.5);
        // The panel closes whatever the outcome, even when the post failed; only the delegate
        // learns of it.
        EXPECT_FALSE(panel->superview());
    }
}

TEST_F(MBSendViewTest, AnotherServiceHasNoEngineAndItsSendOnlyCloses)
{
    signIn();
    // Any sign-in is of no use to type 1: the panel is built without an engine and without a
    // title, and sending has nothing to hand the text to.
    auto panel = open("别处", nullptr, 1);
    EXPECT_FALSE(panel->engine());
    EXPECT_EQ(panel->titleLabel()->text(), "");
    tapOn(*panel->sendButton());
    advance(0.4);
    EXPECT_FALSE(panel->superview());
    EXPECT_FALSE(panel->isSending());
    EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
    // The panel closes just as after a real post, so only waiting and then looking at the
    // service's record shows that nothing was sent.
    runUntil([] { return false; }, 0.2);
    EXPECT_EQ(service().record().count("/2/statuses/update.json"), 0u);
}

}  // namespace
