#pragma once

#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

namespace platform {

// A gesture made with a set number of fingers (tap, long press, swipe);
// more fingers than that make it fail.
class TouchCountGestureRecognizer : public GestureRecognizer {
public:
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = std::max(1, n); }
    void connectInterface(InterfaceConnections& connections) override;

protected:
    size_t touchesRequired() const { return static_cast<size_t>(touchesRequired_); }
    bool tooManyTouches() const { return activeTouches().size() > touchesRequired(); }

private:
    int touchesRequired_ = 1;
};

}  // namespace platform
