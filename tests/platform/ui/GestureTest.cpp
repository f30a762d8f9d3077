/*
 * Sends synthetic touches to one full-size view and checks which gesture recognisers act, in which
 * states, and what the view itself still receives. The fixture's add attaches a recogniser to
 * area_ and can log its state at each action; TouchLog records the touches that reach the view.
 * Touches come from input_ or, for combined movements, straight from window_->sendTouches, and
 * advance supplies the time that long presses and double taps depend on. The later tests cover
 * competition between recognisers, the delegates that settle it, target lifetime and tap counting.
 */
#include "platform/ui/Button.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/RotationGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "tests/support/UiTestSupport.h"

#include <cmath>

using namespace platform;
using State = GestureRecognizer::State;

namespace {

// Records what a view itself receives.
class TouchLog : public View {
public:
    // One letter is added per callback, whatever the number of touches in the set. An undisturbed
    // tap reads "be" and a touch taken over by a recogniser ends in "c".
    void touchesBegan(const TouchSet&, const Event&) override { log += "b"; }
    void touchesMoved(const TouchSet&, const Event&) override { log += "m"; }
    void touchesEnded(const TouchSet&, const Event&) override { log += "e"; }
    void touchesCancelled(const TouchSet&, const Event&) override { log += "c"; }
    std::string log;
};

class GestureTest : public testsupport::UiTest {
protected:
    // The base set-up has to run first, because window_ is used right after it.
    void SetUp() override
    {
        UiTest::SetUp();
        area_ = View::create<TouchLog>({0, 0, 320, 480});
        window_->addSubview(area_);
    }

    // Creates a recogniser, attaches it to area_ and, if a vector is given, appends the state at
    // each action. The vector is captured as a bare pointer, so it must outlive any touch the
    // recogniser can still receive. The order of the calls matters as well: of two competing taps,
    // the one added first wins.
    template <class R>
    std::shared_ptr<R> add(std::vector<State>* states = nullptr)
    {
        auto r = std::make_shared<R>();
        if (states)
            r->addAction([states](GestureRecognizer& g) { states->push_back(g.state()); });
        area_->addGestureRecognizer(r);
        return r;
    }

    std::shared_ptr<TouchLog> area_;
};

TEST_F(GestureTest, TapAndLongPressOnOneViewTakeTurns)
{
    std::vector<State> taps, presses;
    add<TapGestureRecognizer>(&taps);
    add<LongPressGestureRecognizer>(&presses);
    input_->tap({100, 100});
    // A tap is reported once, as Ended, with no Began before it. A long press reports Began and
    // Ended, and has no Changed here because the finger does not move.
    EXPECT_EQ(taps, (std::vector<State>{State::Ended}));
    EXPECT_TRUE(presses.empty());

    input_->longPress({100, 100}, 0.8);
    EXPECT_EQ(taps.size(), 1u);
    EXPECT_EQ(presses, (std::vector<State>{State::Began, State::Ended}));
}

TEST_F(GestureTest, LongPressBeginsAtItsMinimumDurationAndFollowsTheFinger)
{
    std::vector<State> states;
    auto press = add<LongPressGestureRecognizer>(&states);
    press->setMinimumPressDuration(1.0);
    input_->down(1, {50, 50});
    // The two waits add up to 1.01 seconds and bracket the limit of 1.0: nothing at 0.99, Began
    // just after it.
    advance(0.99);
    EXPECT_TRUE(states.empty());
    advance(0.02);
    EXPECT_EQ(states, (std::vector<State>{State::Began}));
    // After Began, a move of 30 points is reported as Changed; before it, the 20 points further
    // down are enough to make the press fail.
    input_->move(1, {80, 50});
    input_->up(1, {80, 50});
    EXPECT_EQ(states, (std::vector<State>{State::Began, State::Changed, State::Ended}));
    // Moving away before the time fails it.
    states.clear();
    input_->down(2, {50, 50});
    input_->move(2, {70, 50});
    // The finger stays down well past the minimum duration, which shows that a failed press does
    // not come back to life.
    advance(1.5);
    input_->up(2, {70, 50});
    EXPECT_TRUE(states.empty());
}

TEST_F(GestureTest, PanBeginsPastItsThresholdAndReportsTranslation)
{
    std::vector<State> states;
    auto pan = add<PanGestureRecognizer>(&states);
    std::vector<Point> translations;
    Point velocity;
    // pan is captured by reference. A copy of the shared_ptr would be stored inside the recogniser
    // it points to and keep it alive for good.
    pan->addAction([&](GestureRecognizer&) {
        translations.push_back(pan->translationInView(area_.get()));
        velocity = pan->velocityInView(nullptr);
    });
    input_->down(1, {100, 100});
    input_->move(1, {109, 100});
    EXPECT_TRUE(states.empty());  // 9 points: not yet
    // The moves at 9 and 11 points put the threshold between the two. The next check is an ASSERT
    // because the rest makes no sense if the pan has not begun.
    input_->move(1, {111, 100});
    ASSERT_EQ(states, (std::vector<State>{State::Began}));
    advance(0.1);
    input_->move(1, {131, 110});
    input_->up(1, {131, 110});
    EXPECT_EQ(states, (std::vector<State>{State::Began, State::Changed, State::Ended}));
    // Translation is measured from the touch-down point, not from where the pan began: (131, 110)
    // less (100, 100) gives (31, 10).
    EXPECT_EQ(translations.back(), (Point{31, 10}));
    // The last move covers 20 points in 0.1 seconds, about 200 points a second, so 100 is a loose
    // lower bound that does not depend on how the speed is averaged.
    EXPECT_GT(velocity.x, 100);
}

TEST_F(GestureTest, PanTakesTheTouchFromTheViewWhenItBegins)
{
    add<PanGestureRecognizer>();
    input_->drag({100, 100}, {200, 100}, 0.2, 5);
    // With no "m" between the two letters, the view is cancelled on the very move that starts the
    // pan. It then gets no "e" when the finger lifts.
    EXPECT_EQ(area_->log.substr(0, 2), "bc");  // began, then cancelled once the pan took over
    EXPECT_EQ(area_->log.find('e'), std::string::npos);
}

TEST_F(GestureTest, TapThatDoesNotCancelLeavesTheViewItsTouches)
{
    auto tap = add<TapGestureRecognizer>();
    tap->setCancelsTouchesInView(false);
    input_->tap({10, 10});
    EXPECT_EQ(area_->log, "be");
    tap->setCancelsTouchesInView(true);
    input_->tap({10, 10});
    // The log is not cleared between the taps, so the second one adds "bc" to the earlier "be":
    // the view sees the touch begin, then has it cancelled when the tap is recognised.
    EXPECT_EQ(area_->log, "bebc");
}

TEST_F(GestureTest, PinchScaleIsDistanceOverTheStartingDistance)
{
    std::vector<State> states;
    auto pinch = add<PinchGestureRecognizer>(&states);
    std::vector<double> scales;
    pinch->addAction([&](GestureRecognizer&) { scales.push_back(pinch->scale()); });
    // The fingers go from 100 to 240 points apart, so the final scale is 240 / 100 = 2.4. The
    // sorted check shows that the scale never drops back while they spread.
    input_->pinch({160, 240}, 100, 240, 0.3, 14);
    // front and back need a filled vector, so an empty one must stop the test here.
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), State::Began);
    EXPECT_EQ(states.back(), State::Ended);
    EXPECT_NEAR(scales.back(), 2.4, 1e-9);
    EXPECT_TRUE(std::is_sorted(scales.begin(), scales.end()));
}

TEST_F(GestureTest, RotationFollowsTheTurnOfTwoFingers)
{
    auto rotation = add<RotationGestureRecognizer>();
    double last = 0;
    // The latest value replaces the one before and nothing is summed, so the recogniser has to
    // report the whole turn since the start, in radians.
    rotation->addAction([&](GestureRecognizer&) { last = rotation->rotation(); });
    input_->rotate({160, 240}, 120, M_PI / 3, 0.3, 12);
    EXPECT_NEAR(last, M_PI / 3, 1e-9);
}

TEST_F(GestureTest, SwipeOnlyInItsDirections)
{
    // Each drag starts at (160, 200). The row to (260, 205) drifts 5 points over 100 and still
    // passes; the one to (260, 330) goes 130 down for 100 across and is refused. Directions are
    // bits that can be joined with |.
    struct Case {
        unsigned directions;
        Point to;
        bool recognised;
    } cases[] = {
        {SwipeGestureRecognizer::Right, {260, 200}, true},
        {SwipeGestureRecognizer::Right, {40, 200}, false},
        {SwipeGestureRecognizer::Left, {40, 200}, true},
        {SwipeGestureRecognizer::Left | SwipeGestureRecognizer::Right, {260, 205}, true},
        {SwipeGestureRecognizer::Up, {160, 60}, true},
        {SwipeGestureRecognizer::Down, {160, 60}, false},
        {SwipeGestureRecognizer::Right, {260, 330}, false},  // too slanted
    };
    for (const auto& c : cases) {
        auto swipe = add<SwipeGestureRecognizer>();
        swipe->setDirection(c.directions);
        int count = 0;
        swipe->addAction([&](GestureRecognizer&) { ++count; });
        input_->drag({160, 200}, c.to, 0.2, 8);
        EXPECT_EQ(count == 1, c.recognised) << c.directions << " to " << c.to.x << "," << c.to.y;
        // The action refers to count, which ends with this round of the loop, so the recogniser
        // must go before the next drag.
        area_->removeGestureRecognizer(swipe.get());
    }
}

TEST_F(GestureTest, SingleTapWaitsForTheDoubleTapToFail)
{
    std::vector<std::string> seen;
    auto single = add<TapGestureRecognizer>();
    auto twice = add<TapGestureRecognizer>();
    twice->setNumberOfTapsRequired(2);
    // The single tap has to hold back until the double tap has failed; this link is what keeps one
    // double tap from also being reported as a single.
    single->requireGestureRecognizerToFail(twice);
    single->addAction([&](GestureRecognizer&) { seen.push_back("single"); });
    twice->addAction([&](GestureRecognizer&) { seen.push_back("double"); });

    input_->tap({100, 100}, 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"double"}));
    // The pause separates the two parts, so that the next tap cannot be counted as a third in the
    // first series.
    advance(1);
    seen.clear();
    input_->tap({100, 100});
    EXPECT_TRUE(seen.empty());  // waiting for a possible second tap
    // With no second tap within 0.4 seconds the double tap has failed, and the held-back single
    // tap is delivered.
    advance(0.4);
    EXPECT_EQ(seen, (std::vector<std::string>{"single"}));
}

// Accepts touches down to and including limitY, with the position taken relative to no particular
// view, and counts how often it is asked.
struct Refuser : GestureRecognizerDelegate {
    double limitY = 0;
    int asked = 0;
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch& touch) override
    {
        ++asked;
        return touch.locationInView(nullptr).y <= limitY;
    }
};

TEST_F(GestureTest, DelegateMayRefuseATouch)
{
    auto delegate = std::make_shared<Refuser>();
    delegate->limitY = 146;
    auto tap = add<TapGestureRecognizer>();
    tap->setDelegate(delegate);
    int count = 0;
    tap->addAction([&](GestureRecognizer&) { ++count; });
    // The first tap lies exactly on the limit and is accepted; the second is below it and refused.
    // Two taps lead to two questions, so the delegate is asked once per touch.
    input_->tap({100, 146});
    input_->tap({100, 300});
    EXPECT_EQ(count, 1);
    EXPECT_EQ(delegate->asked, 2);
}

TEST_F(GestureTest, ButtonInsideATappableViewGetsItsTap)
{
    int taps = 0, presses = 0;
    auto tap = add<TapGestureRecognizer>();
    tap->addAction([&](GestureRecognizer&) { ++taps; });
    auto button = Button::withType(Button::Type::Custom, {50, 50, 44, 44});
    button->addAction([&](Control&) { ++presses; }, ControlEventTouchUpInside);
    area_->addSubview(button);
    // The button's centre, (72, 72), also lies inside area_, yet the button's action runs and the
    // tap recogniser stays silent. The tap at (200, 200) misses the button and reaches the
    // recogniser, which shows that it was working all along.
    input_->tap(*button);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(taps, 0);
    input_->tap({200, 200});
    EXPECT_EQ(taps, 1);
}

TEST_F(GestureTest, SeveralRecognisersOnOneViewOnlyOneActs)
{
    std::vector<State> pans, pinches;
    add<PanGestureRecognizer>(&pans);
    add<PinchGestureRecognizer>(&pinches);
    // The fingers part around a fixed centre. Both recognisers watch the same touches, but once
    // the pinch acts the pan must not report a single state.
    input_->pinch({160, 240}, 80, 200);
    EXPECT_FALSE(pinches.empty());
    EXPECT_TRUE(pans.empty());
}

struct Together : GestureRecognizerDelegate {
    bool gestureRecognizerShouldRecognizeSimultaneouslyWith(GestureRecognizer&, GestureRecognizer&) override
    {
        return true;
    }
};

TEST_F(GestureTest, DelegateLetsRecognisersActTogether)
{
    auto together = std::make_shared<Together>();
    std::vector<State> pinches, rotations;
    auto pinch = add<PinchGestureRecognizer>(&pinches);
    auto rotation = add<RotationGestureRecognizer>(&rotations);
    // Only the pinch gets the delegate. One yes is enough for both to act, so the rotation needs
    // none.
    pinch->setDelegate(together);
    // Spread and turn at once.
    uint64_t a = 1, b = 2;
    // The fingers start 50 points either side of (160, 240). The touches are sent by hand because
    // this movement has to spread and turn within the same steps.
    window_->sendTouches({{a, TouchPhase::Began, {110, 240}}, {b, TouchPhase::Began, {210, 240}}});
    for (int i = 1; i <= 10; ++i) {
        // At the last step the angle is 0.5 radians and the radius 130, so the fingers have gone
        // from 100 to 260 points apart. v and its opposite keep them on either side of the centre.
        double angle = 0.05 * i, r = 50 + 8 * i;
        Point v{std::cos(angle) * r, std::sin(angle) * r};
        window_->sendTouches({{a, TouchPhase::Moved, Point{160, 240} - v}, {b, TouchPhase::Moved, Point{160, 240} + v}});
    }
    window_->sendTouches({{a, TouchPhase::Ended, {0, 0}}, {b, TouchPhase::Ended, {0, 0}}});
    EXPECT_FALSE(pinches.empty());
    EXPECT_FALSE(rotations.empty());
}

// Answers yes only for the pair it was told about.
struct TogetherWith : GestureRecognizerDelegate {
    // Compared by address and never followed. Null matches no recogniser, so leaving it unset
    // makes the answer no.
    GestureRecognizer* partner = nullptr;
    int asked = 0;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWith(GestureRecognizer&, GestureRecognizer& other) override
    {
        ++asked;
        return &other == partner;
    }
};

TEST_F(GestureTest, TwoTapsOnOneViewActTogetherOnlyWhenTheDelegateSaysSo)
{
    struct Case {
        const char* name;
        bool delegateOnSecond;
        bool answer;
        int firstTaps, secondTaps;
    };
    const Case cases[] = {
        {"no delegate: the first one added takes the tap", false, false, 1, 0},
        {"the delegate answers no", true, false, 1, 0},
        {"the delegate answers yes", true, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with a fresh view. Recognisers left on the old one would still hold
        // pointers to the state vectors of the previous row, which no longer exist.
        area_->removeFromSuperview();
        area_ = View::create<TouchLog>({0, 0, 320, 480});
        window_->addSubview(area_);
        std::vector<State> first, second;
        auto own = add<TapGestureRecognizer>(&first);
        auto added = add<TapGestureRecognizer>(&second);
        added->setCancelsTouchesInView(false);
        auto delegate = std::make_shared<TogetherWith>();
        delegate->partner = c.answer ? own.get() : nullptr;
        // In the first row the delegate exists but is not attached, so its count must stay at 0;
        // in the other two it must have been asked.
        if (c.delegateOnSecond)
            added->setDelegate(delegate);
        input_->tap({100, 100});
        EXPECT_EQ(static_cast<int>(first.size()), c.firstTaps);
        EXPECT_EQ(static_cast<int>(second.size()), c.secondTaps);
        EXPECT_EQ(delegate->asked > 0, c.delegateOnSecond);
        // The next tap is decided again, the same way.
        input_->tap({200, 300});
        // The vectors are not cleared, so the same outcome twice gives double the counts, and a 0
        // stays 0.
        EXPECT_EQ(static_cast<int>(first.size()), 2 * c.firstTaps);
        EXPECT_EQ(static_cast<int>(second.size()), 2 * c.secondTaps);
    }
}

TEST_F(GestureTest, TargetThatHasGoneIsSkipped)
{
    struct Target {
        int calls = 0;
        void handle(GestureRecognizer&) { ++calls; }
    };
    auto target = std::make_shared<Target>();
    auto tap = add<TapGestureRecognizer>();
    tap->addTarget(target, &Target::handle);
    tap->addTarget(target, &Target::handle);  // the same pair once
    input_->tap({10, 10});
    EXPECT_EQ(target->calls, 1);
    std::weak_ptr<Target> gone = target;
    // No other strong reference is left in the test, so expiry here means that the recogniser
    // holds its target weakly.
    target.reset();
    EXPECT_TRUE(gone.expired());
    input_->tap({10, 10});  // nothing to call, nothing kept alive
}

// Records the tap count of every touch that comes down on it.
class TapCountLog : public View {
public:
    // The count is read at touch-down, so it must already be right before the finger lifts.
    void touchesBegan(const TouchSet& touches, const Event&) override
    {
        for (const auto& t : touches)
            counts.push_back(t->tapCount());
    }
    std::vector<int> counts;
};

TEST_F(GestureTest, QuickTapsAtOnePlaceCountUpSlowOrFarOnesStartAgain)
{
    auto log = View::create<TapCountLog>({0, 0, 320, 480});
    area_->addSubview(log);

    input_->tap({100, 100}, 2);
    EXPECT_EQ(log->counts, (std::vector<int>{1, 2}));

    // A second's pause ends the run of taps; without it the next tap could carry on the count from
    // the part before.
    advance(1);
    log->counts.clear();
    input_->tap({100, 100});
    // Half a second is too long between two taps, so the count starts again at 1 although the
    // place is the same.
    input_->wait(0.5);
    input_->tap({100, 100});
    EXPECT_EQ(log->counts, (std::vector<int>{1, 1}));

    advance(1);
    log->counts.clear();
    input_->tap({100, 100});
    // A tenth of a second is quick enough, so here it is the distance of 100 points that starts
    // the count again.
    input_->wait(0.1);
    input_->tap({200, 100});
    EXPECT_EQ(log->counts, (std::vector<int>{1, 1}));

    // A little off the first tap still counts as the same place.
    advance(1);
    log->counts.clear();
    input_->tap({100, 100});
    input_->wait(0.1);
    // (110, 105) is about 11 points from the first tap, still near enough to count as the second.
    input_->tap({110, 105});
    EXPECT_EQ(log->counts, (std::vector<int>{1, 2}));
}

TEST_F(GestureTest, DoubleTapRecogniserFiresOnceForTwoQuickTaps)
{
    auto twice = add<TapGestureRecognizer>();
    twice->setNumberOfTapsRequired(2);
    int fired = 0;
    twice->addAction([&](GestureRecognizer&) { ++fired; });

    input_->tap({100, 100}, 2);
    advance(1);
    // fired is never reset, so the 1 expected after the later parts means that neither the slow
    // pair nor the distant pair added to it.
    EXPECT_EQ(fired, 1);

    input_->tap({100, 100});
    input_->wait(0.5);
    input_->tap({100, 100});
    advance(1);
    EXPECT_EQ(fired, 1);

    // Two quick taps far apart are two single taps, not a double tap.
    input_->tap({100, 100});
    input_->tap({200, 100});
    advance(1);
    EXPECT_EQ(fired, 1);
}

}  // namespace
