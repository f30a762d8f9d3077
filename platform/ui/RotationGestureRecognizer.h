#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace platform {

// Two fingers turning about each other: the rotation in radians since the
// gesture began (clockwise positive on screen).
class RotationGestureRecognizer : public GestureRecognizer {
public:
    double rotation() const { return rotation_; }
    void setRotation(double radians);
    // Radians per second.
    double velocity() const { return velocity_; }

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    double angle() const;

    double lastAngle_ = 0;
    double turned_ = 0;  // since the second finger came down
    double offset_ = 0;  // what setRotation added
    double rotation_ = 0;
    double velocity_ = 0;
    TimeInterval lastTime_ = 0;
};

}  // namespace platform
