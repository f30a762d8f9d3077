/*
 * Pins down how views place, order, lay out and hit-test themselves, and the transform arithmetic
 * beneath that. Centre, bounds size and transform determine a view's frame, and the conversion and
 * hit tests apply the same geometry through the tree. Tests that touch, draw or convert to window
 * coordinates first attach their views to window_; those on frames, order and tags work on loose
 * views. Pixels can be read only after render(). The transform tests need no window and compare
 * the 3-D matrices with the flat ones.
 */
#include "platform/core/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/graphics/Transform3D.h"
#include "platform/ui/View.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

using namespace platform;

namespace {

class ViewTest : public testsupport::UiTest {};

// The tolerance absorbs rounding from the sines and divisions behind a frame; exact equality would
// fail on a quarter turn, whose cosine is not quite 0.
void expectRect(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

// A view that records every frame it is given, as the sphere and the popover do.
class FrameRecorder : public View {
public:
    // The base call comes first so that boundsAfter sees the bounds that result from this frame,
    // not the earlier ones.
    void setFrame(const Rect& frame) override
    {
        View::setFrame(frame);
        framesSet.push_back(frame);
        boundsAfter = bounds();
    }
    std::vector<Rect> framesSet;
    Rect boundsAfter;
};

TEST_F(ViewTest, CreationGoesThroughTheOverriddenSetFrame)
{
    // A virtual call made from a base constructor would not reach the override, so create has to
    // set the frame once the whole object exists. Exactly one recorded frame also shows that it is
    // not set twice.
    auto view = View::create<FrameRecorder>({10, 20, 300, 200});
    ASSERT_EQ(view->framesSet.size(), 1u);
    expectRect(view->framesSet[0], {10, 20, 300, 200});
    expectRect(view->boundsAfter, {0, 0, 300, 200});
}

TEST_F(ViewTest, FrameBoundsAndCentreFollowEachOther)
{
    auto view = View::create({10, 20, 100, 50});
    // The centre is the origin plus half the size: 10 + 50 and 20 + 25.
    EXPECT_EQ(view->center(), (Point{60, 45}));
    // The size shrinks about (60, 45), so the frame's origin becomes 60 - 20 and 45 - 5, which is
    // (40, 40).
    view->setBounds({0, 0, 40, 10});  // keeps the centre
    expectRect(view->frame(), {40, 40, 40, 10});
    view->setCenter({0, 0});
    expectRect(view->frame(), {-20, -5, 40, 10});
    view->setBounds({30, 5, 40, 10});  // an origin only scrolls the content
    expectRect(view->frame(), {-20, -5, 40, 10});
}

TEST_F(ViewTest, TransformedFrameIsTheBoundingBox)
{
    // All cases start from centre (85, 50) and size 120 by 50. Halving gives 60 by 25, with its
    // origin at 85 - 30 = 55 and 50 - 12.5 = 37.5. A quarter turn swaps the sides to 50 by 120, so
    // the origin is (60, -10).
    struct Case {
        AffineTransform transform;
        Rect frame;
    } cases[] = {
        {AffineTransform::scale(0.5, 0.5), {55, 37.5, 60, 25}},
        {AffineTransform::scale(2, 1), {-35, 25, 240, 50}},
        {AffineTransform::rotation(M_PI / 2), {60, -10, 50, 120}},
        {AffineTransform::translation(5, -5), {30, 20, 120, 50}},
    };
    for (const auto& c : cases) {
        auto view = View::create({25, 25, 120, 50});
        view->setTransform(c.transform);
        expectRect(view->frame(), c.frame);
        // A transform changes only the derived frame; bounds and centre keep the values they had
        // before it.
        EXPECT_EQ(view->bounds().size, (Size{120, 50}));
        EXPECT_EQ(view->center(), (Point{85, 50}));
    }
}

TEST_F(ViewTest, FrameOfAScaledViewKeepsTheScale)
{
    // The sphere reads the frame width after scaling and sets centres only.
    auto item = View::create({0, 0, 120, 50});
    item->setTransform(AffineTransform::scale(0.5, 0.5));
    EXPECT_DOUBLE_EQ(item->frame().width(), 60);
    // Setting a frame works backwards through the transform: 30 by 10 on screen at half scale
    // needs bounds of 60 by 20, and the centre is the middle of the new frame.
    item->setFrame({0, 0, 30, 10});
    EXPECT_EQ(item->bounds().size, (Size{60, 20}));
    EXPECT_EQ(item->center(), (Point{15, 5}));
}

TEST_F(ViewTest, SubviewOrderIsStableAndMovesAreExplicit)
{
    auto parent = View::create({0, 0, 100, 100});
    // Holding the children here keeps them alive after they leave the parent, so they can still be
    // asked for their superview and added elsewhere.
    std::vector<std::shared_ptr<View>> children;
    for (int i = 0; i < 4; ++i) {
        children.push_back(View::create({0, 0, 10, 10}));
        children.back()->setTag(i + 1);
        parent->addSubview(children.back());
    }
    // Reads the live list from back to front each time it is called; the tags are the creation
    // order, 1 to 4.
    auto tags = [&] {
        std::vector<int> t;
        for (auto& v : parent->subviews())
            t.push_back(v->tag());
        return t;
    };
    EXPECT_EQ(tags(), (std::vector<int>{1, 2, 3, 4}));
    parent->addSubview(children[1]);  // again: to the top
    EXPECT_EQ(tags(), (std::vector<int>{1, 3, 4, 2}));
    // From 1, 3, 4, 2 the first call gives 3, 4, 2, 1, and the second then moves 4 to the back.
    parent->bringSubviewToFront(children[0].get());
    parent->sendSubviewToBack(children[3].get());
    EXPECT_EQ(tags(), (std::vector<int>{4, 3, 2, 1}));
    // The view is already a child, so this moves it: tag 1 leaves the top and lands directly
    // behind tag 3, with no duplicate entry.
    parent->insertSubviewBelow(children[0], children[2].get());
    EXPECT_EQ(tags(), (std::vector<int>{4, 1, 3, 2}));
    children[2]->removeFromSuperview();
    EXPECT_EQ(tags(), (std::vector<int>{4, 1, 2}));
    EXPECT_EQ(children[2]->superview(), nullptr);

    auto other = View::create({0, 0, 10, 10});
    other->addSubview(children[0]);  // moving takes it from its old parent
    EXPECT_EQ(tags(), (std::vector<int>{4, 2}));
    EXPECT_EQ(children[0]->superview(), other.get());
}

TEST_F(ViewTest, ViewWithTagSearchesDepthFirstInOrder)
{
    auto root = View::create();
    auto a = View::create(), b = View::create(), deep = View::create();
    a->setTag(5);
    deep->setTag(7);
    b->setTag(7);
    a->addSubview(deep);
    root->addSubview(a);
    root->addSubview(b);
    // Two views carry tag 7. The nested one wins because a's whole subtree is searched before b; a
    // level-by-level search would find b first.
    EXPECT_EQ(root->viewWithTag(7), deep.get());
    EXPECT_EQ(root->viewWithTag(5), a.get());
    EXPECT_EQ(root->viewWithTag(9), nullptr);
}

TEST_F(ViewTest, AutoresizingSharesTheChange)
{
    // The parent grows by 100 both ways, from 100 by 50 to 200 by 150. Whatever the mask leaves
    // flexible takes up that change: a flexible width goes from 80 to 180, and a flexible left
    // margin from 10 to 110. With both side margins flexible, each 10 at the start, they take 50
    // each and x becomes 60.
    struct Case {
        unsigned mask;
        Rect after;
    } cases[] = {
        {AutoresizingNone, {10, 10, 80, 30}},
        {AutoresizingFlexibleWidth, {10, 10, 180, 30}},
        {AutoresizingFlexibleWidth | AutoresizingFlexibleHeight, {10, 10, 180, 130}},
        {AutoresizingFlexibleLeftMargin, {110, 10, 80, 30}},
        {AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin, {60, 10, 80, 30}},
        {AutoresizingFlexibleTopMargin | AutoresizingFlexibleBottomMargin, {10, 60, 80, 30}},
    };
    for (const auto& c : cases) {
        auto parent = View::create({0, 0, 100, 50});
        auto child = View::create({10, 10, 80, 30});
        // The mask and the parent must both be set before the parent's frame changes, because the
        // child is adjusted in response to that change.
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame({0, 0, 200, 150});
        expectRect(child->frame(), c.after);
    }
}

TEST_F(ViewTest, ConversionFollowsCentresTransformsAndScrolling)
{
    auto outer = View::create({100, 100, 200, 200});
    auto inner = View::create({10, 20, 50, 50});
    outer->addSubview(inner);
    window_->addSubview(outer);
    // A null view stands for the window's coordinates: 100 + 10 and 100 + 20.
    EXPECT_EQ(inner->convertPointToView({0, 0}, nullptr), (Point{110, 120}));
    // The bounds origin is subtracted on the way out, so y drops from 120 to 90, and it is added
    // again on the way in.
    outer->setBounds({0, 30, 200, 200});  // scrolled down by 30
    EXPECT_EQ(inner->convertPointToView({0, 0}, nullptr), (Point{110, 90}));
    EXPECT_EQ(outer->convertPointFromView({110, 90}, nullptr), (Point{10, 20}));
    outer->setBounds({0, 0, 200, 200});
    outer->setTransform(AffineTransform::scale(2, 2));  // about its centre (200, 200)
    // The point is (10, 20) in outer, which is (-90, -80) from its middle. Doubled, that is (-180,
    // -160) from the centre (200, 200), giving (20, 40).
    Point p = inner->convertPointToView({0, 0}, nullptr);
    EXPECT_NEAR(p.x, 20, 1e-9);
    EXPECT_NEAR(p.y, 40, 1e-9);
    Point back = inner->convertPointFromView(p, nullptr);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
    // Converting to the direct parent stops inside it, so outer's own doubling does not enter and
    // the result is inner's plain frame.
    Rect r = inner->convertRectToView(inner->bounds(), outer.get());
    expectRect(r, {10, 20, 50, 50});
}

TEST_F(ViewTest, LayoutRunsOnceWhenAskedBeforeDrawing)
{
    struct Counting : View {
        int layouts = 0;
        void layoutSubviews() override { ++layouts; }
    };
    auto view = View::create<Counting>({0, 0, 50, 50});
    window_->addSubview(view);
    render();
    EXPECT_EQ(view->layouts, 1);
    render();
    EXPECT_EQ(view->layouts, 1);
    // The new size asks for layout again; the second render above had nothing pending and left the
    // count alone.
    view->setBounds({0, 0, 60, 60});
    render();
    EXPECT_EQ(view->layouts, 2);
}

TEST_F(ViewTest, HitTestingPassesOverHiddenFadedAndInertViews)
{
    auto base = View::create({0, 0, 320, 480});
    window_->addSubview(base);
    auto under = View::create({10, 10, 100, 100});
    auto over = View::create({10, 10, 100, 100});
    base->addSubview(under);
    base->addSubview(over);
    // The point lies in both overlapping views, so the answer shows which one is eligible; over
    // was added last and is in front.
    auto hit = [&] { return window_->hitTest({50, 50}, nullptr); };
    EXPECT_EQ(hit(), over.get());
    over->setHidden(true);
    EXPECT_EQ(hit(), under.get());
    over->setHidden(false);
    over->setAlpha(0.005);
    EXPECT_EQ(hit(), under.get());
    over->setAlpha(1);
    over->setUserInteractionEnabled(false);
    EXPECT_EQ(hit(), under.get());
    under->setUserInteractionEnabled(false);
    EXPECT_EQ(hit(), base.get());
    // A child outside its parent's bounds is not reached through the parent.
    auto stray = View::create({150, 0, 40, 40});
    // Under must take touches again here, or it would be passed over for that reason and the
    // bounds rule would go untested. Stray covers x from 160 to 200 in the window, while under
    // ends at 110.
    under->setUserInteractionEnabled(true);
    under->addSubview(stray);
    EXPECT_EQ(window_->hitTest({170, 20}, nullptr), base.get());
    // Labels take no touches unless told.
    auto label = View::create<Label>({200, 200, 50, 20});
    base->addSubview(label);
    EXPECT_EQ(window_->hitTest({210, 210}, nullptr), base.get());
}

TEST_F(ViewTest, HigherZPositionIsHitAndDrawnFirstWhateverTheOrder)
{
    auto a = View::create({0, 0, 100, 100});
    auto b = View::create({0, 0, 100, 100});
    a->setBackgroundColor(Color::redColor());
    b->setBackgroundColor(Color::blueColor());
    window_->addSubview(a);
    window_->addSubview(b);
    EXPECT_EQ(window_->hitTest({50, 50}, nullptr), b.get());
    // The depths reverse the order of adding, where b was in front. Hit testing and drawing have
    // to agree on this, otherwise a touch would go to a view that is covered.
    a->layer().setZPosition(0.8);
    b->layer().setZPosition(0.2);
    EXPECT_EQ(window_->hitTest({50, 50}, nullptr), a.get());
    render();
    // View a is red and b is blue, so full red at a shared point means a was painted over b.
    EXPECT_EQ(testsupport::red(pixel(50, 50)), 255);
    EXPECT_EQ(window_->subviews()[0], a);  // the list keeps its order
}

TEST_F(ViewTest, AViewScaledToNothingIsNeverHit)
{
    auto base = View::create({0, 0, 320, 480});
    window_->addSubview(base);
    auto shrunk = View::create({0, 0, 120, 50});
    base->addSubview(shrunk);
    shrunk->setCenter({60, 30});
    shrunk->setTransform(AffineTransform::scale(0, 0));
    // Anywhere, even far from it: its transform would map every point onto its centre.
    for (Point p : {Point{60, 30}, Point{200, 300}, Point{10, 400}})
        EXPECT_EQ(window_->hitTest(p, nullptr), base.get()) << p.x << "," << p.y;
    // A tiny but invertible scale is hit as usual: the view covers 1.2 by 0.5 points around (60,
    // 30), which takes in the first point and not the second.
    shrunk->setTransform(AffineTransform::scale(0.01, 0.01));
    EXPECT_EQ(window_->hitTest({60, 30}, nullptr), shrunk.get());
    EXPECT_EQ(window_->hitTest({200, 300}, nullptr), base.get());
}

TEST_F(ViewTest, OverriddenHitTestCanCatchEveryTouch)
{
    // A full-screen catcher that reports touches outside its content and absorbs them.
    struct Catcher : View {
        int outside = 0;
        View* hitTest(Point p, const Event* e) override
        {
            View* hit = View::hitTest(p, e);
            // The event may be null, as in the direct hitTest calls of other tests, so it is
            // checked before its type is read. Only touches that land on the catcher itself count,
            // not those on its bubble.
            if (hit == this && e && e->type() == Event::Type::Touches)
                ++outside;
            return hit;
        }
    };
    auto under = View::create({0, 0, 320, 480});
    window_->addSubview(under);
    auto catcher = View::create<Catcher>({0, 0, 320, 480});
    auto bubble = View::create({100, 100, 100, 100});
    catcher->addSubview(bubble);
    window_->addSubview(catcher);
    input_->tap({20, 20});
    // One whole tap, press and release, adds just one, so the override may safely count per touch.
    EXPECT_EQ(catcher->outside, 1);
    // This point is inside the bubble, which is the view hit, so the count stays at 1.
    input_->tap({150, 150});
    EXPECT_EQ(catcher->outside, 1);
}

void expectTransform(const AffineTransform& actual, const AffineTransform& expected)
{
    EXPECT_NEAR(actual.a, expected.a, 1e-12);
    EXPECT_NEAR(actual.b, expected.b, 1e-12);
    EXPECT_NEAR(actual.c, expected.c, 1e-12);
    EXPECT_NEAR(actual.d, expected.d, 1e-12);
    EXPECT_NEAR(actual.tx, expected.tx, 1e-12);
    EXPECT_NEAR(actual.ty, expected.ty, 1e-12);
}

using MainThreadDeathTest = ViewTest;

// GoogleTest runs suites whose names end in DeathTest before the others, which is why the fixture
// gets a second name.
TEST_F(MainThreadDeathTest, AUiCallOffTheMainThreadStopsADebugBuild)
{
#ifdef NDEBUG
    GTEST_SKIP() << "release builds do not check";
#else
    // In this style the child process starts the test program afresh and runs this test up to the
    // fatal call, instead of carrying on from a bare fork, which is fragile once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto view = View::create<Label>({10, 30, 100, 20});
    window_->addSubview(view);
    struct Case {
        const char* where;
        std::function<void()> call;
    };
    // Each name is the function expected in the message. The second case calls addSubview but
    // expects insertSubview, so the check sits in the function that addSubview goes through.
    const Case cases[] = {
        {"setNeedsDisplay", [&] { view->setNeedsDisplay(); }},
        {"insertSubview", [&] { view->addSubview(View::create()); }},
        {"sendTouches", [&] { window_->sendTouches({{1, TouchPhase::Began, {20, 40}}}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // The thread lives only in the child process; the parent matches the child's error output
        // against the pattern and goes on to the next case.
        EXPECT_DEATH(std::thread(c.call).join(), std::string(c.where) + " called off the main thread");
    }
    // On the main thread nothing is said.
    view->setNeedsDisplay();
    EXPECT_TRUE(isMainThread());
#endif
}

TEST(TransformTest, TurningAboutTheZAxisIsTheFlatRotation)
{
    for (double angle : {0.3, -1.2, M_PI / 2}) {
        SCOPED_TRACE(angle);
        Transform3D turn = Transform3D::rotation(angle, 0, 0, 1);
        expectTransform(turn.affine(), AffineTransform::rotation(angle));
        // The axis need not be of unit length; depth stays as it was.
        Transform3D longAxis = Transform3D::rotation(angle, 0, 0, 5);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(longAxis.m[i][j], turn.m[i][j], 1e-12);
        // Depth is compared exactly: a turn about z must not bring even a rounding error into it.
        EXPECT_EQ(turn.m[2][2], 1);
        Transform3D::Vector p = turn.apply({3, 4, 7});
        Point flat = AffineTransform::rotation(angle).apply({3, 4});
        EXPECT_NEAR(p.x, flat.x, 1e-12);
        EXPECT_NEAR(p.y, flat.y, 1e-12);
        EXPECT_NEAR(p.z, 7, 1e-12);
    }
}

TEST(TransformTest, ConcatAppliesItselfFirstThenTheOther)
{
    auto move = Transform3D::translation(10, 0, 0);
    auto grow = Transform3D::scale(2, 3, 1);
    // Moving first gives (1 + 10) * 2 = 22; growing first, below, gives 1 * 2 + 10 = 12. The
    // different results show which operand acts first.
    Transform3D::Vector moveThenGrow = move.concat(grow).apply({1, 1, 0});
    EXPECT_EQ(moveThenGrow.x, 22);
    EXPECT_EQ(moveThenGrow.y, 3);
    Transform3D::Vector growThenMove = grow.concat(move).apply({1, 1, 0});
    EXPECT_EQ(growThenMove.x, 12);
    EXPECT_EQ(growThenMove.y, 3);

    // The same order as the flat transforms, whose concat the 3-D one extends.
    AffineTransform first = AffineTransform::rotation(0.4).translated(5, -2);
    AffineTransform then = AffineTransform::scale(2, 0.5).translated(-7, 1);
    expectTransform(Transform3D::fromAffine(first).concat(Transform3D::fromAffine(then)).affine(), first.concat(then));
    EXPECT_TRUE(Transform3D::fromAffine(first).concat(Transform3D::identity()) == Transform3D::fromAffine(first));

    // A flat transform that cannot be inverted comes back unchanged.
    AffineTransform flat = AffineTransform::scale(0, 2).translated(3, 4);
    EXPECT_FALSE(flat.isInvertible());
    EXPECT_EQ(flat.inverted(), flat);
    expectTransform(first.concat(first.inverted()), AffineTransform::identity());
}

}  // namespace
