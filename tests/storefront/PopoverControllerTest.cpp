/*
 * Shows popovers over a 320 x 480 parent and checks where the bubble lands, how it is drawn, which
 * touches it takes, whom it tells and when it goes away. The fixture's present() sets a popover
 * up, shows it and hands back a weak pointer, which tests lock to work with it. Arrow directions
 * are the bits 1 up, 2 down, 4 left and 8 right, and the bubble lies opposite: an up arrow means a
 * bubble below its anchor. The bubble's own geometry and colours are tested on a PopoverView
 * without a window.
 */
#include "platform/core/Device.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "storefront/PopoverController.h"
#include "storefront/PopoverTouchView.h"
#include "storefront/PopoverView.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::View;
using testsupport::blue;
using testsupport::green;
using testsupport::red;

// The recorded pointers are compared, never read through, so they may outlast the popovers they
// name.
class RecordingDelegate : public PopoverControllerDelegate {
public:
    void popoverControllerDidDismissPopover(PopoverController& popover) override { dismissed.push_back(&popover); }
    void presentedNewPopoverController(PopoverController& presented, PopoverController& visible) override
    {
        newOnes.emplace_back(&presented, &visible);
    }
    std::vector<PopoverController*> dismissed;
    // Each pair is the popover just presented, then the one whose delegate is being told.
    std::vector<std::pair<PopoverController*, PopoverController*>> newOnes;
};

// A popover over a 320 x 480 parent view, the window's first subview, as
// the navigation controller's view is in the app.
class PopoverControllerTest : public testsupport::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        parent_ = View::create<View>({0, 0, 320, 480});
        window_->addSubview(parent_);
    }

    void TearDown() override
    {
        // A shown popover keeps itself alive, so one left open by a test is closed here, before
        // its parent and the window go.
        for (auto& popover : PopoverController::presentedPopovers())
            popover->dismissPopover();
        parent_.reset();
        UiTest::TearDown();
    }

    std::shared_ptr<View> anchorAt(const Rect& frame)
    {
        auto anchor = View::create<View>(frame);
        parent_->addSubview(anchor);
        return anchor;
    }

    // A popover of `size` with `directions` pointing at `anchor`; nobody else keeps it.
    std::weak_ptr<PopoverController> present(const std::shared_ptr<View>& anchor, Size size, int directions,
        std::shared_ptr<platform::ViewController> content = nullptr)
    {
        if (!content)
            content = platform::ViewController::create();
        auto popover = PopoverController::withViewController(content);
        popover->setContentSize(size);
        popover->setTint(PopoverTintGreen);
        popover->setArrowDirection(directions);
        // Presenting places the bubble, so its size and allowed directions are set before this
        // call.
        popover->presentPopoverFromView(anchor);
        // The local strong reference ends with the function; the weak one stays valid through the
        // popover's hold on itself while shown.
        return popover;
    }

    std::shared_ptr<View> parent_;
};

struct PlacementCase {
    const char* name;
    Rect anchor;
    Size size;
    // Sum of the arrow bits allowed, 15 for all four; the next field is the single one chosen.
    int directions;
    int arrow;
    Rect bubble;
};

// GoogleTest finds this overload by argument type and prints the case's name in failures instead
// of its bytes.
void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class PopoverPlacementTest : public PopoverControllerTest, public testing::WithParamInterface<PlacementCase> {};

TEST_P(PopoverPlacementTest, PlacesTheBubbleAndChoosesTheArrow)
{
    const PlacementCase& c = GetParam();
    auto popover = present(anchorAt(c.anchor), c.size, c.directions).lock();
    ASSERT_TRUE(popover);
    ASSERT_TRUE(popover->isPresented());
    EXPECT_EQ(popover->popoverView()->arrowDirection(), c.arrow);
    EXPECT_EQ(popover->popoverView()->frame(), c.bubble);
    EXPECT_GE(popover->popoverView()->frame().width(), 0);
    EXPECT_GE(popover->popoverView()->frame().height(), 0);
    // The controller's view covers the parent; the touch catcher covers it.
    EXPECT_EQ(popover->view()->frame(), Rect(0, 0, 320, 480));
    EXPECT_EQ(popover->touchView()->frame(), Rect(0, 0, 320, 480));
    // The arrow aims at the anchor's centre.
    EXPECT_EQ(popover->origin(), c.anchor.center());
}

// Among the allowed sides the one with the most room wins, and above wins a tie with below. The
// bubble is centred on the anchor and pushed back inside the parent: 160 - 69 = 91 needs no push,
// while 223 moves to 320 - 138 = 182. Overhang at the top or bottom is cut from the height, as 112
// - 142 = -30 leaves 112, but a sideways overhang moves the bubble to 0 with its width kept. A
// bubble wider than the parent is cut to the parent's width.
INSTANTIATE_TEST_SUITE_P(Table, PopoverPlacementTest,
    testing::Values(
        // 416 below against 270 on the left: below, arrow up; x 223 before clamping.
        PlacementCase{"MoreMenuUnderItsButton", {270, 20, 44, 44}, {138, 142}, 15, 1, {182, 64, 138, 142}},
        PlacementCase{"EqualRoomAboveAndBelowGoesAbove", {138, 218, 44, 44}, {138, 142}, 15, 2, {91, 76, 138, 142}},
        PlacementCase{"DownOnlyGoesAboveDespiteRoomBelow", {270, 20, 44, 44}, {138, 142}, 2, 2, {182, 0, 138, 20}},
        PlacementCase{"AboveTheTopLosesTheOverhang", {100, 112, 44, 44}, {138, 142}, 2, 2, {53, 0, 138, 112}},
        PlacementCase{"UpOnlyGoesBelowDespiteRoomAbove", {100, 400, 44, 44}, {138, 142}, 1, 1, {53, 444, 138, 36}},
        PlacementCase{"MoreRoomSidewaysGoesSideways", {10, 10, 44, 460}, {138, 142}, 15, 4, {54, 169, 138, 142}},
        PlacementCase{"LeftOnlyGoesRightDespiteEqualRoom", {150, 200, 20, 20}, {100, 142}, 4, 4, {170, 139, 100, 142}},
        PlacementCase{"RightOnlyGoesLeftAndStopsAtTheEdge", {20, 200, 20, 20}, {100, 142}, 8, 8, {0, 139, 100, 142}},
        PlacementCase{"WiderThanTheParentStartsAtZero", {270, 20, 44, 44}, {400, 142}, 15, 1, {0, 64, 320, 142}},
        PlacementCase{"AnAnchorAboveTheParentGivesNoNegativeHeight", {100, -250, 44, 44}, {138, 142}, 2, 2,
            {53, 0, 138, 0}},
        PlacementCase{"AnAnchorBelowTheParentGivesNoNegativeHeight", {100, 500, 44, 44}, {138, 142}, 1, 1,
            {53, 544, 138, 0}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST_F(PopoverControllerTest, TheContentLiesInTheBodyClearOfTheArrow)
{
    auto content = platform::ViewController::create();
    auto popover = present(anchorAt({270, 20, 44, 44}), {138, 142}, 15, content).lock();
    ASSERT_TRUE(popover);
    // The bubble is 138 x 142: 10 + 118 + 10 across, and 20 + 112 + 10 down, where the top 20
    // leaves room for the arrow.
    EXPECT_EQ(content->view()->frame(), Rect(10, 20, 118, 112));
    EXPECT_EQ(content->view()->superview(), popover->popoverView().get());

    struct Case {
        int arrow;
        Rect frame;
    };
    auto& bubble = *popover->popoverView();
    // With a down arrow 142 - 40 - 72 = 30 points stay free below the content, and with a right
    // arrow 138 - 10 - 98 = 30 stay free to its right, on the arrow's side.
    for (auto c : {Case{1, {10, 20, 118, 112}}, Case{2, {10, 40, 118, 72}}, Case{4, {20, 40, 98, 92}},
             Case{8, {10, 40, 98, 92}}}) {
        bubble.setArrowDirection(c.arrow);
        bubble.setupViews();
        EXPECT_EQ(content->view()->frame(), c.frame) << c.arrow;
    }
}

TEST_F(PopoverControllerTest, TheArrowAimsAtTheWindowPointWhereverTheParentLies)
{
    // The parent starts under a 20-point band: the target is converted from the window.
    parent_->setFrame({0, 20, 320, 460});
    auto popover = present(anchorAt({270, 0, 44, 44}), {138, 142}, 15).lock();
    ASSERT_TRUE(popover);
    // The frame is in the parent's coordinates, so the bubble starts at the anchor's bottom edge,
    // 44, which is 64 in the window.
    EXPECT_EQ(popover->popoverView()->frame(), Rect(182, 44, 138, 142));
    // The target is the anchor's centre in the window, (292, 22 + 20). Seen from the bubble's
    // corner at (182, 64) that is (110, -22), above its top edge.
    EXPECT_EQ(popover->origin(), (Point{292, 42}));
    EXPECT_EQ(popover->popoverView()->relativeOrigin(), (Point{110, -22}));
}

TEST(PopoverViewTest, TheArrowBaseStaysOnTheStraightPartOfItsSide)
{
    auto bubble = View::create<PopoverView>({0, 0, 138, 142});
    struct Case {
        double target;
        double length;
        double border;
        // Where the arrow's 20-point base begins along the side. It is centred on the target where
        // it can be, 69 - 10 = 59; a target at 136 would begin at 126 and is held at 138 - 2 - 30
        // = 106.
        double start;
    };
    // Near the left end: 10 + b. Near the right end: length - b - 10 - 20, clear of the corner.
    for (auto c : {Case{5, 138, 2, 12}, Case{0, 138, 1, 11}, Case{69, 138, 2, 59}, Case{136, 138, 2, 106},
             Case{200, 138, 1, 107}, Case{71, 142, 2, 61}, Case{142, 142, 2, 110}})
        EXPECT_EQ(bubble->arrowBaseStart(c.target, c.length, c.border), c.start)
            << c.target << " on " << c.length << " with border " << c.border;
}

TEST(PopoverViewTest, TheOutlineReachesTheArrowsTipOnItsSide)
{
    auto bubble = View::create<PopoverView>({0, 0, 138, 142});
    // The target is the middle of the bubble, so no arrow is pushed off centre by a corner.
    bubble->setRelativeOrigin({69, 71});
    struct Case {
        int arrow;
        // With a border of 2 the outline is inset to 134 x 138; a side arrow adds the 2 points on
        // its own side.
        Rect bounds;
    };
    // Up and down tips stop at the border; side tips reach the bubble's edge.
    for (auto c : {Case{1, {2, 2, 134, 138}}, Case{2, {2, 2, 134, 138}}, Case{4, {0, 2, 136, 138}},
             Case{8, {2, 2, 136, 138}}}) {
        auto bounds = bubble->createContentPathWithBorderWidth(2, c.arrow).bounds();
        EXPECT_NEAR(bounds.minX(), c.bounds.minX(), 1e-9) << c.arrow;
        EXPECT_NEAR(bounds.minY(), c.bounds.minY(), 1e-9) << c.arrow;
        EXPECT_NEAR(bounds.maxX(), c.bounds.maxX(), 1e-9) << c.arrow;
        EXPECT_NEAR(bounds.maxY(), c.bounds.maxY(), 1e-9) << c.arrow;
    }
    // The up arrow's tip is at the target, the body's top edge 10 points lower.
    auto up = bubble->createContentPathWithBorderWidth(2, 1);
    // The arrow runs from y = 2 to 12 and its base spans x 59 to 79. At y = 6 the point x = 40 is
    // therefore beside the arrow, and at y = 14 it is inside the body.
    EXPECT_TRUE(up.contains({69, 6}));
    EXPECT_FALSE(up.contains({40, 6}));
    EXPECT_TRUE(up.contains({40, 14}));
}

TEST(PopoverViewTest, TintsGiveTheirGradientsAndFills)
{
    auto bubble = View::create<PopoverView>({0, 0, 138, 142});
    EXPECT_EQ(bubble->tint(), 1);
    auto colour = [](const platform::Color& c) { return std::vector<double>{c.red, c.green, c.blue, c.alpha}; };
    struct Case {
        int tint;
        int arrow;
        std::vector<double> from, to;
        std::optional<std::vector<double>> fill;
    };
    using V = std::vector<double>;
    // The gradient depends on tint and arrow, the up arrow having its own colours, while the fill
    // depends on the tint alone. Tint 3 is none of 1, 2, 4 and 8: it gives a clear gradient and no
    // fill.
    const std::vector<Case> cases = {
        {1, 1, V{0.6, 0.6, 0.6, 1}, V{0.1, 0.1, 0.1, 1}, V{0.1, 0.1, 0.1, 1}},
        {1, 2, V{0.4, 0.4, 0.4, 1}, V{0.1, 0.1, 0.1, 1}, V{0.1, 0.1, 0.1, 1}},
        {2, 1, V{0.8, 0.8, 0.8, 1}, V{0.3, 0.3, 0.3, 1}, V{0.3, 0.3, 0.3, 1}},
        {2, 8, V{0.6, 0.6, 0.6, 1}, V{0.1, 0.1, 0.1, 1}, V{0.3, 0.3, 0.3, 1}},
        {4, 1, V{186 / 255.0, 210 / 255.0, 29 / 255.0, 1}, V{0.73, 0.82, 0.11, 1}, V{0.73, 0.82, 0.11, 1}},
        {4, 4, V{0.45, 0.82, 0.27, 1}, V{0.18, 0.30, 0.03, 1}, V{0.73, 0.82, 0.11, 1}},
        {8, 1, V{0.72, 0.35, 0.32, 1}, V{0.36, 0, 0.09, 1}, V{0.36, 0, 0.09, 1}},
        {8, 2, V{0.82, 0.45, 0.42, 1}, V{0.36, 0, 0.09, 1}, V{0.36, 0, 0.09, 1}},
        {3, 1, V{0, 0, 0, 0}, V{0, 0, 0, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        bubble->setTint(c.tint);
        bubble->setArrowDirection(c.arrow);
        auto gradient = bubble->createGradient();
        ASSERT_EQ(gradient.stops.size(), 2u);
        EXPECT_EQ(colour(gradient.stops.front().second), c.from) << c.tint << "/" << c.arrow;
        EXPECT_EQ(colour(gradient.stops.back().second), c.to) << c.tint << "/" << c.arrow;
        auto fill = bubble->fillColor();
        // Asserted so that reading c.fill below is valid: both hold a colour or neither does.
        ASSERT_EQ(fill.has_value(), c.fill.has_value()) << c.tint;
        if (fill) {
            EXPECT_EQ(colour(*fill), *c.fill) << c.tint;
        }
    }
}

TEST_F(PopoverControllerTest, TheGreenBubbleIsDrawnWithItsFillOutlinesAndShadow)
{
    auto content = platform::ViewController::create();
    content->view()->setBackgroundColor(platform::Color::whiteColor());
    auto popover = present(anchorAt({270, 20, 44, 44}), {138, 142}, 15, content).lock();
    advance(0.3);
    render();
    keepPng("popover-green");
    // The flat fill below the gradient, beside the content (bubble at 182, 64).
    uint32_t fill = pixel(182 + 5, 64 + 100);
    // Five points in from the bubble's left edge lies beside the content, which starts at 10. The
    // expected values are the fill scaled to bytes: 0.73, 0.82 and 0.11 times 255 give about 186,
    // 209 and 28.
    EXPECT_NEAR(red(fill), 186, 3);
    EXPECT_NEAR(green(fill), 209, 3);
    EXPECT_NEAR(blue(fill), 28, 3);
    // The arrow's tip area, just under its point, is tinted; beside the arrow is the parent.
    uint32_t tip = pixel(292, 64 + 7);
    // The gradient colours this spot, so channels are compared with each other instead of with
    // exact values.
    EXPECT_GT(green(tip), red(tip));
    EXPECT_GT(green(tip), blue(tip) + 60);
    // Three points below the bubble's top and 20 from its left, well away from the arrow at 110.
    // Masking drops the top byte and leaves the colour.
    uint32_t outside = pixel(182 + 20, 64 + 3);
    EXPECT_EQ(outside & 0xffffff, 0xffffffu);
    // The content shows white, framed in grey.
    EXPECT_EQ(pixel(182 + 60, 64 + 70) & 0xffffff, 0xffffffu);
    uint32_t frame = pixel(182 + 9.5, 64 + 70);
    EXPECT_LT(red(frame), 200);
    // The shadow falls to the lower left.
    uint32_t shadow = pixel(182 + 60, 64 + 145);
    // The bubble ends at 142, so a point at 145 sees the shadow alone, which need only be darker
    // than white.
    EXPECT_LT(red(shadow), 250);
}

TEST_F(PopoverControllerTest, AnOutsideTouchClosesItOnceAndNothingBeneathSeesIt)
{
    int pressed = 0;
    auto button = platform::Button::withType(platform::Button::Type::RoundedRect, {10, 400, 120, 44});
    button->setTitle("按钮", platform::ControlStateNormal);
    button->addAction([&](platform::Control&) { ++pressed; }, platform::ControlEventTouchUpInside);
    parent_->addSubview(button);

    auto delegate = std::make_shared<RecordingDelegate>();
    std::weak_ptr<PopoverController> weak;
    {
        auto content = platform::ViewController::create();
        auto popover = PopoverController::withViewController(content);
        popover->setContentSize({138, 142});
        popover->setDelegate(delegate);
        popover->presentPopoverFromView(anchorAt({270, 20, 44, 44}));
        weak = popover;
    }
    // It keeps itself while shown.
    ASSERT_FALSE(weak.expired());
    advance(0.3);
    EXPECT_EQ(weak.lock()->view()->alpha(), 1);

    input_->tap({70, 422});
    EXPECT_EQ(pressed, 0);
    ASSERT_FALSE(weak.expired());
    // The touch starts the fade and is used up; the popover stays alive until the fade is over.
    EXPECT_TRUE(weak.lock()->isDismissing());
    advance(0.1);
    // Read from the animation in progress: part of the way into the fade the view is neither clear
    // nor opaque.
    EXPECT_GT(weak.lock()->view()->presentationAlpha(), 0);
    EXPECT_LT(weak.lock()->view()->presentationAlpha(), 1);
    // During the fade, further touches are taken and end nothing twice.
    input_->tap({70, 422});
    input_->tap({200, 300});
    EXPECT_EQ(pressed, 0);
    // Together with the 0.1 above this carries the clock past the fade's end, where the popover
    // lets go of itself.
    advance(0.2);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(delegate->dismissed.size(), 1u);
    EXPECT_TRUE(PopoverController::presentedPopovers().empty());

    // Gone, it no longer stands in the way.
    input_->tap({70, 422});
    EXPECT_EQ(pressed, 1);
}

TEST_F(PopoverControllerTest, ATouchOnTheContentReachesIt)
{
    int pressed = 0;
    auto content = platform::ViewController::create();
    auto button = platform::Button::withType(platform::Button::Type::RoundedRect, {0, 0, 118, 40});
    button->addAction([&](platform::Control&) { ++pressed; }, platform::ControlEventTouchUpInside);
    content->view()->addSubview(button);
    auto popover = present(anchorAt({270, 20, 44, 44}), {138, 142}, 15, content).lock();
    advance(0.3);
    // The content lies at (10, 20) in the bubble at (182, 64).
    input_->tap({182 + 10 + 50, 64 + 20 + 20});
    // The tap lands at (50, 20) inside the 118 x 40 button. The button is pressed and the popover
    // stays open, so the touch catcher does not take touches on the content.
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(popover->isPresented());
    EXPECT_FALSE(popover->isDismissing());
}

TEST_F(PopoverControllerTest, DismissingTwiceTellsTheDelegateOnce)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto popover = present(anchorAt({270, 20, 44, 44}), {138, 142}, 15).lock();
    popover->setDelegate(delegate);
    popover->dismissPopoverAnimated(true);
    popover->dismissPopoverAnimated(true);
    EXPECT_TRUE(popover->isPresented());
    // At once, during the fade: the fade's end then changes nothing.
    popover->dismissPopViewController();
    popover->dismissPopover();
    EXPECT_FALSE(popover->isPresented());
    EXPECT_FALSE(popover->view()->superview());
    // The parent is let go, but fromView() is kept, which is what allows the second showing below.
    EXPECT_FALSE(popover->parentView());
    advance(0.5);
    popover->dismissPopoverAnimated(false);
    EXPECT_EQ(delegate->dismissed, std::vector<PopoverController*>{popover.get()});

    // Shown again, it closes again.
    popover->presentPopoverFromView(popover->fromView());
    EXPECT_TRUE(popover->isPresented());
    popover->dismissPopoverAnimated(false);
    // The delegate is told once per showing; presenting again starts the count afresh.
    EXPECT_EQ(delegate->dismissed.size(), 2u);
}

TEST_F(PopoverControllerTest, EachPresentationIsAnnouncedAndPassedToTheOthersDelegates)
{
    std::vector<const void*> posted;
    auto observation = platform::NotificationCenter::defaultCenter().addObserver(
        NewPopoverPresentedNotification, [&](const platform::Notification& n) { posted.push_back(n.object); });
    auto delegate = std::make_shared<RecordingDelegate>();
    auto first = PopoverController::withViewController(platform::ViewController::create());
    first->setDelegate(delegate);
    first->presentPopoverFromView(anchorAt({270, 20, 44, 44}));
    // Its own announcement does not reach its delegate.
    EXPECT_TRUE(delegate->newOnes.empty());
    auto second = present(anchorAt({10, 20, 44, 44}), {138, 142}, 15).lock();
    ASSERT_TRUE(second);
    EXPECT_EQ(posted, (std::vector<const void*>{first.get(), second.get()}));
    // The first popover hears of the second and tells its own delegate, naming the new one first
    // and itself second.
    ASSERT_EQ(delegate->newOnes.size(), 1u);
    EXPECT_EQ(delegate->newOnes.front().first, second.get());
    EXPECT_EQ(delegate->newOnes.front().second, first.get());
}

TEST_F(PopoverControllerTest, TurningTheDeviceLaysItOutAgain)
{
    auto popover = present(anchorAt({270, 20, 44, 44}), {138, 142}, 15).lock();
    // Presenting turns the device's orientation notifications on; the end of the test checks that
    // they go off with the popover.
    EXPECT_TRUE(platform::Device::isGeneratingDeviceOrientationNotifications());
    EXPECT_EQ(popover->deviceOrientation(), platform::Device::Orientation::Portrait);
    // The parent gets its turned size first, because the popover is laid out from it when the
    // orientation changes.
    parent_->setFrame({0, 0, 480, 320});
    platform::Device::setOrientation(platform::Device::Orientation::LandscapeHomeRight);
    EXPECT_EQ(popover->deviceOrientation(), platform::Device::Orientation::LandscapeHomeRight);
    EXPECT_EQ(popover->view()->frame(), Rect(0, 0, 480, 320));
    // Room below is 256 against 270 on the left: now to the left, arrow right.
    EXPECT_EQ(popover->popoverView()->arrowDirection(), 8);
    // x is 270 - 138 = 132. Centred on y = 42 the bubble would start at 42 - 71 = -29, so it
    // starts at 0 with 142 - 29 = 113 left.
    EXPECT_EQ(popover->popoverView()->frame(), Rect(132, 0, 138, 113));
    advance(0.3);
    // The orientation belongs to the Device class, not to this test, so it is put back for the
    // tests that follow.
    platform::Device::setOrientation(platform::Device::Orientation::Portrait);
    popover->dismissPopover();
    std::weak_ptr<PopoverController> weak = popover;
    // Once dismissed the popover has no hold on itself, so this drops the last strong reference.
    popover.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(platform::Device::isGeneratingDeviceOrientationNotifications());
}

TEST_F(PopoverControllerTest, TheBubbleKeepsTheContentsTitle)
{
    auto content = platform::ViewController::create();
    content->setTitle("菜单");
    auto popover = present(anchorAt({270, 20, 44, 44}), {138, 142}, 15, content).lock();
    EXPECT_EQ(popover->popoverView()->title(), "菜单");
    // Changed while shown, so a title copied once at presentation would fail here.
    content->setTitle("更多");
    EXPECT_EQ(popover->popoverView()->title(), "更多");
}

// No window at all: the popover ends at once, unseen and unannounced.
class PopoverWithoutWindowTest : public testsupport::PlatformTest {};

TEST_F(PopoverWithoutWindowTest, DismissesItselfAndStops)
{
    // A window left by an earlier test would spoil the case, so its absence is asserted first.
    ASSERT_TRUE(platform::Window::windows().empty());
    int posted = 0;
    auto observation = platform::NotificationCenter::defaultCenter().addObserver(
        NewPopoverPresentedNotification, [&](const platform::Notification&) { ++posted; });
    auto anchor = View::create<View>({270, 20, 44, 44});
    std::weak_ptr<PopoverController> weak;
    {
        auto popover = PopoverController::withViewController(platform::ViewController::create());
        popover->presentPopoverFromView(anchor);
        EXPECT_FALSE(popover->isPresented());
        EXPECT_FALSE(popover->view()->superview());
        EXPECT_EQ(popover->view()->alpha(), 1);
        // The popover was not presented, so it has no hold on itself and ends with this block.
        weak = popover;
    }
    EXPECT_EQ(posted, 0);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(PopoverController::presentedPopovers().empty());
}

}  // namespace
