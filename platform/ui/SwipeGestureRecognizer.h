#pragma once

#include "platform/ui/TouchCountGestureRecognizer.h"

namespace platform {

// A quick stroke in one of the allowed directions: at least 40 points
// within half a second, mostly along the direction. Discrete.
class SwipeGestureRecognizer : public TouchCountGestureRecognizer {
public:
    enum Direction : unsigned { Right = 1u << 0, Left = 1u << 1, Up = 1u << 2, Down = 1u << 3 };

    unsigned direction() const { return direction_; }
    void setDirection(unsigned direction) { direction_ = direction; }

    void connectInterface(InterfaceConnections& connections) override;

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

private:
    unsigned direction_ = Right;
    Point start_;
    TimeInterval startTime_ = 0;
};

}  // namespace platform
