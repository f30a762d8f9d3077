/*
 * Drives scroll views with simulated touches, pinches and wheel turns and checks where they come
 * to rest and what they tell their delegate. Input comes from input_, while animations and
 * decelerations run as advance() moves the clock, so a test can look at the view at the lift and
 * again once it has settled. A Recorder gathers the delegate calls into a log that is compared as
 * a sequence. Dragging against an axis raises the content offset along it, so a finger moving up
 * or left scrolls onward.
 */
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "tests/support/UiTestSupport.h"

#include <gmock/gmock.h>

using namespace platform;
using ::testing::ElementsAre;

namespace {

// Notes the delegate calls; a run of did-scrolls is one entry.
class Recorder : public ScrollViewDelegate {
public:
    std::vector<std::string> log;
    // One entry for each did-scroll call, unlike the log, so tests can check the steps on the way
    // and find the furthest one.
    std::vector<Point> offsets;
    int scrolls = 0;
    // Not owned: the test keeps the view alive. While it is null the scroll view is offered
    // nothing to zoom.
    View* zoomView = nullptr;
    std::vector<double> endScales;

    void note(const std::string& entry)
    {
        // Folds neighbouring scrolls alone, so a sequence can be compared whatever the number of
        // frames. A scroll after some other entry starts a new one, which is why a drag that
        // coasts on shows "scroll" twice.
        if (entry == "scroll" && !log.empty() && log.back() == "scroll")
            return;
        log.push_back(entry);
    }
    void scrollViewDidScroll(ScrollView& s) override
    {
        ++scrolls;
        offsets.push_back(s.contentOffset());
        note("scroll");
    }
    void scrollViewWillBeginDragging(ScrollView&) override { note("willBeginDragging"); }
    void scrollViewWillEndDragging(ScrollView&, Point, Point&) override { note("willEndDragging"); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override
    {
        note(decelerate ? "didEndDragging(yes)" : "didEndDragging(no)");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { note("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { note("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { note("didEndScrollingAnimation"); }
    View* viewForZoomingInScrollView(ScrollView&) override { return zoomView; }
    void scrollViewWillBeginZooming(ScrollView&, View*) override { note("willBeginZooming"); }
    void scrollViewDidZoom(ScrollView&) override { note("zoom"); }
    void scrollViewDidEndZooming(ScrollView&, View*, double scale) override
    {
        endScales.push_back(scale);
        note("didEndZooming");
    }
};

class ScrollViewTest : public testsupport::UiTest {
protected:
    std::shared_ptr<ScrollView> addScrollView(Size content)
    {
        // Touches are given in window points, so y = 240 is the middle of this view. Its width of
        // 320 is also the page width in the paging tests.
        auto scroll = View::create<ScrollView>({0, 40, 320, 400});
        scroll->setContentSize(content);
        scroll->setDelegate(recorder_);
        window_->addSubview(scroll);
        return scroll;
    }
    // A drag whose finger rests before it lifts: nothing to decelerate.
    void heldDrag(Point from, Point to)
    {
        // Moves in ten equal steps. The first is used up in making the touch a drag, so the
        // content follows nine tenths of the way: 150 points of finger give 135 of scrolling.
        input_->down(1, from);
        for (int i = 1; i <= 10; ++i) {
            input_->wait(0.03);
            input_->move(1, from + (to - from) * (i / 10.0));
        }
        // A rest this long leaves no speed at the lift. What still moves afterwards is a settling
        // on a page or a bounce back.
        input_->wait(0.3);
        input_->up(1, to);
        // Adds no time, so a caller that looks straight after this sees the view as it was at the
        // lift.
        advance(0);
    }

    // Views made by addScrollView share this recorder. Inner views that a test creates itself have
    // no delegate unless it sets one.
    std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

TEST(ScrollViewPaging, NearestPageCountsHalfWayAsTheLaterOne)
{
    // 796.8 is 2.49 pages and counts as page 2, while 800 is 2.5 and counts as page 3. Rounding
    // halves to the even number would fail at 160 and 800, giving 0 and 2.
    struct Case {
        double offset;
        int page;
    } cases[] = {{0, 0}, {159.9, 0}, {160, 1}, {320, 1}, {640, 2}, {796.8, 2}, {800, 3}, {1280, 4}, {-10, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ScrollView::nearestPage(c.offset, 320), c.page) << c.offset;
}

TEST_F(ScrollViewTest, ADragThatDeceleratesTellsItsDelegateInOrder)
{
    auto scroll = addScrollView({320, 4000});
    input_->drag({160, 400}, {160, 200}, 0.2, 10);
    // Read before the clock moves on, so that the distance coasted after the lift can be told from
    // the drag itself.
    double atRelease = scroll->contentOffset().y;
    EXPECT_TRUE(scroll->isDecelerating());
    advance(5);
    EXPECT_THAT(recorder_->log, ElementsAre("willBeginDragging", "scroll", "willEndDragging", "didEndDragging(yes)",
                                    "willBeginDecelerating", "scroll", "didEndDecelerating"));
    EXPECT_GT(scroll->contentOffset().y, atRelease + 100);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_FALSE(scroll->isDragging());
}

TEST_F(ScrollViewTest, ADragThatStopsBeforeLiftingDoesNotDecelerate)
{
    auto scroll = addScrollView({320, 4000});
    heldDrag({160, 400}, {160, 250});
    advance(3);
    EXPECT_THAT(recorder_->log,
        ElementsAre("willBeginDragging", "scroll", "willEndDragging", "didEndDragging(no)"));
    // The content followed the finger from the moment it counted as a drag.
    EXPECT_NEAR(scroll->contentOffset().y, 150 - 15, 1);
}

TEST_F(ScrollViewTest, AnAnimatedOffsetReportsEveryStepThenTheEnd)
{
    auto scroll = addScrollView({320, 4000});
    scroll->setContentOffset({0, 300}, true);
    // Asking for an animation moves nothing yet; the steps come with the clock.
    EXPECT_EQ(scroll->contentOffset().y, 0);
    advance(0.5);
    EXPECT_THAT(recorder_->log, ElementsAre("scroll", "didEndScrollingAnimation"));
    EXPECT_GT(recorder_->scrolls, 10);
    for (size_t i = 1; i < recorder_->offsets.size(); ++i)
        EXPECT_GE(recorder_->offsets[i].y, recorder_->offsets[i - 1].y);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 300}));
    // No animation to where it already is.
    scroll->setContentOffset({0, 300}, true);
    advance(0.5);
    // Still the two entries from before: a request that goes nowhere reports neither a scroll nor
    // an end.
    EXPECT_EQ(recorder_->log.size(), 2u);
}

struct PagingCase {
    const char* name;
    double distance;     // the finger moves left this far
    // Not used when held is set, since heldDrag has its own timing; those cases give 0.
    TimeInterval duration;
    bool held;           // rests before lifting
    double restsAt;
};

// GoogleTest finds this by its name and uses it to show a failing case by its description instead
// of its bytes.
void PrintTo(const PagingCase& c, std::ostream* os) { *os << c.name; }

class PagingTest : public ScrollViewTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(PagingTest, ComesToRestOnAPage)
{
    const PagingCase& c = GetParam();
    auto pager = addScrollView({5 * 320, 0});
    pager->setPagingEnabled(true);
    // Starts on page 2 of 0 to 4, so there is room to turn both ways. The log is cleared next to
    // drop anything reported by this placing.
    pager->setContentOffset({640, 0});
    recorder_->log.clear();
    Point from{300, 240}, to{300 - c.distance, 240};
    if (c.held)
        heldDrag(from, to);
    else
        input_->drag(from, to, c.duration, 5);
    advance(2);
    EXPECT_EQ(pager->contentOffset(), (Point{c.restsAt, 0})) << c.name;
    // A drag that left the view exactly on its page would have nothing to settle. The distances
    // below leave it at most at 840, 680, 1240, 740 and 840, none of them a page, so these cases
    // all end by decelerating.
    EXPECT_EQ(recorder_->log.back(), c.restsAt == 640 + c.distance ? "didEndDragging(no)" : "didEndDecelerating");
}

// The long flick reaches towards 1240, nearest to page 4 at 1280, yet may turn one page only. The
// held drags go by position: 100 points leave 90 after the first step, under half a page, and 200
// leave 180, which is over it. The descriptions hold spaces, which test names may not, so the
// names are numbered.
INSTANTIATE_TEST_SUITE_P(Drags, PagingTest,
    ::testing::Values(PagingCase{"a flick turns one page", 200, 0.2, false, 960},
        PagingCase{"a short flick too", 40, 0.05, false, 960},
        PagingCase{"a long flick only one", 600, 0.3, false, 960},
        PagingCase{"a slow short drag springs back", 100, 0, true, 640},
        PagingCase{"a slow drag past half way turns", 200, 0, true, 960}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// An endless strip of three pages that re-centres itself at either end, as
// the slide carousel does, and steps back to the middle when it comes to rest.
class Carousel : public Recorder {
public:
    // Counts net turns over the ends; it is not the page the strip is lying on.
    int page = 0;
    void scrollViewDidScroll(ScrollView& s) override
    {
        Recorder::scrollViewDidScroll(s);
        // Cutting off the fraction makes the left end count from just under one point: 0.6 becomes
        // 0 and wraps, while 639.9 becomes 639 and does not yet.
        double x = std::trunc(s.contentOffset().x), w = s.frame().width();
        // Resetting to w may report a scroll from inside this one. That nested call finds an
        // offset between the two limits and does nothing, provided the width is not zero. Here x
        // keeps its old value, so one call cannot wrap both ways.
        if (x >= 2 * w) {
            ++page;
            s.setContentOffset({w, 0});
        }
        if (x <= 0) {
            --page;
            s.setContentOffset({w, 0});
        }
    }
    void scrollViewDidEndDecelerating(ScrollView& s) override
    {
        Recorder::scrollViewDidEndDecelerating(s);
        // After a wrap the strip already lies at w and there is nothing to animate; from anywhere
        // else it glides to the middle.
        s.setContentOffset({s.frame().width(), 0}, true);
    }
};

TEST_F(ScrollViewTest, AnEndlessStripMayReCentreItselfWhileItMoves)
{
    auto carousel = std::make_shared<Carousel>();
    auto strip = addScrollView({3 * 320, 0});
    strip->setPagingEnabled(true);
    // Takes the place of the recorder that addScrollView set, so the log to read here is the
    // carousel's.
    strip->setDelegate(carousel);
    strip->setContentOffset({320, 0});
    // The auto-advance: an animated offset one page on.
    strip->setContentOffset({640, 0}, true);
    // On reaching 640 the carousel counts a page and puts the strip back at 320. The animation
    // must then end, and say so, without writing its target of 640 over that.
    advance(0.5);
    EXPECT_EQ(carousel->page, 1);
    EXPECT_EQ(strip->contentOffset().x, 320);
    EXPECT_EQ(carousel->log.back(), "didEndScrollingAnimation");
    // A flick forward, then one back.
    input_->drag({300, 240}, {100, 240}, 0.2, 5);
    advance(2);
    EXPECT_EQ(carousel->page, 2);
    EXPECT_EQ(strip->contentOffset().x, 320);
    input_->drag({20, 240}, {220, 240}, 0.2, 5);
    advance(2);
    EXPECT_EQ(carousel->page, 1);
    EXPECT_EQ(strip->contentOffset().x, 320);
    // Slow drags that end past half a page turn it; re-centring under the finger keeps the drag going.
    heldDrag({310, 240}, {10, 240});
    // Of 300 points 270 count, which leaves the strip at 590; the next drag counts 180 and leaves
    // it at 500. Both are short of 640 but past half way to it, so the wrap comes while settling,
    // not under the finger.
    advance(2);
    EXPECT_EQ(carousel->page, 2);
    heldDrag({310, 240}, {110, 240});
    advance(2);
    EXPECT_EQ(carousel->page, 3);
    EXPECT_EQ(strip->contentOffset().x, 320);
    heldDrag({315, 240}, {-145, 240});
    EXPECT_EQ(carousel->page, 4);  // once, as the drag passed the end
    // Seven steps of 46 take the strip from 320 to 642, where it is put back at 320 and not at
    // 322. Those 2 points are lost, and the tolerance of 3 allows for them.
    EXPECT_NEAR(strip->contentOffset().x, 320 + (460 - 46) - 320, 3);  // the first step counts as the start
    // About 94 points past the middle page is less than half a page, so the strip falls back
    // without counting another turn.
    advance(2);
    EXPECT_EQ(carousel->page, 4);
    EXPECT_EQ(strip->contentOffset().x, 320);
}

TEST_F(ScrollViewTest, PulledPastTheEndItBouncesBackOnlyWhenItBounces)
{
    for (bool bounces : {true, false}) {
        auto scroll = addScrollView({320, 1000});
        scroll->setBounces(bounces);
        recorder_->log.clear();
        recorder_->offsets.clear();
        heldDrag({160, 150}, {160, 350});
        double lowest = 0;
        for (Point p : recorder_->offsets)
            lowest = std::min(lowest, p.y);
        if (bounces) {
            EXPECT_LT(lowest, -20);
            EXPECT_GT(lowest, -200);  // the rubber band gives less than the finger moved
            // The fourth entry, after the begin, the scrolls and the will-end. The finger rested
            // before lifting, yet the way back from beyond the edge counts as a deceleration.
            EXPECT_EQ(recorder_->log[3], "didEndDragging(yes)");
        } else {
            EXPECT_EQ(lowest, 0);
        }
        advance(2);
        EXPECT_EQ(scroll->contentOffset().y, 0);
        // The next round puts its view in the same place and uses the same recorder, so this one
        // has to go first.
        scroll->removeFromSuperview();
    }
}

TEST_F(ScrollViewTest, ADragAlongWhatTheInnerViewCannotScrollMovesTheOuterOne)
{
    auto pager = addScrollView({3 * 320, 0});
    pager->setPagingEnabled(true);
    auto inner = View::create<ScrollView>({0, 0, 320, 400});
    // As wide as its own frame, so it can scroll up and down but not sideways; the pager, with a
    // content height of 0, is the opposite.
    inner->setContentSize({320, 2000});
    pager->addSubview(inner);
    input_->drag({300, 300}, {100, 300}, 0.2, 5);
    advance(2);
    EXPECT_EQ(pager->contentOffset().x, 320);
    EXPECT_EQ(inner->contentOffset().y, 0);
    // The inner view lies on the first page, so the pager must go back there before a finger can
    // reach it again.
    pager->setContentOffset({0, 0});
    heldDrag({160, 400}, {160, 250});
    EXPECT_EQ(pager->contentOffset().x, 0);
    EXPECT_NEAR(inner->contentOffset().y, 135, 1);
}

TEST_F(ScrollViewTest, AnInnerViewAtItsEndLetsTheOuterOneTakeTheDrag)
{
    auto pager = addScrollView({3 * 320, 0});
    pager->setPagingEnabled(true);
    auto inner = View::create<ScrollView>({0, 0, 320, 400});
    // Twice its frame's width, which gives offsets from 0 to 320; both views now scroll sideways
    // and compete for the same drag.
    inner->setContentSize({640, 400});
    pager->addSubview(inner);
    struct Case {
        const char* name;
        double innerAt;
        Point from, to;
        double innerAfter, pagerAfter;
    } cases[] = {
        {"inside its range the inner one scrolls", 0, {300, 300}, {100, 300}, 200, 0},
        {"at its right end a drag onward turns the page", 320, {300, 300}, {100, 300}, 320, 320},
        {"at its right end a drag back scrolls it", 320, {100, 300}, {250, 300}, 170, 0},
        {"at its left end a drag back turns nothing it has not", 0, {100, 300}, {250, 300}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case may leave the pager on its second page, so both views are placed afresh each
        // time.
        pager->setContentOffset({0, 0});
        inner->setContentOffset({c.innerAt, 0});
        heldDrag(c.from, c.to);
        advance(2);
        // The first step of a drag is lost, 20 points of 200 or 15 of 150, hence the tolerance.
        // The pager snaps to a page and can be compared exactly.
        EXPECT_NEAR(inner->contentOffset().x, c.innerAfter, 25);  // less the drag's first points
        EXPECT_EQ(pager->contentOffset().x, c.pagerAfter);
    }

    // Alone, a scroll view at its end still pulls past it on its rubber band.
    auto alone = addScrollView({640, 400});
    alone->setContentOffset({320, 0});
    // The pager reports to this recorder as well, so what it and the placing above left behind
    // must not count towards the furthest point.
    recorder_->offsets.clear();
    heldDrag({300, 300}, {100, 300});
    double furthest = 0;
    for (Point p : recorder_->offsets)
        furthest = std::max(furthest, p.x);
    EXPECT_GT(furthest, 340);
    advance(2);
    EXPECT_EQ(alone->contentOffset().x, 320);
}

TEST_F(ScrollViewTest, TheWheelScrollsWhatCanScrollThatWay)
{
    auto pager = addScrollView({3 * 320, 0});
    pager->setPagingEnabled(true);
    auto inner = View::create<ScrollView>({0, 0, 320, 400});
    inner->setContentSize({320, 2000});
    // The pager already reports to recorder_; a log of its own keeps the inner view's calls apart.
    auto innerLog = std::make_shared<Recorder>();
    inner->setDelegate(innerLog);
    pager->addSubview(inner);

    input_->wheel({160, 240}, 0, 40);
    // The wheel moves the content at once, before any time passes, while the clock is run on
    // before the closing calls of its drag are checked.
    EXPECT_EQ(inner->contentOffset().y, 40);
    advance(0.5);
    EXPECT_THAT(innerLog->log, ElementsAre("willBeginDragging", "scroll", "willEndDragging", "didEndDragging(no)"));

    // Sideways turns reach the pager, which settles on a page.
    input_->wheel({160, 240}, 60, 0);
    input_->wheel({160, 240}, 60, 0);
    EXPECT_EQ(pager->contentOffset().x, 120);
    advance(1);
    // 120 is 0.375 of a page, so the nearest page would be the first; after turns of the wheel the
    // pager must go on to the next one instead of falling back.
    EXPECT_EQ(pager->contentOffset().x, 320);
    EXPECT_EQ(recorder_->log.back(), "didEndDecelerating");
}

TEST_F(ScrollViewTest, PinchingZoomsAboutTheFingersAndBouncesBackToTheLimit)
{
    auto scroll = addScrollView({320, 400});
    scroll->setMinimumZoomScale(0.5);
    scroll->setMaximumZoomScale(4.5);
    auto picture = View::create<ImageView>({0, 0, 320, 400});
    scroll->addSubview(picture);
    recorder_->zoomView = picture.get();

    // Spreading the fingers from 50 to 150 points apart asks for a scale of 3. The pinch is
    // centred on the view's own middle, (160, 200).
    input_->pinch({160, 240}, 50, 150);
    EXPECT_NEAR(scroll->zoomScale(), 3, 0.05);
    EXPECT_THAT(recorder_->log, ::testing::IsSupersetOf({"willBeginZooming", "zoom", "didEndZooming"}));
    EXPECT_NEAR(picture->frame().width(), 960, 15);
    EXPECT_NEAR(scroll->contentSize().height, 1200, 20);
    // The point under the fingers stays under them.
    EXPECT_NEAR(scroll->contentOffset().x, 320, 6);
    // The content's middle moves from 200 to 600 when tripled; less the 200 points from the view's
    // top to the fingers, that leaves 400. Sideways it is 480 - 160 = 320.
    EXPECT_NEAR(scroll->contentOffset().y, 400, 8);

    recorder_->endScales.clear();
    input_->pinch({160, 240}, 40, 300);
    // The fingers ask for 7.5 times the scale of 3, far over the limit. The view may overshoot
    // while they are down, and the end of zooming is reported once it has bounced back to 4.5,
    // with that scale.
    EXPECT_GT(scroll->zoomScale(), 4.5);
    EXPECT_TRUE(recorder_->endScales.empty());
    advance(0.5);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 4.5);
    ASSERT_EQ(recorder_->endScales.size(), 1u);
    EXPECT_DOUBLE_EQ(recorder_->endScales[0], 4.5);

    scroll->setZoomScale(1);
    EXPECT_EQ(picture->frame(), (Rect{0, 0, 320, 400}));
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
}

TEST_F(ScrollViewTest, AScrollViewThatDoesNotScrollStaysPut)
{
    auto scroll = addScrollView({320, 4000});
    scroll->setScrollEnabled(false);
    input_->drag({160, 400}, {160, 200}, 0.2, 10);
    input_->wheel({160, 240}, 0, 40);
    advance(2);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_TRUE(recorder_->log.empty());
}

TEST_F(ScrollViewTest, ATouchStopsADeceleration)
{
    auto scroll = addScrollView({320, 4000});
    input_->drag({160, 400}, {160, 200}, 0.2, 10);
    advance(0.2);
    // Taken while the view is still coasting. The finger that lands next does not move, so the
    // offset has to hold for the whole second that follows.
    double moving = scroll->contentOffset().y;
    input_->down(7, {160, 240});
    advance(1);
    EXPECT_EQ(scroll->contentOffset().y, moving);
    input_->up(7, {160, 240});
    advance(0);
    EXPECT_EQ(recorder_->log.back(), "didEndDecelerating");
}

TEST_F(ScrollViewTest, IndicatorsShowWhileScrollingAndThenGo)
{
    auto scroll = addScrollView({320, 4000});
    EXPECT_FALSE(scroll->indicatorsVisible());
    scroll->setContentOffset({0, 1000}, true);
    // Stops part of the way through the animation, while the indicator is still to be seen.
    advance(0.1);
    EXPECT_TRUE(scroll->indicatorsVisible());
    render();
    // A dark bar at the right edge.
    bool dark = false;
    // Where the bar stands depends on the offset, so the whole height of the view is searched, 3.5
    // points in from its right edge.
    for (double y = 40; y < 440; y += 2)
        dark = dark || testsupport::red(pixel(316.5, y)) < 200;
    EXPECT_TRUE(dark);
    advance(2);
    EXPECT_FALSE(scroll->indicatorsVisible());
}

}  // namespace
