/*
 * Turns gestures into 4 x 4 rotations, applies them to the stored sphere points and draws each
 * item flat from its point. setItems fills items_ and pointMap_ in step, so one index names an
 * item and its point. A drag goes through rotateSphereByAngle and a two-finger turn builds its
 * matrix directly, but both end in turnItems, which writes the new points back and lays the items
 * out. A pinch leaves the points alone: it changes the bounds and lays out again.
 */
#include "storefront/TagSphereView.h"

#include "platform/core/Device.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/RotationGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "storefront/TSGoldenSectionSpiral.h"

#include <cmath>

namespace {

using State = platform::GestureRecognizer::State;

constexpr double kPi = 3.141592653589793;
// Compared in double precision: a finger exactly 9.9 points along on a
// 300-point sphere has not passed it.
constexpr double kThreshold = TagSphereView::kTurnThreshold;

// Cosine and sine of an angle in degrees, each rounded to a float.
void cosineAndSine(float degrees, float& c, float& s)
{
    // Rounded to a float before the cosine is taken, so 90 degrees gives a cosine very near 0 but
    // not exactly 0.
    float radians = static_cast<float>(static_cast<double>(degrees) * kPi / 180);
    c = static_cast<float>(std::cos(static_cast<double>(radians)));
    s = static_cast<float>(std::sin(static_cast<double>(radians)));
}

TSMatrix square(const float (&rows)[4][4])
{
    TSMatrix m;
    // The sizes must be set: they start at 0, and a product with a 0-sized matrix comes out empty
    // or all zero.
    m.rows = m.columns = TSMatrix::kMaxSize;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m.data[i][j] = rows[i][j];
    return m;
}

TSMatrix identity() { return TSMatrixMakeTranslation(0, 0, 0); }

// A turn about the sphere's centre, the origin: moved there, turned, moved back.
TSMatrix aboutCentre(const TSMatrix& turn)
{
    // With the centre at the origin both moves are identities, and the result equals the turn
    // itself.
    constexpr TSPoint centre{0, 0, 0};
    return TSMatrixMultiply(TSMatrixMultiply(TSMatrixMakeTranslation(-centre.x, -centre.y, -centre.z), turn),
        TSMatrixMakeTranslation(centre.x, centre.y, centre.z));
}

// The difference is taken in floats and only then widened. A distance equal to the threshold does
// not pass.
bool passed(float from, float to) { return static_cast<double>(std::fabs(from - to)) > kThreshold && from != to; }

// +1 when the finger went towards smaller values, -1 towards larger, 0 when it stayed.
int directionOf(float previous, float now) { return previous > now ? 1 : previous < now ? -1 : 0; }

}  // namespace

TagSphereView::~TagSphereView() = default;

void TagSphereView::initWithFrame(const platform::Rect& frame)
{
    View::initWithFrame(frame);
    auto self = sharedAs<TagSphereView>();
    pan_ = std::make_shared<platform::PanGestureRecognizer>();
    pan_->setMinimumNumberOfTouches(1);
    pan_->addTarget(self, &TagSphereView::handlePanGesture);
    pinch_ = std::make_shared<platform::PinchGestureRecognizer>();
    pinch_->addTarget(self, &TagSphereView::handlePinchGesture);
    rotation_ = std::make_shared<platform::RotationGestureRecognizer>();
    rotation_->addTarget(self, &TagSphereView::handleRotationGesture);
    tap_ = std::make_shared<platform::TapGestureRecognizer>();
    tap_->setNumberOfTapsRequired(1);
    tap_->addTarget(self, &TagSphereView::handleTapGesture);
    for (const std::shared_ptr<platform::GestureRecognizer>& r :
        {std::shared_ptr<platform::GestureRecognizer>(pan_), std::shared_ptr<platform::GestureRecognizer>(pinch_),
            std::shared_ptr<platform::GestureRecognizer>(rotation_), std::shared_ptr<platform::GestureRecognizer>(tap_)})
        addGestureRecognizer(r);
}

void TagSphereView::setFrame(const platform::Rect& frame)
{
    View::setFrame(frame);
    // Read after the base class has applied the frame, so the pinch limit matches the new size.
    originalSphereViewBounds_ = bounds();
}

// --- Items -------------------------------------------------------------------------

void TagSphereView::setItems(const std::vector<std::shared_ptr<platform::View>>& items)
{
    // Walks a copy, so the loop stays valid whatever a removal sets off. An item that has since
    // moved to another parent is left there.
    for (const auto& old : std::vector(items_))
        if (old->superview() == this)
            old->removeFromSuperview();
    items_.clear();
    pointMap_.clear();
    auto points = TSGoldenSectionSpiral::sphere(static_cast<int>(items.size()));
    for (size_t i = 0; i < items.size() && i < points.size(); ++i) {
        const auto& item = items[i];
        if (!item)
            continue;
        // Tags count the items kept, points the places in the input: for {A, null, B}, B gets tag
        // 1 but points[2], and points[1] stays unused.
        item->setTag(static_cast<int>(items_.size()));
        layoutView(*item, points[i]);
        addSubview(item);
        items_.push_back(item);
        pointMap_.push_back(points[i]);
    }
    // Only y differs, by 1, well past the threshold, so this turns by -1 degree about the
    // horizontal axis alone.
    rotateSphereByAngle(kStepDegrees, {0, 0}, {0, 1});
}

float TagSphereView::coordinateForNormalizedValue(float v, float range)
{
    float half = range / 2;
    return v > 0 ? half + half * std::fabs(v) : half - half * std::fabs(v);
}

void TagSphereView::layoutView(platform::View& view, const TSPoint& point)
{
    // The item's width as drawn (its last scale included) and the sphere's
    // width set the range of both coordinates; the height plays no part.
    float w = static_cast<float>(view.frame().width());
    // One item width is kept free at either side: a sphere 300 wide and an item 40 wide leave 220,
    // so x = -1 centres at 40, x = 0 at 150 and x = 1 at 260.
    float range = static_cast<float>(frame().width()) - 2 * w;
    view.setCenter({w + coordinateForNormalizedValue(point.x, range), w + coordinateForNormalizedValue(point.y, range)});
    // Front items (z = 1) get full size, those at the rim (z = 0) half, and the very back shrinks
    // to nothing.
    float scale = (1 + point.z) / 2;
    view.setTransform(platform::AffineTransform::scale(scale, scale));
    view.layer().setZPosition(scale);
}

void TagSphereView::layoutViews()
{
    for (size_t i = 0; i < items_.size() && i < pointMap_.size(); ++i)
        layoutView(*items_[i], pointMap_[i]);
}

// --- Turning -----------------------------------------------------------------------

TSMatrix TagSphereView::rotationAboutVerticalAxis(float degrees)
{
    float c, s;
    cosineAndSine(degrees, c, s);
    // At 90 degrees the front point (0, 0, 1) goes to about (1, 0, 0), the right edge.
    return square({{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}});
}

TSMatrix TagSphereView::rotationAboutHorizontalAxis(float degrees)
{
    float c, s;
    cosineAndSine(degrees, c, s);
    // At 90 degrees the front point goes to about (0, -1, 0), the top edge, since y grows
    // downwards.
    return square({{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}});
}

TSMatrix TagSphereView::rotationAboutScreenAxis(float degrees)
{
    float c, s;
    cosineAndSine(degrees, c, s);
    // At 90 degrees the right edge (1, 0, 0) goes to about (0, 1, 0), the bottom, which is
    // clockwise on screen.
    return square({{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
}

void TagSphereView::rotateSphereByAngle(float angle, Location from, Location to)
{
    // One turn for all items: the same products each item's own would give.
    TSMatrix turn = identity();
    // Points multiply from the left, so the turn about the vertical axis applies before the
    // horizontal one when both axes pass.
    if (passed(from.x, to.x))
        turn = TSMatrixMultiply(turn, aboutCentre(rotationAboutVerticalAxis(from.x > to.x ? -angle : angle)));
    if (passed(from.y, to.y))
        turn = TSMatrixMultiply(turn, aboutCentre(rotationAboutHorizontalAxis(from.y > to.y ? angle : -angle)));
    turnItems(turn);
}

void TagSphereView::turnItems(const TSMatrix& turn)
{
    for (size_t i = 0; i < items_.size() && i < pointMap_.size(); ++i) {
        TSMatrix p;
        p.rows = 1;
        p.columns = 4;
        const TSPoint& old = pointMap_[i];
        p.data[0][0] = old.x;
        p.data[0][1] = old.y;
        p.data[0][2] = old.z;
        p.data[0][3] = 1;
        TSMatrix turned = TSMatrixMultiply(p, turn);
        // The result replaces the old point, so later turns build on this one.
        pointMap_[i] = {turned.data[0][0], turned.data[0][1], turned.data[0][2]};
        layoutView(*items_[i], pointMap_[i]);
    }
}

// --- Gestures ----------------------------------------------------------------------

void TagSphereView::handlePanGesture(platform::PanGestureRecognizer& recognizer)
{
    platform::Point at = recognizer.locationInView(this);
    Location loc{static_cast<float>(at.x), static_cast<float>(at.y)};
    if (recognizer.state() == State::Began) {
        originalLocationInView_ = previousLocationInView_ = loc;
        return;
    }
    float width = static_cast<float>(frame().width());
    // A view without width is left alone, as the shares below divide by it.
    if (recognizer.state() != State::Changed || !(width > 0))
        return;

    // Shares of the width; the threshold runs from where the drag in the
    // current direction began, as it stood before this event.
    Location from{originalLocationInView_.x / width, originalLocationInView_.y / width};
    Location to{loc.x / width, loc.y / width};
    Location previous{previousLocationInView_.x / width, previousLocationInView_.y / width};

    int x = directionOf(previous.x, to.x);
    if (x != 0 && x != lastXAxisDirection_) {
        lastXAxisDirection_ = x;
        // Takes effect from the next event, as `from` is already fixed. On a view 300 wide, a
        // direction that starts at x = 105 turns nothing at 112 (7 / 300 = 0.023) but does at 116
        // (11 / 300 = 0.037), and again on each later event that far out.
        originalLocationInView_ = {loc.x, previousLocationInView_.y};
    }
    int y = directionOf(previous.y, to.y);
    if (y != 0 && y != lastYAxisDirection_) {
        lastYAxisDirection_ = y;
        originalLocationInView_ = {previousLocationInView_.x, loc.y};
    }
    previousLocationInView_ = loc;
    rotateSphereByAngle(kStepDegrees, from, to);
}

void TagSphereView::handlePinchGesture(platform::PinchGestureRecognizer& recognizer)
{
    State state = recognizer.state();
    if (state == State::Began)
        pinchStartBounds_ = bounds();
    if (state != State::Began && state != State::Changed && state != State::Ended)
        return;
    // Applied to the bounds saved when the pinch began, not the current ones, so successive events
    // do not compound.
    double scale = recognizer.scale();
    const platform::Rect& start = pinchStartBounds_;
    platform::Rect candidate{start.x() * scale, start.y() * scale, start.width() * scale, start.height() * scale};
    const auto& screen = platform::Screen::main();
    // Refused only when both sides are too large: 300 x 300 at scale 1.2 gives 360 x 360, which a
    // 320 x 480 screen still admits. After a refusal the last accepted size stays.
    bool beyondScreen = candidate.width() > screen.width() && candidate.height() > screen.height();
    bool belowFirstSize = candidate.width() < originalSphereViewBounds_.width()
        && candidate.height() < originalSphereViewBounds_.height();
    if (beyondScreen || belowFirstSize)
        return;
    setBounds(candidate);  // about the centre
    layoutViews();
}

void TagSphereView::handleRotationGesture(platform::RotationGestureRecognizer& recognizer)
{
    State state = recognizer.state();
    // Only a turn under way turns; its end (or cancelling) starts the next from nothing.
    if (state != State::Began && state != State::Changed) {
        previousRotation_ = 0;
        return;
    }
    float rotation = static_cast<float>(recognizer.rotation());
    // A rotation going 0.2, 0.5, 0.4 gives turns of 0.2, 0.5 and -0.4; an unchanged value gives 0,
    // which moves no point.
    int direction = rotation > previousRotation_ ? 1 : rotation < previousRotation_ ? -1 : 0;
    // The whole rotation so far, read as degrees, in the direction of the latest change.
    float degrees = static_cast<float>(direction) * std::fabs(rotation);
    turnItems(aboutCentre(rotationAboutScreenAxis(degrees)));
    previousRotation_ = rotation;
}

void TagSphereView::handleTapGesture(platform::TapGestureRecognizer&) {}
