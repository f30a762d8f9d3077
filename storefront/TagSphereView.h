#pragma once

#include "platform/ui/View.h"
#include "storefront/TSMatrix.h"
#include "storefront/TSPoint.h"

#include <memory>
#include <vector>

namespace platform {
class PanGestureRecognizer;
class PinchGestureRecognizer;
class RotationGestureRecognizer;
class TapGestureRecognizer;
}  // namespace platform

// A view that puts its items (any views; on the search screen the tag
// buttons) on a unit sphere, spread by the golden-section spiral, and draws
// them flat: x and y give an item's place, its depth its size and drawing
// order (front items draw above, and take touches before, those behind).
//
// A drag turns the sphere about the vertical and horizontal axes by one
// degree per move, once the finger has gone a threshold along that axis
// from where the drag in its current direction began; a two-finger turn
// spins it in the screen's plane; a pinch enlarges it, never below the
// size it was made with, nor above the screen in both directions. Every
// gesture event turns and lays out all items at once; nothing moves
// between events.
class TagSphereView : public platform::View {
public:
    // A location in the view, in single precision as the sphere's sums are.
    struct Location {
        float x = 0;
        float y = 0;
    };

    // How far, as a share of the view's width, the finger must go along an
    // axis before that axis turns.
    static constexpr double kTurnThreshold = 0.033;
    // What one drag event, and the placing of new items, turns by.
    static constexpr float kStepDegrees = 1;

    ~TagSphereView() override;

    // Attaches the pan, pinch, rotation and tap recognisers.
    void initWithFrame(const platform::Rect& frame) override;
    // Also records the bounds that follow as the lower limit of pinching.
    void setFrame(const platform::Rect& frame) override;

    // Places the items on the sphere in place of any earlier ones: item i
    // gets the tag i and spiral point i, becomes a subview and is laid out;
    // then the sphere tilts by one degree, as a downward drag would.
    void setItems(const std::vector<std::shared_ptr<platform::View>>& items);
    const std::vector<std::shared_ptr<platform::View>>& items() const { return items_; }

    // Turns every item by `angle` degrees about the vertical axis when from
    // and to lie more than the threshold apart across it (a finger moving
    // right carries the front to the right), and about the horizontal axis
    // likewise (a finger moving up carries the front up); the locations are
    // shares of the view's width.
    void rotateSphereByAngle(float angle, Location from, Location to);

    // (1 + v) x range / 2.
    static float coordinateForNormalizedValue(float v, float range);
    // Puts `view` at the point: its centre from x and y within the range
    // left by its current width (which holds the scale given last time), its
    // scale and z position (1 + z) / 2.
    void layoutView(platform::View& view, const TSPoint& point);
    // Lays out every item at its point.
    void layoutViews();

    void handlePanGesture(platform::PanGestureRecognizer& recognizer);
    void handlePinchGesture(platform::PinchGestureRecognizer& recognizer);
    void handleRotationGesture(platform::RotationGestureRecognizer& recognizer);
    // Taps change nothing: the items take their own.
    void handleTapGesture(platform::TapGestureRecognizer& recognizer);

    // The current point of every item, by index.
    const std::vector<TSPoint>& pointMap() const { return pointMap_; }
    Location originalLocationInView() const { return originalLocationInView_; }
    Location previousLocationInView() const { return previousLocationInView_; }
    int lastXAxisDirection() const { return lastXAxisDirection_; }
    int lastYAxisDirection() const { return lastYAxisDirection_; }
    const platform::Rect& originalSphereViewBounds() const { return originalSphereViewBounds_; }
    float previousRotation() const { return previousRotation_; }

    const std::shared_ptr<platform::PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }
    const std::shared_ptr<platform::PinchGestureRecognizer>& pinchGestureRecognizer() const { return pinch_; }
    const std::shared_ptr<platform::RotationGestureRecognizer>& rotationGestureRecognizer() const { return rotation_; }
    const std::shared_ptr<platform::TapGestureRecognizer>& tapGestureRecognizer() const { return tap_; }

    // The 4 x 4 turns about the three axes, by an angle in degrees.
    static TSMatrix rotationAboutVerticalAxis(float degrees);
    static TSMatrix rotationAboutHorizontalAxis(float degrees);
    static TSMatrix rotationAboutScreenAxis(float degrees);

private:
    // Multiplies every item's point by `turn` and lays the item out there.
    void turnItems(const TSMatrix& turn);

    std::vector<std::shared_ptr<platform::View>> items_;
    std::vector<TSPoint> pointMap_;
    Location originalLocationInView_;
    Location previousLocationInView_;
    int lastXAxisDirection_ = 0;
    int lastYAxisDirection_ = 0;
    platform::Rect originalSphereViewBounds_;
    // The gesture state is this sphere's own: two spheres never share a pinch or a turn.
    platform::Rect pinchStartBounds_;
    float previousRotation_ = 0;

    std::shared_ptr<platform::PanGestureRecognizer> pan_;
    std::shared_ptr<platform::PinchGestureRecognizer> pinch_;
    std::shared_ptr<platform::RotationGestureRecognizer> rotation_;
    std::shared_ptr<platform::TapGestureRecognizer> tap_;
};
