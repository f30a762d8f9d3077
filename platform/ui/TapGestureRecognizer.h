#pragma once

#include "platform/core/RunLoop.h"
#include "platform/ui/TouchCountGestureRecognizer.h"

namespace platform {

// One or more quick taps of one or more fingers, each within 10 points of
// where it came down and 0.35 s of the previous one. Discrete.
class TapGestureRecognizer : public TouchCountGestureRecognizer {
public:
    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = std::max(1, taps); }

    bool awaitsMoreTouches() const override;
    bool yieldsToControls() const override { return tapsRequired_ == 1 && touchesRequired() == 1; }

    void connectInterface(InterfaceConnections& connections) override;

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    int tapsRequired_ = 1;
    int taps_ = 0;
    size_t fingersThisTap_ = 0;
    Point start_;
    Timer between_;
};

}  // namespace platform
