#pragma once

#include "platform/ui/GestureRecognizer.h"

#include <deque>

namespace platform {

// Fingers dragged more than 10 points: began, changed with every move,
// ended when lifted. Translation and velocity are those of the fingers'
// centre.
class PanGestureRecognizer : public GestureRecognizer {
public:
    size_t minimumNumberOfTouches() const { return minimumTouches_; }
    void setMinimumNumberOfTouches(size_t n) { minimumTouches_ = std::max<size_t>(1, n); }
    size_t maximumNumberOfTouches() const { return maximumTouches_; }
    void setMaximumNumberOfTouches(size_t n) { maximumTouches_ = n; }

    // In the coordinates of `view` (none: the window).
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second.
    Point velocityInView(const View* view) const;

    void connectInterface(InterfaceConnections& connections) override;

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    void sample(TimeInterval time);
    Point vectorIn(Point windowVector, const View* view) const;

    size_t minimumTouches_ = 1;
    size_t maximumTouches_ = 1u << 30;
    Point start_;       // window; the centre when translation was zero
    Point lastCentre_;
    size_t lastCount_ = 0;
    std::deque<std::pair<TimeInterval, Point>> samples_;
};

}  // namespace platform
