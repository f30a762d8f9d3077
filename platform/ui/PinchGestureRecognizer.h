#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace platform {

// Two fingers moving apart or together: the scale is their distance over
// the distance when the second came down. Began once it changed by a few
// points, then changed, ended when a finger lifts.
class PinchGestureRecognizer : public GestureRecognizer {
public:
    double scale() const { return scale_; }
    void setScale(double scale);
    // Scale per second.
    double velocity() const { return velocity_; }

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    double distance() const;

    double startDistance_ = 0;
    double scale_ = 1;
    double velocity_ = 0;
    TimeInterval lastTime_ = 0;
};

}  // namespace platform
