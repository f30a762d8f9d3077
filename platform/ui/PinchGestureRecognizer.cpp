#include "platform/ui/PinchGestureRecognizer.h"

#include <cmath>

namespace platform {

namespace {
constexpr double kHysteresis = 8;
}

double PinchGestureRecognizer::distance() const
{
    auto active = activeTouches();
    if (active.size() < 2)
        return 0;
    Point a = active[0]->windowLocation(), b = active[1]->windowLocation();
    return std::hypot(a.x - b.x, a.y - b.y);
}

void PinchGestureRecognizer::setScale(double scale)
{
    double d = distance();
    if (d > 0 && scale > 0)
        startDistance_ = d / scale;
    scale_ = scale;
}

void PinchGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&)
{
    if (activeTouches().size() == 2 && state() == State::Possible) {
        startDistance_ = distance();
        scale_ = 1;
        lastTime_ = touches.front()->timestamp();
    }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&)
{
    double d = distance();
    if (d <= 0 || startDistance_ <= 0)
        return;
    TimeInterval now = touches.front()->timestamp();
    double scale = d / startDistance_;
    if (now > lastTime_)
        velocity_ = (scale - scale_) / (now - lastTime_);
    lastTime_ = now;
    if (state() == State::Possible) {
        if (std::fabs(d - startDistance_) > kHysteresis) {
            scale_ = scale;
            setState(State::Began);
        }
        return;
    }
    scale_ = scale;
    setState(State::Changed);
}

void PinchGestureRecognizer::touchesEnded(const TouchSet&, const Event&)
{
    if (activeTouches().size() >= 2)
        return;
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else if (activeTouches().empty())
        setState(State::Failed);
}

void PinchGestureRecognizer::reset()
{
    startDistance_ = 0;
    scale_ = 1;
    velocity_ = 0;
}

}  // namespace platform
