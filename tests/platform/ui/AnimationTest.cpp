/*
 * Checks view animations against a clock that moves only when a test advances it, so positions
 * between start and end can be compared with exact numbers. Setting a property inside an animate
 * block changes the model at once, while the presentation values travel from the old value to the
 * new one. The tests also pin down when a completion runs and with which flag: at the natural end,
 * on replacement, when the view goes away, or not at all after the animator is reset.
 */
#include "platform/ui/View.h"
#include "tests/support/UiTestSupport.h"

using namespace platform;

namespace {

class AnimationTest : public testsupport::UiTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because window_ is used right after it.
        UiTest::SetUp();
        view_ = View::create({0, 0, 100, 100});
        window_->addSubview(view_);
    }
    std::shared_ptr<View> view_;
};

TEST_F(AnimationTest, ModelChangesAtOnceAndTheScreenMovesAlongTheCurve)
{
    bool done = false;
    View::animate(1.0, 0, AnimationOptionCurveLinear, [&] { view_->setFrame({100, 0, 100, 100}); },
        [&](bool finished) { done = finished; });
    EXPECT_EQ(view_->frame().x(), 100);  // the model answers the new value
    EXPECT_EQ(view_->presentationFrame().x(), 0);
    advance(0.25);
    // A quarter of the second on a linear curve gives a quarter of the 100 points.
    EXPECT_NEAR(view_->presentationFrame().x(), 25, 1e-6);
    advance(0.25);
    EXPECT_NEAR(view_->presentationFrame().x(), 50, 1e-6);
    EXPECT_FALSE(done);
    advance(0.5);
    EXPECT_TRUE(done);
    EXPECT_EQ(view_->presentationFrame().x(), 100);
}

TEST_F(AnimationTest, CurvesTable)
{
    struct Case {
        AnimationCurve curve;
        double at, expected;
    } cases[] = {
        {AnimationCurve::Linear, 0.3, 0.3},
        {AnimationCurve::EaseInOut, 0.5, 0.5},
        {AnimationCurve::EaseInOut, 0.0, 0.0},
        {AnimationCurve::EaseInOut, 1.0, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(animationProgress(c.curve, c.at), c.expected, 1e-4);
    // Easing in lags behind linear time and easing out runs ahead of it; only the side is checked,
    // not the exact curve.
    EXPECT_LT(animationProgress(AnimationCurve::EaseIn, 0.3), 0.3);
    EXPECT_GT(animationProgress(AnimationCurve::EaseOut, 0.3), 0.3);
    EXPECT_LT(animationProgress(AnimationCurve::EaseInOut, 0.2), 0.2);
}

TEST_F(AnimationTest, AlphaTransformAndCentreInterpolate)
{
    view_->setAlpha(0);
    View::animate(0.2, 0, AnimationOptionCurveLinear, [&] {
        view_->setAlpha(1);
        // The two scales multiply to 1, so the transform ends as the identity, give or take
        // rounding.
        view_->setTransform(AffineTransform::scale(0.3, 0.3).concat(AffineTransform::scale(1 / 0.3, 1 / 0.3)));
        view_->setCenter({150, 50});
    });
    advance(0.1);
    EXPECT_NEAR(view_->presentationAlpha(), 0.5, 1e-6);
    // The frame 0, 0, 100, 100 puts the centre at x 50; half of the way to 150 is 100.
    EXPECT_NEAR(view_->presentationCenter().x, 100, 1e-6);
    advance(0.1);
    EXPECT_DOUBLE_EQ(view_->presentationAlpha(), 1);
}

TEST_F(AnimationTest, CompletionsMayStartTheNextStep)
{
    // The bounce of a panel: 0.2 s, then 0.13 s, then 0.13 s.
    std::vector<double> ends;
    double start = clock_->now();
    view_->setTransform(AffineTransform::scale(0.3, 0.3));
    // Each completion starts the next animation from inside itself, and one advance has to carry
    // all three. The ends add up to 0.2, 0.33 and 0.46, so a step must start at the exact end of
    // the one before, not at the end of the advance.
    View::animate(0.2, [&] { view_->setTransform(AffineTransform::scale(1.1, 1.1)); }, [&](bool) {
        ends.push_back(clock_->now() - start);
        View::animate(0.13, [&] { view_->setTransform(AffineTransform::scale(0.9, 0.9)); }, [&](bool) {
            ends.push_back(clock_->now() - start);
            View::animate(0.13, [&] { view_->setTransform(AffineTransform()); },
                [&](bool) { ends.push_back(clock_->now() - start); });
        });
    });
    advance(1);
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_NEAR(ends[0], 0.2, 1e-9);
    EXPECT_NEAR(ends[1], 0.33, 1e-9);
    EXPECT_NEAR(ends[2], 0.46, 1e-9);
    EXPECT_TRUE(view_->presentationTransform().isIdentity());
}

TEST_F(AnimationTest, DelayHoldsTheOldValueThenMoves)
{
    bool done = false;
    View::animate(0.7, 2.0, AnimationOptionCurveLinear, [&] { view_->setFrame({0, -480, 100, 100}); },
        [&](bool) { done = true; });
    advance(1.9);
    // 1.9 s is still inside the delay of 2 s. At 2.35 s the move has run 0.35 of its 0.7 s, which
    // is half of -480, and at 2.7 s it is over.
    EXPECT_EQ(view_->presentationFrame().y(), 0);
    advance(0.45);
    EXPECT_NEAR(view_->presentationFrame().y(), -240, 1e-6);
    advance(0.35);
    EXPECT_TRUE(done);
}

TEST_F(AnimationTest, ReplacedAnimationCompletesUnfinishedAndTheNewOneStartsWhereItStood)
{
    std::vector<bool> results;
    View::animate(1.0, 0, AnimationOptionCurveLinear, [&] { view_->setAlpha(0); },
        [&](bool finished) { results.push_back(finished); });
    advance(0.5);
    // Alpha stands at 0.5 when the second animation takes over. The first one's completion gets
    // false within this very call, as the check below comes before any advance. From 0.5 to 1,
    // half of the second animation gives 0.75; a start from the model's 0 would give 0.5.
    View::animate(1.0, 0, AnimationOptionCurveLinear, [&] { view_->setAlpha(1); },
        [&](bool finished) { results.push_back(finished); });
    EXPECT_EQ(results, (std::vector<bool>{false}));
    EXPECT_NEAR(view_->presentationAlpha(), 0.5, 1e-6);
    advance(0.5);
    EXPECT_NEAR(view_->presentationAlpha(), 0.75, 1e-6);
    advance(0.5);
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
}

TEST_F(AnimationTest, AnimationWithNothingToMoveStillCompletesLater)
{
    bool done = false;
    View::animate(0.3, [] {}, [&](bool) { done = true; });
    EXPECT_FALSE(done);  // never inside the call
    advance(0.3);
    EXPECT_TRUE(done);
}

TEST_F(AnimationTest, ViewThatGoesAwayEndsItsAnimation)
{
    // Both flags start at the opposite of what is expected, so the test passes only if the
    // completion really sets them.
    bool finished = true, called = false;
    {
        // The blocks capture by reference, so nothing in them keeps the view alive past the
        // closing brace.
        auto temporary = View::create({0, 0, 10, 10});
        View::animate(1.0, [&] { temporary->setAlpha(0); }, [&](bool f) {
            finished = f;
            called = true;
        });
    }
    advance(0.1);
    EXPECT_TRUE(called);
    EXPECT_FALSE(finished);
}

TEST_F(AnimationTest, MovingViewRedrawsTheWindow)
{
    // Draws what the set-up left pending, so that a later request can only come from the
    // animation.
    window_->displayIfNeeded();
    EXPECT_FALSE(window_->needsDisplay());
    View::animate(0.5, [&] { view_->setCenter({200, 200}); });
    advance(0.1);
    EXPECT_TRUE(window_->needsDisplay());
    // Runs past the end of the 0.5 s animation, so the draw that follows shows the final state.
    advance(1);
    window_->displayIfNeeded();
    advance(1);
    EXPECT_FALSE(window_->needsDisplay());  // nothing moves, nothing to draw
}

}  // namespace

namespace {

TEST_F(AnimationTest, ACompletionHoldingTheLastReferenceToItsViewCanBeDropped)
{
    auto view = View::create({0, 0, 10, 10});
    window_->addSubview(view);
    // The completions capture the view by value, and these two copies are what keeps it alive
    // after the reset below. The view is therefore destroyed while the animator is dropping its
    // completions, when the last copy goes.
    View::animate(0.5, [&] { view->setAlpha(0); }, [view](bool) {});
    View::animate(0.5, [&] { view->setCenter({50, 50}); }, [view](bool) {});
    view->removeFromSuperview();
    std::weak_ptr<View> gone = view;
    view.reset();
    EXPECT_FALSE(gone.expired());
    Animator::shared().reset();  // the completions, and with them the view, go
    EXPECT_TRUE(gone.expired());
}

}  // namespace
