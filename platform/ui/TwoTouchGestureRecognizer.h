#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace platform {

// Two fingers measured against each other (pinch, rotation): the gesture
// starts from where the second finger came down, begins once the measure
// leaves its hysteresis, changes with every move and ends when a finger
// lifts.
class TwoTouchGestureRecognizer : public GestureRecognizer {
public:
    // How fast the measure changes, per second.
    double velocity() const { return velocity_; }

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

    // The second finger has come down while the gesture is possible.
    virtual void pairDown() = 0;
    // Window locations of the two fingers; false while fewer are down.
    bool pair(Point& first, Point& second) const;
    // The measure went from `from` to `to` with a move at `now`.
    void measured(double from, double to, TimeInterval now);
    // Began from possible, changed after.
    void advance();

private:
    double velocity_ = 0;
    TimeInterval lastTime_ = 0;
};

}  // namespace platform
