/*
 * Drives buttons, a page control, a label, a spinner and a progress bar inside a test window and
 * checks what they show and which actions they send. A test puts its view into window_, then sends
 * synthetic touches through input_, lets time pass with advance, or paints with render and reads
 * colours back with pixel. Targets are held by shared_ptr in the test itself, so that dropping the
 * pointer shows whether a control keeps its target alive. Several expected values are worked out
 * from the frames, so changing a frame means changing the numbers below it.
 */
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"
#include "tests/support/UiTestSupport.h"

using namespace platform;

namespace {

// The size is in pixels and the scale is 2, so blank(40, 40) is 20 points wide, the figure the
// inset test adds to the title's width. The local surface reference is dropped before returning,
// so the picture must stay valid without it.
std::shared_ptr<Image> blank(int w, int h)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    auto image = Image::fromSurface(surface, 2);
    cairo_surface_destroy(surface);
    return image;
}

class ControlTest : public testsupport::UiTest {
protected:
    // The button goes into the window at once because taps are sent through the window and must
    // find it there. The default frame covers x 100 to 180 and y 100 to 140.
    std::shared_ptr<Button> button(const Rect& frame = {100, 100, 80, 40})
    {
        auto b = Button::withType(Button::Type::Custom, frame);
        window_->addSubview(b);
        return b;
    }
};

// A target that notes its calls in the order they arrive. pressedBy writes the sender's tag, which
// proves that the one-argument form is handed the control that was pressed.
struct Screen : std::enable_shared_from_this<Screen> {
    std::vector<std::string> calls;
    void pressed() { calls.push_back("pressed"); }
    void pressedBy(Control& sender) { calls.push_back("by " + std::to_string(sender.tag())); }
    void touched() { calls.push_back("down"); }
};

TEST_F(ControlTest, SamePairAddedTwiceActsOnceAndCanBeRemoved)
{
    auto b = button();
    b->setTag(4);
    auto screen = std::make_shared<Screen>();
    // Adding the same target and method again for the same event makes no second entry. The count
    // for touch-up-inside is therefore 2, pressed and pressedBy, and touched is left out because
    // it waits for another event.
    b->addTarget(screen, &Screen::pressed, ControlEventTouchUpInside);
    b->addTarget(screen, &Screen::pressed, ControlEventTouchUpInside);
    b->addTarget(screen, &Screen::pressedBy, ControlEventTouchUpInside);
    b->addTarget(screen, &Screen::touched, ControlEventTouchDown);
    EXPECT_EQ(b->actionCount(ControlEventTouchUpInside), 2u);
    input_->tap(*b);
    // Touch-down comes first although its action was added last; within one event the actions run
    // in the order they were added.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"down", "pressed", "by 4"}));

    // Removing every touch-up-inside action of the target keeps the others.
    b->removeTarget(screen.get(), ControlEventTouchUpInside);
    EXPECT_EQ(b->actionCount(ControlEventTouchUpInside), 0u);
    EXPECT_EQ(b->actionCount(ControlEventTouchDown), 1u);
    // Naming the method removes that single pair. It was the last one left, so the count over all
    // events falls to zero.
    b->removeTarget(screen.get(), &Screen::touched, ControlEventTouchDown);
    EXPECT_EQ(b->actionCount(ControlEventAllEvents), 0u);
}

TEST_F(ControlTest, ReleasingOutsideIsNotATapAndTargetsAreNotKeptAlive)
{
    auto b = button();
    auto screen = std::make_shared<Screen>();
    b->addTarget(screen, &Screen::pressed, ControlEventTouchUpInside);
    // The drag starts at the centre, (140, 120), and lets go at (300, 450), well outside the
    // frame. That must not count as touch-up-inside, and the highlight from the touch-down must be
    // gone afterwards.
    input_->drag(SyntheticInput::centreOf(*b), {300, 450}, 0.2, 4);
    EXPECT_TRUE(screen->calls.empty());
    EXPECT_FALSE(b->isHighlighted());
    std::weak_ptr<Screen> weak = screen;
    // The test holds the one strong reference, so expiry right after the reset shows that the
    // button keeps none of its own.
    screen.reset();
    EXPECT_TRUE(weak.expired());
    input_->tap(*b);  // the gone target is skipped
}

TEST_F(ControlTest, ViewRemovedDuringItsOwnActionStaysAliveUntilItReturns)
{
    // An overlay that removes itself from its own button's action; nothing
    // else holds it.
    struct Overlay : View {
        std::shared_ptr<Button> close;
        bool closed = false;
        void initWithFrame(const Rect& frame) override
        {
            View::initWithFrame(frame);
            close = Button::withType(Button::Type::Custom, {10, 10, 60, 30});
            addSubview(close);
        }
        // Once the overlay leaves its superview no owner outside the running call is left. The two
        // writes after that are valid only if the control holds its target until the action
        // returns.
        void closeAction()
        {
            removeFromSuperview();
            closed = true;  // still a live object here
            setAlpha(0.5);
        }
    };
    // The inner block ends the local shared_ptr, which leaves the window as the owner. The overlay
    // owns the button and the button names the overlay as target, so a strong target reference
    // would form a cycle and the last expiry check would fail.
    std::weak_ptr<Overlay> weak;
    {
        auto overlay = View::create<Overlay>({0, 0, 320, 480});
        overlay->close->addTarget(overlay, &Overlay::closeAction, ControlEventTouchUpInside);
        window_->addSubview(overlay);
        weak = overlay;
    }
    ASSERT_FALSE(weak.expired());
    // This is the centre of the close button, which covers x 10 to 70 and y 10 to 40.
    input_->tap({40, 25});
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(window_->subviews().empty());
}

TEST_F(ControlTest, PicturesAndTitlesFollowTheStateWithNormalAsFallback)
{
    auto b = button();
    auto normal = blank(20, 20);
    auto selected = blank(20, 20);
    b->setImage(normal);
    b->setImage(selected, ControlStateSelected);
    b->setTitle(std::string("下载"));
    b->setTitle(std::string("阅读"), ControlStateSelected);
    b->setTitleColor(Color::grayColor());
    // Only the normal and selected states are given a picture and a title. The highlighted row and
    // the disabled row must therefore fall back to the normal ones, and the colour, set for normal
    // alone, must hold in all four rows.
    struct Case {
        bool highlighted, selected, enabled;
        std::shared_ptr<Image> image;
        std::string title;
    } cases[] = {
        {false, false, true, normal, "下载"},
        {true, false, true, normal, "下载"},
        {false, true, true, selected, "阅读"},
        {false, false, false, normal, "下载"},
    };
    for (const auto& c : cases) {
        // All three flags are set for each row, so no state leaks in from the row before.
        b->setHighlighted(c.highlighted);
        b->setSelected(c.selected);
        b->setEnabled(c.enabled);
        EXPECT_EQ(b->currentImage(), c.image);
        EXPECT_EQ(b->currentTitle(), c.title);
        EXPECT_EQ(b->currentTitleColor(), Color::grayColor());
    }
}

TEST_F(ControlTest, TitleAndPictureInsetsMoveTheirParts)
{
    // The section bar of the new-issues list: a 320 x 45 bar, title insets 22, 10, 15, 130.
    auto b = button({-15, 0, 320, 45});
    b->setTitle(std::string("2013/05/20"));
    b->titleLabel()->setFont(Font::systemFont(24));
    b->setTitleEdgeInsets({22, 10, 15, 130});
    b->layoutIfNeeded();
    Rect title = b->titleLabel()->frame();
    Size text = TextLayout::measure("2013/05/20", Font::systemFont(24));
    // Insets run top, left, bottom, right. They leave 320 - 140 = 180 points across and 45 - 37 =
    // 8 down, so the title's centre is at 10 + 90 = 100 and 22 + 4 = 26. The button's own x of -15
    // plays no part, because the label's frame is relative to the button.
    EXPECT_NEAR(title.midX(), 10 + (320 - 140) / 2.0, 0.01);
    EXPECT_NEAR(title.midY(), 22 + (45 - 37) / 2.0, 0.01);
    EXPECT_NEAR(title.width(), text.width, 0.01);

    // A picture beside a title: the pair is centred, the picture first.
    auto pic = blank(40, 40);
    auto c = button({0, 0, 200, 44});
    c->setImage(pic);
    c->setTitle(std::string("OK"));
    c->setImageEdgeInsets({0, 0, 0, 10});
    c->layoutIfNeeded();
    // The 40-pixel picture is 20 points wide. Its right inset of 10 centres the pair in 190 points
    // for the picture, while the title, without insets, uses the full 200. The picture thus sits 5
    // points further left, which opens a gap of 5 before the title.
    double group = 20 + c->titleLabel()->frame().width();
    EXPECT_NEAR(c->imageView()->frame().x(), (200 - 10 - group) / 2, 0.01);
    EXPECT_NEAR(c->titleLabel()->frame().x(), (200 - group) / 2 + 20, 0.01);
}

TEST_F(ControlTest, PageControlStepsTowardsTheTappedSide)
{
    auto dots = View::create<PageControl>({60, 100, 200, 30});
    dots->setNumberOfPages(5);
    dots->setCurrentPage(2);
    window_->addSubview(dots);
    int changes = 0;
    dots->addAction([&](Control&) { ++changes; }, ControlEventValueChanged);
    // The control spans x 60 to 260, so 250 lies on its right and 70 on its left. A tap moves one
    // page and sends one change event, however far out it lands.
    input_->tap({250, 115});
    EXPECT_EQ(dots->currentPage(), 3);
    input_->tap({70, 115});
    EXPECT_EQ(dots->currentPage(), 2);
    EXPECT_EQ(changes, 2);
    // Pages count from 0 and are held in range: 9 of five pages becomes 4, and cutting the pages
    // to two pulls that 4 back to 1.
    dots->setCurrentPage(9);
    EXPECT_EQ(dots->currentPage(), 4);
    dots->setNumberOfPages(2);
    EXPECT_EQ(dots->currentPage(), 1);
}

TEST_F(ControlTest, LabelMeasuresAndFindsByText)
{
    auto label = View::create<Label>({10, 10, 100, 20});
    label->setText("暂时没有收藏杂志");
    window_->addSubview(label);
    EXPECT_EQ(views::withText(*window_, "暂时没有收藏杂志"), label.get());
    EXPECT_EQ(views::withText(*window_, "nothing"), nullptr);
    auto b = button();
    b->setTitle(std::string("确定"));
    // The search returns the button itself for its title, not the label inside it.
    EXPECT_EQ(views::withText(*window_, "确定"), b.get());
    // A zero size sets no limit here: the text is measured on one line and comes out wider than
    // the label's own 100 points. Taking 1e-6 off before rounding up keeps a height such as
    // 20.0000001 at 20 instead of 21.
    Size one = label->sizeThatFits({0, 0});
    EXPECT_GT(one.width, 100);
    EXPECT_NEAR(one.height, std::ceil(label->font().lineHeight() - 1e-6), 1);
}

TEST_F(ControlTest, SpinnerShowsWhileItTurnsAndHidesWhenStoppedIfAsked)
{
    auto spinner = ActivityIndicatorView::withStyle(ActivityIndicatorView::Style::Gray);
    window_->addSubview(spinner);
    // A new spinner is stopped and already hidden, with nothing set by the test.
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_TRUE(spinner->isHidden());

    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());
    advance(0.5);
    int turned = spinner->step();
    EXPECT_GT(turned, 0);

    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_TRUE(spinner->isHidden());
    advance(0.5);
    // Stopping freezes the step where it was; it is neither reset nor moved on by later time.
    EXPECT_EQ(spinner->step(), turned);

    // Not hiding: shown at once, and still shown once stopped.
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
    spinner->startAnimating();
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());

    // Asked to hide while turning: it hides only when it stops.
    spinner->startAnimating();
    spinner->setHidesWhenStopped(true);
    EXPECT_FALSE(spinner->isHidden());
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());

    // Off screen it does not turn, though it still counts as animating.
    spinner->startAnimating();
    spinner->removeFromSuperview();
    // The step is read again after the removal, so the comparison covers only the time spent off
    // screen.
    turned = spinner->step();
    advance(0.5);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->step(), turned);
}

TEST_F(ControlTest, ProgressIsClampedAndFillsThatPartOfTheBar)
{
    auto bar = View::create<ProgressView>({20, 200, 200, ProgressView::kDefaultHeight});
    bar->setProgressTintColor(Color::redColor());
    bar->setTrackTintColor(Color::blueColor());
    window_->addSubview(bar);
    EXPECT_EQ(bar->progress(), 0);
    // Progress is kept between 0 and 1, so 1.5 reads back as 1 and -0.2 as 0.
    bar->setProgress(1.5);
    EXPECT_EQ(bar->progress(), 1);
    bar->setProgress(-0.2);
    EXPECT_EQ(bar->progress(), 0);

    // The lower half of the bar (the upper half carries a highlight).
    auto at = [&](double x) { return pixel(20 + x, 206.5) & 0xffffff; };
    render();
    EXPECT_EQ(at(50), 0x0000ffu);
    EXPECT_EQ(at(150), 0x0000ffu);
    bar->setProgress(0.5);
    EXPECT_EQ(bar->progress(), 0.5);
    // A new value shows in the pixels only after another render. Half of 200 points fills up to x
    // = 100, so 90 is red and 110 is still blue.
    render();
    EXPECT_EQ(at(50), 0xff0000u);
    EXPECT_EQ(at(90), 0xff0000u);
    EXPECT_EQ(at(110), 0x0000ffu);
    EXPECT_EQ(at(150), 0x0000ffu);
    bar->setProgress(7);
    render();
    EXPECT_EQ(at(150), 0xff0000u);
    EXPECT_EQ(at(190), 0xff0000u);
}

}  // namespace
