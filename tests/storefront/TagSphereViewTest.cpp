#include "platform/graphics/Color.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/RotationGestureRecognizer.h"
#include "platform/ui/SyntheticInput.h"
#include "platform/ui/Window.h"
#include "storefront/TSGoldenSectionSpiral.h"
#include "storefront/TSMatrix.h"
#include "storefront/TagSphereView.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr double kFourDecimals = 0.00005;
constexpr double kDegree = M_PI / 180;
// Where the tests put a sphere of the search screen's size in the window.
constexpr Rect kSphereFrame{10, 100, 300, 200};

void expectNear(const TSPoint& actual, const TSPoint& expected, double tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// --- The spiral and the matrices -----------------------------------------------------

TEST(TSGoldenSectionSpiral, GivesTheSpiralsPoints)
{
    struct Case {
        int n;
        std::vector<TSPoint> points;
    };
    const Case cases[] = {
        {-3, {}},
        {0, {}},
        {1, {{1, 0, 0}}},
        {2, {{0.8660f, -0.5f, 0}, {-0.6386f, 0.5f, 0.5850f}}},
        {3, {{0.7454f, -0.6667f, 0}, {-0.7374f, 0, 0.6755f}, {0.0652f, 0.6667f, -0.7425f}}},
    };
    for (const auto& c : cases) {
        auto points = TSGoldenSectionSpiral::sphere(c.n);
        ASSERT_EQ(points.size(), c.points.size()) << "n = " << c.n;
        for (size_t i = 0; i < points.size(); ++i)
            expectNear(points[i], c.points[i], kFourDecimals, "n = " + std::to_string(c.n) + ", point " + std::to_string(i));
    }
}

TEST(TSGoldenSectionSpiral, SpreadsItsPointsOverTheWholeSphereFromTopToBottom)
{
    auto points = TSGoldenSectionSpiral::sphere(50);
    ASSERT_EQ(points.size(), 50u);
    for (size_t i = 0; i < points.size(); ++i) {
        const auto& p = points[i];
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1, 1e-5) << i;
        if (i > 0) {
            EXPECT_GT(p.y, points[i - 1].y) << i;
        }
    }
    EXPECT_NEAR(points.front().y, -0.98, 1e-5);
    EXPECT_NEAR(points.back().y, 0.98, 1e-5);
}

TSMatrix matrix(int rows, int columns, std::initializer_list<std::initializer_list<float>> values)
{
    TSMatrix m;
    m.rows = rows;
    m.columns = columns;
    int i = 0;
    for (const auto& row : values) {
        int j = 0;
        for (float v : row)
            m.data[i][j++] = v;
        ++i;
    }
    return m;
}

void expectMatrix(const TSMatrix& actual, const TSMatrix& expected, const std::string& what)
{
    EXPECT_EQ(actual.rows, expected.rows) << what;
    EXPECT_EQ(actual.columns, expected.columns) << what;
    for (int i = 0; i < TSMatrix::kMaxSize; ++i)
        for (int j = 0; j < TSMatrix::kMaxSize; ++j)
            EXPECT_NEAR(actual.data[i][j], expected.data[i][j], 1e-6) << what << " (" << i << ", " << j << ")";
}

TEST(TSMatrix, MultipliesRowsByColumnsOfWhateverSize)
{
    struct Case {
        const char* what;
        TSMatrix a, b, product;
    };
    const Case cases[] = {
        {"a point moved", matrix(1, 4, {{1, 2, 3, 1}}), TSMatrixMakeTranslation(10, 20, 30),
            matrix(1, 4, {{11, 22, 33, 1}})},
        {"translations add up", TSMatrixMakeTranslation(1, 2, 3), TSMatrixMakeTranslation(-1, 5, 0),
            TSMatrixMakeTranslation(0, 7, 3)},
        {"two by three times three by two", matrix(2, 3, {{1, 2, 3}, {4, 5, 6}}),
            matrix(3, 2, {{7, 8}, {9, 10}, {11, 12}}), matrix(2, 2, {{58, 64}, {139, 154}})},
        // The sizes are not compared: A's columns say how far the sums run.
        {"sizes not compared", matrix(1, 2, {{1, 2}}), TSMatrixMakeTranslation(5, 6, 7), matrix(1, 4, {{1, 2, 0, 0}})},
        {"sizes beyond four count as four", matrix(9, 9, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}),
            matrix(4, 4, {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 2}}),
            matrix(4, 4, {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 2}})},
        {"no rows", matrix(0, 4, {}), TSMatrixMakeTranslation(1, 1, 1), matrix(0, 4, {})},
    };
    for (const auto& c : cases)
        expectMatrix(TSMatrixMultiply(c.a, c.b), c.product, c.what);
}

TEST(TSMatrix, TurnsAboutTheThreeAxesOfTheScreen)
{
    // A point (x, y, z) = (1, 2, 3) turned by 90 degrees; y grows downwards.
    struct Case {
        const char* what;
        TSMatrix turn;
        TSPoint turned;
    };
    const Case cases[] = {
        {"vertical axis: the front goes right", TagSphereView::rotationAboutVerticalAxis(90), {3, 2, -1}},
        {"horizontal axis: the front goes up", TagSphereView::rotationAboutHorizontalAxis(90), {1, -3, 2}},
        {"screen axis: clockwise", TagSphereView::rotationAboutScreenAxis(90), {-2, 1, 3}},
        {"no angle", TagSphereView::rotationAboutScreenAxis(0), {1, 2, 3}},
    };
    for (const auto& c : cases) {
        TSMatrix p = TSMatrixMultiply(matrix(1, 4, {{1, 2, 3, 1}}), c.turn);
        expectNear({p.data[0][0], p.data[0][1], p.data[0][2]}, c.turned, 1e-5, c.what);
        EXPECT_FLOAT_EQ(p.data[0][3], 1) << c.what;
    }
}

// --- The view ------------------------------------------------------------------------

class TagSphereViewTest : public testsupport::UiTest {
protected:
    std::shared_ptr<TagSphereView> sphere(const Rect& frame = kSphereFrame)
    {
        auto view = View::create<TagSphereView>(frame);
        window_->addSubview(view);
        return view;
    }
    // Items of the tag buttons' size, each of its own colour.
    static std::vector<std::shared_ptr<View>> items(int n)
    {
        std::vector<std::shared_ptr<View>> made;
        for (int i = 0; i < n; ++i) {
            auto item = View::create<View>({0, 0, 120, 50});
            item->setBackgroundColor(Color::rgb255(20 + 10 * i, 200 - 7 * i, (37 * i) % 256));
            made.push_back(item);
        }
        return made;
    }
    // The item whose point lies farthest from the given axis: its turns about it show best.
    static size_t farFromAxis(const TagSphereView& s, const std::function<double(const TSPoint&)>& radius)
    {
        size_t best = 0;
        for (size_t i = 0; i < s.pointMap().size(); ++i)
            if (radius(s.pointMap()[i]) > radius(s.pointMap()[best]))
                best = i;
        return best;
    }
    Point inWindow(const TagSphereView& s, Point p) const { return s.convertPointToView(p, nullptr); }
};

TEST_F(TagSphereViewTest, LaysAnItemOutByItsPointAndTheWidthItHadLastTime)
{
    auto s = sphere();
    EXPECT_FLOAT_EQ(TagSphereView::coordinateForNormalizedValue(1, 60), 60);
    EXPECT_FLOAT_EQ(TagSphereView::coordinateForNormalizedValue(0, 60), 30);
    EXPECT_FLOAT_EQ(TagSphereView::coordinateForNormalizedValue(-1, 60), 0);
    EXPECT_FLOAT_EQ(TagSphereView::coordinateForNormalizedValue(0.5f, 60), 45);
    EXPECT_FLOAT_EQ(TagSphereView::coordinateForNormalizedValue(-0.5f, 60), 15);

    auto item = View::create<View>({0, 0, 120, 50});
    s->addSubview(item);
    // First layout: range 300 - 2 x 120.
    s->layoutView(*item, {1, 0, 0});
    EXPECT_EQ(item->center(), (Point{180, 150}));
    EXPECT_EQ(item->transform(), AffineTransform::scale(0.5, 0.5));
    EXPECT_EQ(item->layer().zPosition(), 0.5);
    EXPECT_EQ(item->frame().width(), 60);
    // The next one measures the range with the scaled width: 300 - 2 x 60.
    s->layoutView(*item, {1, 0, 0});
    EXPECT_EQ(item->center(), (Point{240, 150}));
    // Front and back: full size above everything, nothing beneath everything.
    s->layoutView(*item, {0, 0, 1});
    EXPECT_EQ(item->transform(), AffineTransform::identity());
    EXPECT_EQ(item->layer().zPosition(), 1);
    s->layoutView(*item, {0, 0, -1});
    EXPECT_EQ(item->layer().zPosition(), 0);
    EXPECT_EQ(item->frame().width(), 0);
}

TEST_F(TagSphereViewTest, OneItemSitsAtTheRightOfTheRangeInTheMiddleAtHalfSize)
{
    auto s = sphere();
    auto one = items(1);
    s->setItems(one);
    ASSERT_EQ(s->subviews().size(), 1u);
    EXPECT_EQ(s->subviews()[0], one[0]);
    EXPECT_EQ(one[0]->tag(), 0);
    ASSERT_EQ(s->pointMap().size(), 1u);
    EXPECT_EQ(s->pointMap()[0], (TSPoint{1, 0, 0}));  // the tilt leaves it where it was
    // Laid out twice (placed, then tilted): the second time at its half width.
    EXPECT_EQ(one[0]->center(), (Point{240, 150}));
    EXPECT_EQ(one[0]->transform(), AffineTransform::scale(0.5, 0.5));
}

TEST_F(TagSphereViewTest, NewItemsStandOnTheSpiralTiltedByADegree)
{
    auto s = sphere();
    auto made = items(12);
    s->setItems(made);
    auto spiral = TSGoldenSectionSpiral::sphere(12);
    ASSERT_EQ(s->pointMap().size(), 12u);
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i]->tag(), static_cast<int>(i));
        EXPECT_EQ(made[i]->superview(), s.get());
        // As a downward drag tilts it: the front goes down by a degree.
        const TSPoint& p = spiral[i];
        TSPoint tilted{p.x, static_cast<float>(p.y * std::cos(kDegree) + p.z * std::sin(kDegree)),
            static_cast<float>(-p.y * std::sin(kDegree) + p.z * std::cos(kDegree))};
        expectNear(s->pointMap()[i], tilted, 1e-6, "item " + std::to_string(i));
        EXPECT_FLOAT_EQ(static_cast<float>(made[i]->layer().zPosition()), (1 + s->pointMap()[i].z) / 2) << i;
    }
}

TEST_F(TagSphereViewTest, SettingItemsAgainReplacesThem)
{
    auto s = sphere();
    auto first = items(5);
    s->setItems(first);
    auto second = items(3);
    s->setItems(second);
    ASSERT_EQ(s->subviews().size(), 3u);
    for (size_t i = 0; i < second.size(); ++i) {
        EXPECT_EQ(s->subviews()[i], second[i]);
        EXPECT_EQ(second[i]->tag(), static_cast<int>(i));
    }
    for (const auto& old : first)
        EXPECT_EQ(old->superview(), nullptr);
    EXPECT_EQ(s->pointMap().size(), 3u);
    EXPECT_EQ(s->items(), second);

    s->setItems({});
    EXPECT_TRUE(s->subviews().empty());
    EXPECT_TRUE(s->pointMap().empty());
}

TEST_F(TagSphereViewTest, TurnsAboutTheAxesTheFingerCrossed)
{
    using Map = std::function<TSPoint(const TSPoint&)>;
    struct Case {
        const char* what;
        TagSphereView::Location from, to;
        Map turned;
    };
    const Case cases[] = {
        {"right: the front goes right", {0, 0}, {0.5f, 0}, [](const TSPoint& p) { return TSPoint{p.z, p.y, -p.x}; }},
        {"left", {0.5f, 0}, {0, 0}, [](const TSPoint& p) { return TSPoint{-p.z, p.y, p.x}; }},
        {"up: the front goes up", {0, 0.5f}, {0, 0}, [](const TSPoint& p) { return TSPoint{p.x, -p.z, p.y}; }},
        {"down", {0, 0}, {0, 0.5f}, [](const TSPoint& p) { return TSPoint{p.x, p.z, -p.y}; }},
        // Horizontal first, then vertical.
        {"right and up", {0, 0.5f}, {0.5f, 0}, [](const TSPoint& p) { return TSPoint{p.z, p.x, p.y}; }},
        // Not more than 0.033 of the width along either axis.
        {"within the threshold", {0.2f, 0.2f}, {0.232f, 0.168f}, [](const TSPoint& p) { return p; }},
        {"nowhere", {0.4f, 0.4f}, {0.4f, 0.4f}, [](const TSPoint& p) { return p; }},
    };
    auto s = sphere();
    s->setItems(items(10));
    for (const auto& c : cases) {
        auto before = s->pointMap();
        s->rotateSphereByAngle(90, c.from, c.to);
        for (size_t i = 0; i < before.size(); ++i)
            expectNear(s->pointMap()[i], c.turned(before[i]), 1e-5, std::string(c.what) + ", item " + std::to_string(i));
    }
}

TEST_F(TagSphereViewTest, ADragTurnsADegreeAMoveOnceBeyondTheThresholdOfItsDirection)
{
    auto s = sphere();
    s->setItems(items(10));
    size_t probe = farFromAxis(*s, [](const TSPoint& p) { return std::hypot(p.x, p.z); });
    auto angle = [&] { return std::atan2(s->pointMap()[probe].x, s->pointMap()[probe].z) / kDegree; };
    auto yOf = [&] { return s->pointMap()[probe].y; };
    constexpr double y = 100;
    auto at = [&](double x) { return inWindow(*s, {x, y}); };

    input_->down(1, at(50));
    for (double x = 51; x <= 61; ++x)
        input_->move(1, at(x));  // more than 10 points: the drag begins at 61
    ASSERT_EQ(s->panGestureRecognizer()->state(), GestureRecognizer::State::Began);
    EXPECT_FLOAT_EQ(s->originalLocationInView().x, 61);
    EXPECT_FLOAT_EQ(s->previousLocationInView().x, 61);

    // Each move to x turns by the degrees given (the front to the right is +).
    struct Step {
        double x;
        double turn;
    };
    const Step steps[] = {
        // The first move sets the direction: the threshold runs from 62.
        {62, 0}, {65, 0}, {71, 0},  // 9 points: nothing
        {72, 1}, {73, 1}, {80, 1},  // more than 9.9: a degree a move, however far it goes
        // Back to the left: this move still turns by the old threshold, then
        // the new direction measures from 79.
        {79, 1}, {75, 0}, {70, 0},
        {69, -1}, {60, -1},
    };
    for (const auto& step : steps) {
        double before = angle();
        float yBefore = yOf();
        input_->move(1, at(step.x));
        EXPECT_NEAR(angle() - before, step.turn, 1e-3) << "to x = " << step.x;
        EXPECT_FLOAT_EQ(yOf(), yBefore) << "a horizontal drag turns nothing about the horizontal axis";
    }
    EXPECT_EQ(s->lastXAxisDirection(), 1);
    EXPECT_EQ(s->lastYAxisDirection(), 0);
    input_->up(1, at(60));
    EXPECT_EQ(s->lastXAxisDirection(), 1);  // kept for the next drag
}

TEST_F(TagSphereViewTest, AnUpwardDragCarriesTheFrontUp)
{
    auto s = sphere();
    s->setItems(items(10));
    size_t front = farFromAxis(*s, [](const TSPoint& p) { return p.z; });
    float yBefore = s->pointMap()[front].y;
    input_->drag(inWindow(*s, {150, 190}), inWindow(*s, {150, 90}), 0.5, 50);
    // 100 points in 2-point moves: the drag begins after 10, the threshold takes 10 more.
    EXPECT_LT(s->pointMap()[front].y, yBefore);
    EXPECT_EQ(s->lastYAxisDirection(), 1);
}

TEST_F(TagSphereViewTest, FrontItemsDrawAboveTheOthersAndAreTouchedFirst)
{
    auto s = sphere();
    auto made = items(20);
    s->setItems(made);
    render();
    // Every item centre that two or more items cover: the nearest one has it.
    int overlaps = 0;
    for (const auto& item : made) {
        Point centre = item->center();
        if (!s->bounds().contains(centre))
            continue;  // outside the sphere's bounds nothing of it is touched
        View* nearest = nullptr;
        int covering = 0;
        for (const auto& other : made) {
            if (!other->frame().contains(centre) || other->frame().width() < 1)
                continue;
            ++covering;
            if (!nearest || other->layer().zPosition() > nearest->layer().zPosition())
                nearest = other.get();
        }
        if (covering < 2 || !nearest)
            continue;
        ++overlaps;
        Point p = inWindow(*s, centre);
        EXPECT_EQ(window_->hitTest(p, nullptr), nearest);
        uint32_t drawn = pixel(p.x, p.y);
        const Color& colour = nearest->backgroundColor();
        EXPECT_NEAR(testsupport::red(drawn), colour.red * 255, 1);
        EXPECT_NEAR(testsupport::green(drawn), colour.green * 255, 1);
        EXPECT_NEAR(testsupport::blue(drawn), colour.blue * 255, 1);
    }
    EXPECT_GE(overlaps, 3);
}

TEST_F(TagSphereViewTest, APinchEnlargesTheSphereWithinItsLimits)
{
    auto s = sphere();
    s->setItems(items(6));
    EXPECT_EQ(s->originalSphereViewBounds(), (Rect{0, 0, 300, 200}));
    Point centre = s->center();
    // One finger stays, the other moves along the line: the scale is the
    // distance over 100. Screen: 320 x 480.
    Point still = inWindow(*s, {100, 100});
    auto fingersApart = [&](double d) { input_->move(2, {still.x + d, still.y}); };
    input_->down(1, still);
    input_->down(2, {still.x + 100, still.y});
    struct Step {
        double distance;
        Size bounds;
    };
    const Step steps[] = {
        {112, {336, 224}},  // a small step first: the fingers' centre stays, so it is no drag
        {240, {720, 480}},  // 2.4: wider than the screen, not higher
        {241, {720, 480}},  // wider and higher: refused
        {300, {720, 480}},
        {150, {450, 300}},
        {99, {450, 300}},   // narrower and lower than it was made: refused
        {100, {300, 200}},
        {60, {300, 200}},
    };
    for (const auto& step : steps) {
        fingersApart(step.distance);
        EXPECT_NEAR(s->bounds().width(), step.bounds.width, 1e-9) << "fingers " << step.distance << " apart";
        EXPECT_NEAR(s->bounds().height(), step.bounds.height, 1e-9) << "fingers " << step.distance << " apart";
        EXPECT_EQ(s->center(), centre);
        // The items are laid out anew across the sphere's width.
        double rightmost = 0;
        for (const auto& item : s->items())
            rightmost = std::max(rightmost, item->center().x);
        EXPECT_LE(rightmost, s->bounds().width());
        EXPECT_GT(rightmost, s->bounds().width() * 0.6) << "fingers " << step.distance << " apart";
    }
    input_->up(2, {still.x + 60, still.y});
    input_->up(1, still);
    EXPECT_EQ(s->bounds().size, (Size{300, 200}));

    // A new pinch starts from the size the last one left.
    input_->down(1, still);
    input_->down(2, {still.x + 100, still.y});
    fingersApart(110);
    fingersApart(200);
    EXPECT_EQ(s->bounds().size, (Size{600, 400}));
    input_->up(2, {still.x + 200, still.y});
    input_->up(1, still);
    input_->down(1, still);
    input_->down(2, {still.x + 100, still.y});
    fingersApart(90);
    fingersApart(50);
    EXPECT_EQ(s->bounds().size, (Size{300, 200}));
    input_->up(2, {still.x + 50, still.y});
    input_->up(1, still);
    // Pinching never moves the lower limit: it is the size the sphere was made with.
    EXPECT_EQ(s->originalSphereViewBounds(), (Rect{0, 0, 300, 200}));
}

// Two fingers `distance` apart: the first stays at `pivot`, the second goes
// round it, so that the line between them is at `angle` (one event a move).
struct TwoFingers {
    SyntheticInput& input;
    Point pivot;
    double distance;

    Point first(double) const { return pivot; }
    Point second(double angle) const
    {
        return {pivot.x + distance * std::cos(angle), pivot.y + distance * std::sin(angle)};
    }
    void down() const
    {
        input.down(1, first(0));
        input.down(2, second(0));
    }
    void turnTo(double angle) const { input.move(2, second(angle)); }
};

TEST_F(TagSphereViewTest, ATwoFingerTurnSpinsByTheWholeTurnSoFarReadAsDegrees)
{
    auto s = sphere();
    s->setItems(items(10));
    auto other = sphere({10, 320, 300, 150});
    other->setItems(items(4));
    size_t probe = farFromAxis(*s, [](const TSPoint& p) { return std::hypot(p.x, p.y); });
    auto angle = [&] { return std::atan2(s->pointMap()[probe].y, s->pointMap()[probe].x) / kDegree; };

    TwoFingers fingers{*input_, inWindow(*s, {90, 100}), 120};
    fingers.down();
    // Clockwise, then back a little, then still: each event turns by the
    // rotation so far (radians read as degrees), in the latest direction.
    struct Step {
        double fingersAt;  // radians
        double turn;       // degrees
    };
    const Step steps[] = {
        {0.05, 0},  // not yet a rotation
        {0.1, 0.1}, {0.2, 0.2}, {0.3, 0.3},
        {0.25, -0.25},
        {0.25, 0},  // the same rotation again
        {0.4, 0.4},
    };
    for (const auto& step : steps) {
        double before = angle();
        fingers.turnTo(step.fingersAt);
        EXPECT_NEAR(angle() - before, step.turn, 1e-3) << "fingers at " << step.fingersAt;
    }
    EXPECT_NEAR(s->previousRotation(), 0.4, 1e-6);
    EXPECT_EQ(other->previousRotation(), 0);  // each sphere keeps its own

    // The end turns nothing and starts the next turn from nothing.
    auto before = s->pointMap();
    input_->up(2, fingers.second(0.4));
    EXPECT_EQ(s->pointMap(), before);
    EXPECT_EQ(s->previousRotation(), 0);
    input_->up(1, fingers.first(0.4));

    // Cancelled likewise.
    fingers.down();
    fingers.turnTo(0.1);
    fingers.turnTo(-0.2);
    EXPECT_NEAR(s->previousRotation(), -0.2, 1e-6);
    before = s->pointMap();
    input_->cancel(1, fingers.first(-0.2));
    input_->cancel(2, fingers.second(-0.2));
    EXPECT_EQ(s->pointMap(), before);
    EXPECT_EQ(s->previousRotation(), 0);
}

TEST_F(TagSphereViewTest, WithoutItemsGesturesTurnNothing)
{
    auto s = sphere();
    s->setItems({});
    input_->drag(inWindow(*s, {40, 100}), inWindow(*s, {260, 60}), 0.3, 20);
    TwoFingers fingers{*input_, inWindow(*s, {150, 100}), 120};
    fingers.down();
    fingers.turnTo(0.3);
    input_->up(1, fingers.first(0.3));
    input_->up(2, fingers.second(0.3));
    EXPECT_TRUE(s->subviews().empty());
    EXPECT_TRUE(s->pointMap().empty());
}

}  // namespace
