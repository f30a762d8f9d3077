#pragma once

#include "platform/core/RunLoop.h"
#include "platform/ui/TouchCountGestureRecognizer.h"

namespace platform {

// Fingers held still for the minimum duration (0.5 s): began, then changed
// as they move, ended when lifted. Fails when they move more than the
// allowed distance first.
class LongPressGestureRecognizer : public TouchCountGestureRecognizer {
public:
    TimeInterval minimumPressDuration() const { return minimumDuration_; }
    void setMinimumPressDuration(TimeInterval d) { minimumDuration_ = std::max(0.0, d); }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double d) { allowableMovement_ = d; }

    void connectInterface(InterfaceConnections& connections) override;

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    TimeInterval minimumDuration_ = 0.5;
    double allowableMovement_ = 10;
    Point start_;
    Timer timer_;
};

}  // namespace platform
