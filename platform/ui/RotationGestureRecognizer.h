#pragma once

#include "platform/ui/TwoTouchGestureRecognizer.h"

namespace platform {

// Two fingers turning about each other: the rotation in radians since the
// gesture began (clockwise positive on screen). Its velocity is radians
// per second.
class RotationGestureRecognizer : public TwoTouchGestureRecognizer {
public:
    double rotation() const { return rotation_; }
    void setRotation(double radians);

protected:
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void reset() override;
    void pairDown() override;

private:
    double angle() const;

    double lastAngle_ = 0;
    double turned_ = 0;  // since the second finger came down
    double offset_ = 0;  // what setRotation added
    double rotation_ = 0;
};

}  // namespace platform
