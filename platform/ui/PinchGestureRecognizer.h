#pragma once

#include "platform/ui/TwoTouchGestureRecognizer.h"

namespace platform {

// Two fingers moving apart or together: the scale is their distance over
// the distance when the second came down. Began once it changed by a few
// points, then changed, ended when a finger lifts. Its velocity is scale
// per second.
class PinchGestureRecognizer : public TwoTouchGestureRecognizer {
public:
    double scale() const { return scale_; }
    void setScale(double scale);

protected:
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void reset() override;
    void pairDown() override;

private:
    double distance() const;

    double startDistance_ = 0;
    double scale_ = 1;
};

}  // namespace platform
