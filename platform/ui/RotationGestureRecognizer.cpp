#include "platform/ui/RotationGestureRecognizer.h"

#include <cmath>

namespace platform {

namespace {
constexpr double kHysteresis = 0.07;  // about four degrees
}

double RotationGestureRecognizer::angle() const
{
    auto active = activeTouches();
    if (active.size() < 2)
        return 0;
    Point a = active[0]->windowLocation(), b = active[1]->windowLocation();
    return std::atan2(b.y - a.y, b.x - a.x);
}

void RotationGestureRecognizer::setRotation(double radians)
{
    offset_ = radians - turned_;
    rotation_ = radians;
}

void RotationGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&)
{
    if (activeTouches().size() == 2 && state() == State::Possible) {
        lastAngle_ = angle();
        turned_ = 0;
        offset_ = 0;
        rotation_ = 0;
        lastTime_ = touches.front()->timestamp();
    }
}

void RotationGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&)
{
    if (activeTouches().size() < 2)
        return;
    double a = angle();
    double step = a - lastAngle_;
    while (step > M_PI)
        step -= 2 * M_PI;
    while (step < -M_PI)
        step += 2 * M_PI;
    lastAngle_ = a;
    turned_ += step;
    TimeInterval now = touches.front()->timestamp();
    double next = turned_ + offset_;
    if (now > lastTime_)
        velocity_ = (next - rotation_) / (now - lastTime_);
    lastTime_ = now;
    rotation_ = next;
    if (state() == State::Possible) {
        if (std::fabs(turned_) > kHysteresis)
            setState(State::Began);
        return;
    }
    setState(State::Changed);
}

void RotationGestureRecognizer::touchesEnded(const TouchSet&, const Event&)
{
    if (activeTouches().size() >= 2)
        return;
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else if (activeTouches().empty())
        setState(State::Failed);
}

void RotationGestureRecognizer::reset()
{
    turned_ = offset_ = rotation_ = velocity_ = 0;
}

}  // namespace platform
