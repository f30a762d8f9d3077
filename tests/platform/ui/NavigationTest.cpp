/*
 * Tests a navigation controller through what can be seen from outside: the order of appearance
 * callbacks, the frames of bar and content, who owns a screen, and where titles are drawn halfway
 * through a slide. Screens append their callbacks to one shared log, which the fixture clears
 * before it builds a controller with a single root in a test window. Tests then push, pop or tap,
 * move the clock with advance(), and compare the log or the view tree. Frames are read after a
 * layout pass where a change has to settle first.
 */
#include "platform/ui/Button.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewController.h"
#include "tests/support/UiTestSupport.h"

#include <gmock/gmock.h>

using namespace platform;
using ::testing::ElementsAre;

namespace {

// Shared log of callbacks in the order they ran, written as "name.callback". Tests clear it once
// their setup is done, so that an exact ElementsAre match covers just the step under test.
std::vector<std::string> lifecycle;

class Screen : public ViewController {
public:
    explicit Screen(std::string name)
        : name_(std::move(name))
    {
    }
    void viewDidLoad() override
    {
        lifecycle.push_back(name_ + ".viewDidLoad");
        view()->setBackgroundColor(Color::white(0.9));
    }
    void viewWillAppear(bool) override { lifecycle.push_back(name_ + ".viewWillAppear"); }
    void viewDidAppear(bool) override { lifecycle.push_back(name_ + ".viewDidAppear"); }
    void viewWillDisappear(bool) override { lifecycle.push_back(name_ + ".viewWillDisappear"); }
    void viewDidDisappear(bool) override { lifecycle.push_back(name_ + ".viewDidDisappear"); }
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// A screen with a back button of its own that pops itself.
class SelfPopping : public Screen {
public:
    using Screen::Screen;
    bool animated = true;
    void viewDidLoad() override
    {
        Screen::viewDidLoad();
        back = Button::withType(Button::Type::RoundedRect, {0, 0, 44, 44});
        back->setTitle("返回");
        // The screen owns the button and the button is given the screen as its target. The
        // self-popping test expects the screen to be destroyed after its pop, so this registration
        // must not keep it alive.
        back->addTarget(sharedAs<SelfPopping>(), &SelfPopping::backBtnAction, ControlEventTouchUpInside);
        navigationItem().setLeftBarButtonItem(BarButtonItem::withCustomView(back));
    }
    void backBtnAction()
    {
        // There is no navigation controller while the screen is off a stack, and the tap is then
        // ignored. The pop can drop the stack's hold on this screen while its own handler is still
        // running.
        if (auto nav = navigationController())
            nav->popViewControllerAnimated(animated);
    }
    std::shared_ptr<Button> back;
};

// Puts screen A, as the root of a navigation controller, into the test window, so a test body
// starts with A already loaded and shown.
class NavigationTest : public testsupport::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Cleared before A is created, since the log outlives a single test and A's own load and
        // appearance must remain in it for the first test to check.
        lifecycle.clear();
        root_ = ViewController::create<Screen>({}, "A");
        nav_ = NavigationController::withRootViewController(root_);
        window_->setRootViewController(nav_);
    }
    void TearDown() override
    {
        // The window lets go of the controller first, so the resets below can release the
        // controller and the root while the base fixture is still up.
        window_->setRootViewController(nullptr);
        nav_.reset();
        root_.reset();
        UiTest::TearDown();
    }
    std::shared_ptr<Screen> root_;
    std::shared_ptr<NavigationController> nav_;
};

TEST_F(NavigationTest, TheRootAppearsUnderTheBarWhenTheWindowShowsIt)
{
    // These entries come from SetUp alone: giving the window its root controller loads and shows A
    // without any clock movement.
    EXPECT_THAT(lifecycle, ElementsAre("A.viewDidLoad", "A.viewWillAppear", "A.viewDidAppear"));
    EXPECT_EQ(window_->subviews().front(), nav_->view());
    EXPECT_EQ(nav_->view()->frame(), (Rect{0, 0, 320, 480}));
    EXPECT_EQ(nav_->navigationBar()->frame(), (Rect{0, 20, 320, 44}));
    // Content starts under the bar: 20 + 44 = 64, which leaves 480 - 64 = 416 in height.
    EXPECT_EQ(root_->view()->convertRectToView(root_->view()->bounds(), nullptr), (Rect{0, 64, 320, 416}));
    nav_->setNavigationBarHidden(true, false);
    window_->layoutTree();
    // With the bar hidden the content moves up to 20 and grows to 480 - 20 = 460; the top 20
    // points stay free.
    EXPECT_EQ(root_->view()->frame(), (Rect{0, 20, 320, 460}));
    EXPECT_TRUE(nav_->navigationBar()->isHidden());
}

TEST_F(NavigationTest, PushAndPopCallTheScreensInThePlatformsOrder)
{
    lifecycle.clear();
    auto b = ViewController::create<Screen>({}, "B");
    nav_->pushViewController(b, true);
    // Only the "will" half is logged when an animated push starts. B loads before A is told that
    // it will disappear.
    EXPECT_THAT(lifecycle, ElementsAre("B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear"));
    EXPECT_TRUE(nav_->isInTransition());
    advance(0.15);
    // The presentation frame is where the view is drawn at this moment of the animation, so a
    // value strictly between 0 and 320 shows that B is still sliding in.
    double x = b->view()->presentationFrame().x();
    EXPECT_GT(x, 0);
    EXPECT_LT(x, 320);
    advance(0.3);
    EXPECT_THAT(lifecycle, ElementsAre("B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear",
                               "A.viewDidDisappear", "B.viewDidAppear"));
    // Once the slide is over, the covered screen's view is taken out of the tree, though A stays
    // on the stack.
    EXPECT_EQ(root_->view()->superview(), nullptr);
    EXPECT_EQ(b->navigationController(), nav_);

    lifecycle.clear();
    std::weak_ptr<Screen> gone = b;
    // Drops the test's own reference, so that the weak pointer tells whether the controller still
    // holds B.
    b.reset();
    auto popped = nav_->popViewControllerAnimated(true);
    EXPECT_THAT(lifecycle, ElementsAre("B.viewWillDisappear", "A.viewWillAppear"));
    popped.reset();
    EXPECT_FALSE(gone.expired());  // alive until its slide ends
    advance(0.5);
    EXPECT_THAT(lifecycle, ElementsAre("B.viewWillDisappear", "A.viewWillAppear", "B.viewDidDisappear",
                               "A.viewDidAppear"));
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(nav_->viewControllers().size(), 1u);
}

TEST_F(NavigationTest, APushDuringASlideFinishesTheSlideFirst)
{
    // Both screens are created before the log is cleared, yet B.viewDidLoad is expected after it:
    // creating a screen does not load its view.
    auto b = ViewController::create<Screen>({}, "B");
    auto c = ViewController::create<Screen>({}, "C");
    lifecycle.clear();
    nav_->pushViewController(b, true);
    advance(0.1);
    nav_->pushViewController(c, true);
    // The first five entries are the whole push of B, although only 0.1 seconds have passed. The
    // second push completes the running slide at once, so B has fully appeared before it is told
    // to disappear.
    EXPECT_THAT(lifecycle, ElementsAre("B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear",
                               "A.viewDidDisappear", "B.viewDidAppear", "C.viewDidLoad", "B.viewWillDisappear",
                               "C.viewWillAppear"));
    advance(0.5);
    EXPECT_EQ(nav_->topViewController(), c);
    EXPECT_EQ(c->view()->frame(), (Rect{0, 64, 320, 416}));
}

TEST_F(NavigationTest, PoppingToTheRootSkipsTheScreensBetween)
{
    auto b = ViewController::create<Screen>({}, "B");
    auto c = ViewController::create<Screen>({}, "C");
    nav_->pushViewController(b, false);
    nav_->pushViewController(c, false);
    lifecycle.clear();
    // Returns the two screens taken off, B and C. B was covered and not showing, so it gets no
    // callbacks; only C leaves and A comes back.
    auto popped = nav_->popToRootViewControllerAnimated(false);
    EXPECT_EQ(popped.size(), 2u);
    EXPECT_THAT(lifecycle,
        ElementsAre("C.viewWillDisappear", "A.viewWillAppear", "C.viewDidDisappear", "A.viewDidAppear"));
    EXPECT_EQ(b->navigationController(), nullptr);
    EXPECT_EQ(nav_->topViewController(), root_);
}

TEST_F(NavigationTest, AScreenMayPopItselfFromItsOwnButton)
{
    // Covers both ways out: without animation the screen goes during its own button's callback,
    // with animation it has to last until the slide ends.
    for (bool animated : {false, true}) {
        // The inner scope ends the only strong reference held by the test, which leaves the
        // navigation stack to keep the screen alive until the tap.
        std::weak_ptr<SelfPopping> gone;
        {
            auto screen = ViewController::create<SelfPopping>({}, "S");
            screen->animated = animated;
            gone = screen;
            nav_->pushViewController(screen, false);
        }
        window_->layoutTree();
        View* back = gone.lock()->back.get();
        EXPECT_EQ(back->convertPointToView({0, 0}, nullptr), (Point{NavigationBar::kLeftMargin, 20}));
        input_->tap(*back);
        advance(0.5);
        EXPECT_TRUE(gone.expired()) << animated;
        EXPECT_EQ(nav_->topViewController(), root_);
    }
}

TEST_F(NavigationTest, ThePushedScreenGetsABackButtonNamingTheOneBelow)
{
    root_->setTitle("首页");
    auto b = ViewController::create<Screen>({}, "B");
    b->setTitle("详情");
    nav_->pushViewController(b, false);
    window_->layoutTree();
    NavigationBar* bar = nav_->navigationBar();
    ASSERT_NE(bar->titleView(), nullptr);
    EXPECT_EQ(bar->titleView()->textContent(), "详情");
    View* back = bar->leftView();
    ASSERT_NE(back, nullptr);
    // The button built for B carries the title of the screen below it, and tapping it pops B,
    // after which the bar shows the root's title again.
    EXPECT_EQ(back->textContent(), "首页");
    input_->tap(*back);
    advance(0.5);
    EXPECT_EQ(nav_->topViewController(), root_);
    EXPECT_EQ(bar->titleView()->textContent(), "首页");
}

// Where a title's text lies across the bar as it is drawn now (mid-slide
// included): from the left of its label for its text's width.
struct Span {
    double from, to;
};
// Adds up the drawn x offsets from the label to the bar, leaving out the bar's own, so the result
// is in bar coordinates. A label at 50 inside a container at 5 with text 120 wide gives {55, 175}.
// The text width is used because a label may be much wider than its text, and overlapping frames
// would then hide that the words are apart. Views that are not labels count with their full width.
Span textSpanInBar(View& label, const NavigationBar& bar)
{
    double x = 0;
    for (View* v = &label; v && v != &bar; v = v->superview())
        x += v->presentationFrame().x();
    auto* l = dynamic_cast<Label*>(&label);
    double width = l ? TextLayout::measure(l->text(), l->font()).width : label.bounds().width();
    return {x, x + width};
}

// Runs push and pop, with titles held either by the bar's title view or inside custom left items.
// In each case it stops halfway, checks that the two texts do not overlap and are both partly
// faded, then lets the slide finish.
TEST_F(NavigationTest, APushOrPopSlidesTheTitlesApartAsTheyFade)
{
    struct Case {
        const char* name;
        bool pop;
        bool titlesInLeftItems;  // as the app's bars hold them, beside a back button
    };
    const Case cases[] = {
        {"push", false, false},
        {"pop", true, false},
        {"push, titles in the left items", false, true},
        {"pop, titles in the left items", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = ViewController::create<Screen>({}, "B");
        std::shared_ptr<Label> titleA, titleB;
        if (c.titlesInLeftItems) {
            titleA = View::create<Label>({0, 0, 200, 44});
            titleA->setText("杂志中心");
            root_->navigationItem().setLeftBarButtonItem(BarButtonItem::withCustomView(titleA));
            auto left = View::create<View>({0, 0, 250, 44});
            left->addSubview(Button::withType(Button::Type::RoundedRect, {0, 0, 44, 44}));
            // Placed at 50 to clear the 44-wide button; 50 + 200 fills the container's width of
            // 250.
            titleB = View::create<Label>({50, 0, 200, 44});
            titleB->setText("往期杂志列表");
            left->addSubview(titleB);
            b->navigationItem().setLeftBarButtonItem(BarButtonItem::withCustomView(left));
        } else {
            root_->setTitle("杂志中心");
            b->setTitle("往期杂志列表");
        }
        NavigationBar* bar = nav_->navigationBar();
        // Takes shared ownership of the label the bar shows now, so it can still be examined after
        // the bar has moved on to another title. A title view that is not a Label gives null,
        // which the assertion below catches.
        auto shownTitle = [&] { return std::dynamic_pointer_cast<Label>(bar->titleView()->shared_from_this()); };
        window_->layoutTree();
        if (!c.titlesInLeftItems)
            titleA = shownTitle();
        // Animated only when the push itself is under test. A pop case pushes without animation,
        // just to reach its starting point.
        nav_->pushViewController(b, !c.pop);
        if (!c.titlesInLeftItems)
            titleB = shownTitle();
        window_->layoutTree();
        if (c.pop) {
            advance(1);
            // The bar's title is read again after the pop starts, because the label captured
            // before the push need not be the one now coming in.
            nav_->popViewControllerAnimated(true);
            if (!c.titlesInLeftItems)
                titleA = shownTitle();
        }
        ASSERT_TRUE(titleA && titleB);
        advance(NavigationController::kTransitionDuration / 2);
        render();
        keepPng(std::string("bar-mid-slide-") + (c.pop ? "pop" : "push") + (c.titlesInLeftItems ? "-left-items" : ""));
        View& leaving = c.pop ? *titleB : *titleA;
        View& coming = c.pop ? *titleA : *titleB;
        ASSERT_NE(leaving.superview(), nullptr);
        Span gone = textSpanInBar(leaving, *bar), next = textSpanInBar(coming, *bar);
        // Apart: pushing, the old title is on the left; popping, on the right.
        if (c.pop)
            EXPECT_LT(next.to, gone.from);
        else
            EXPECT_LT(gone.to, next.from);
        // Both half shown.
        double leavingAlpha = 1, comingAlpha = 1;
        // Opacity multiplies down the tree, and the fade may be set on a container instead of the
        // label, so the alphas up to the bar are combined: 0.5 on the container and 1 on the label
        // give 0.5.
        for (View* v = &leaving; v && v != bar; v = v->superview())
            leavingAlpha *= v->presentationAlpha();
        for (View* v = &coming; v && v != bar; v = v->superview())
            comingAlpha *= v->presentationAlpha();
        // Wide limits, so the test asks for a visible cross-fade without depending on the exact
        // timing curve.
        EXPECT_GT(leavingAlpha, 0.1);
        EXPECT_LT(leavingAlpha, 0.9);
        EXPECT_GT(comingAlpha, 0.1);
        EXPECT_LT(comingAlpha, 0.9);
        advance(1);
        // At rest: only the shown screen's title, where it belongs.
        EXPECT_EQ(leaving.superview() == nullptr || leaving.window() == nullptr, true);
        EXPECT_EQ(coming.presentationTransform().isIdentity(), true);
        // The cases share one controller and root, so the stack, the left item and the title are
        // put back before the next case.
        nav_->popToRootViewControllerAnimated(false);
        root_->navigationItem().setLeftBarButtonItem(nullptr);
        root_->setTitle("");
        window_->layoutTree();
    }
}

TEST_F(NavigationTest, TheBarPlacesTheItemsOfTheTopScreen)
{
    auto left = View::create<Label>({0, 0, 200, 44});
    auto right = View::create<View>({0, 0, 100, 44});
    root_->navigationItem().setLeftBarButtonItem(BarButtonItem::withCustomView(left));
    root_->navigationItem().setRightBarButtonItem(BarButtonItem::withCustomView(right));
    auto field = View::create<View>({0, 0, 220, 28});
    window_->layoutTree();
    // The bar keeps 5 points free on the left and 6 on the right, so the 100-wide right item
    // starts at 320 - 6 - 100 = 214.
    EXPECT_EQ(left->convertRectToView(left->bounds(), nullptr), (Rect{5, 20, 200, 44}));
    EXPECT_EQ(right->convertRectToView(right->bounds(), nullptr), (Rect{320 - 6 - 100, 20, 100, 44}));
    root_->navigationItem().setLeftBarButtonItem(nullptr);
    root_->navigationItem().setRightBarButtonItem(nullptr);
    root_->navigationItem().setTitleView(field);
    window_->layoutTree();
    // A title view keeps its size and is centred in the bar: x is (320 - 220) / 2 = 50 and y is 20
    // + (44 - 28) / 2 = 28.
    EXPECT_EQ(field->convertRectToView(field->bounds(), nullptr), (Rect{50, 28, 220, 28}));
    EXPECT_EQ(left->superview(), nullptr);
}

TEST_F(NavigationTest, TheTitleIsObservable)
{
    std::vector<std::string> seen;
    auto watching = root_->observeTitle([&](const std::string& t) { seen.push_back(t); });
    root_->setTitle("设置");
    root_->setTitle("关于");
    // Observation lasts as long as the returned handle. After the reset the third title is stored
    // on the item but no longer reported.
    watching.reset();
    root_->setTitle("不再");
    EXPECT_THAT(seen, ElementsAre("设置", "关于"));
    EXPECT_EQ(root_->navigationItem().title(), "不再");
}

class StripedBar : public NavigationBar {
public:
    void drawRect(DrawingContext& context, const Rect& rect) override
    {
        context.setFillColor(Color::redColor());
        context.fillRect(rect);
    }
};

TEST_F(NavigationTest, AScreenMayDrawItsOwnBar)
{
    auto nav = ViewController::create<NavigationController>();
    // The bar class is set before the controller gets its screens or is asked for its bar.
    nav->setNavigationBarClass<StripedBar>();
    nav->setViewControllers({ViewController::create<Screen>({}, "X")});
    window_->setRootViewController(nav);
    EXPECT_NE(dynamic_cast<StripedBar*>(nav->navigationBar()), nullptr);
    render();
    // The bar covers y from 20 up to but not including 64, so 22 and 63 sample it near its top and
    // in its last row. The expected value is opaque red with alpha in the highest byte.
    EXPECT_EQ(pixel(160, 22), 0xffff0000u);
    EXPECT_EQ(pixel(160, 63), 0xffff0000u);
}

TEST_F(NavigationTest, OverlaysLieOverTheBarAndTheScreens)
{
    auto overlay = View::create<View>(nav_->view()->bounds());
    overlay->setBackgroundColor(Color::white(0, 0.5));
    nav_->view()->addSubview(overlay);
    EXPECT_EQ(window_->hitTest({160, 40}, nullptr), overlay.get());
    // The new screen's view has to go in beneath a subview added earlier by the caller, so the
    // overlay still takes the hit in the content area.
    nav_->pushViewController(ViewController::create<Screen>({}, "B"), false);
    EXPECT_EQ(window_->hitTest({160, 200}, nullptr), overlay.get());
}

TEST_F(NavigationTest, SettingTheViewsFrameLoadsIt)
{
    auto c = ViewController::create<Screen>({}, "C");
    EXPECT_FALSE(c->isViewLoaded());
    // Asking for the view is what loads it. The height of 100 set here does not last: the push
    // resizes the view to the content area, without loading it a second time.
    c->view()->setFrame({0, 0, 320, 100});
    EXPECT_THAT(lifecycle, ::testing::Contains("C.viewDidLoad"));
    EXPECT_TRUE(c->isViewLoaded());
    nav_->pushViewController(c, false);
    EXPECT_EQ(c->view()->frame(), (Rect{0, 64, 320, 416}));
    EXPECT_EQ(std::count(lifecycle.begin(), lifecycle.end(), "C.viewDidLoad"), 1);
}

TEST_F(NavigationTest, ScreensTurnOnlyUpright)
{
    EXPECT_TRUE(root_->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::Portrait));
    EXPECT_FALSE(root_->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft));
    EXPECT_FALSE(root_->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::PortraitUpsideDown));
    nav_->setHidesBottomBarWhenPushed(true);
    EXPECT_TRUE(nav_->hidesBottomBarWhenPushed());
}

TEST_F(NavigationTest, AMissingInterfaceFileLeavesAPlainViewAndSaysWhy)
{
    // The first argument names an interface file, here one that does not exist. Loading still
    // yields a view and still calls viewDidLoad, while the error text keeps the missing name.
    auto c = ViewController::create<Screen>("NoSuchScreen", "N");
    ASSERT_NE(c->view(), nullptr);
    ASSERT_TRUE(c->viewLoadError());
    EXPECT_THAT(*c->viewLoadError(), ::testing::HasSubstr("NoSuchScreen"));
    EXPECT_THAT(lifecycle, ::testing::Contains("N.viewDidLoad"));
}

TEST_F(NavigationTest, ChildControllersAppearWithTheirParent)
{
    auto parent = ViewController::create<Screen>({}, "P");
    auto child = ViewController::create<Screen>({}, "K");
    parent->addChildViewController(child);
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent.get());
    // Reading both views above has already loaded them, so clearing here leaves only appearance
    // callbacks. In each phase the parent is called before its child.
    lifecycle.clear();
    nav_->pushViewController(parent, false);
    EXPECT_THAT(lifecycle, ElementsAre("A.viewWillDisappear", "P.viewWillAppear", "K.viewWillAppear",
                               "A.viewDidDisappear", "P.viewDidAppear", "K.viewDidAppear"));
    EXPECT_EQ(child->navigationController(), nav_);
    EXPECT_EQ(child->view()->nextResponder(), child.get());
    // Events the child does not handle pass from its view to the child, and from there to the
    // parent's view.
    EXPECT_EQ(child->nextResponder(), parent->view().get());
}

// Table of three fixed rows, each 38 high, whose selection pushes a screen named after the row
// number.
class Menu : public TableViewController {
public:
    using TableViewController::TableViewController;
    int tableViewNumberOfRowsInSection(TableView&, int) override { return 3; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t, const IndexPath& ip) override
    {
        auto cell = t.dequeueReusableCellWithIdentifier("Cell");
        if (!cell)
            cell = TableViewCell::withStyle(TableViewCell::Style::Value1, "Cell");
        // Indexed by row, so the number of texts must match the row count returned above.
        const char* texts[] = {"设置", "条码扫描", "关于"};
        cell->textLabel()->setText(texts[ip.row]);
        return cell;
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&) override { return 38; }
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& ip) override
    {
        navigationController()->pushViewController(ViewController::create<Screen>({}, std::to_string(ip.row)), true);
    }
};

TEST_F(NavigationTest, ATableControllerDeselectsItsRowWhenItComesBack)
{
    auto menu = ViewController::create<Menu>({}, TableView::Style::Plain);
    nav_->pushViewController(menu, false);
    window_->layoutTree();
    EXPECT_EQ(menu->tableView()->frame(), (Rect{0, 64, 320, 416}));
    // Rows start at 64 and are 38 high, so row 1 spans 102 to 140 and y = 121 hits its middle.
    input_->tap({160, 64 + 38 + 19});
    advance(0.5);
    EXPECT_EQ(nav_->viewControllers().size(), 3u);
    // The row stays selected while the pushed screen covers the table.
    EXPECT_EQ(menu->tableView()->indexPathForSelectedRow(), (IndexPath{0, 1}));
    nav_->popViewControllerAnimated(true);
    // The selection is cleared as soon as the pop begins, before the slide has run; the cell's own
    // state is checked once it has ended.
    EXPECT_EQ(menu->tableView()->indexPathForSelectedRow(), std::nullopt);
    advance(0.5);
    EXPECT_FALSE(menu->tableView()->cellForRowAtIndexPath({0, 1})->isSelected());
}

}  // namespace
