/*
 * Measures a pinch as the present finger distance over startDistance_, which pairDown() sets and
 * setScale() rebases; without a pair the distance is 0 and moves are ignored.
 */
#include "platform/ui/PinchGestureRecognizer.h"

#include <cmath>

namespace platform {

namespace {
constexpr double kHysteresis = 8;
}

double PinchGestureRecognizer::distance() const
{
    Point a, b;
    if (!pair(a, b))
        return 0;
    return std::hypot(a.x - b.x, a.y - b.y);
}

void PinchGestureRecognizer::setScale(double scale)
{
    // At distance 150, setting 1 makes startDistance_ 150, so spreading to 300 then reads 2. A
    // scale of 0 or less leaves startDistance_ alone.
    double d = distance();
    if (d > 0 && scale > 0)
        startDistance_ = d / scale;
    scale_ = scale;
}

void PinchGestureRecognizer::pairDown()
{
    startDistance_ = distance();
    scale_ = 1;
}

void PinchGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&)
{
    double d = distance();
    if (d <= 0 || startDistance_ <= 0)
        return;
    double scale = d / startDistance_;
    measured(scale_, scale, touches.front()->timestamp());
    if (state() == State::Possible && !(std::fabs(d - startDistance_) > kHysteresis))
        return;
    scale_ = scale;
    advance();
}

void PinchGestureRecognizer::reset()
{
    TwoTouchGestureRecognizer::reset();
    startDistance_ = 0;
    scale_ = 1;
}

}  // namespace platform
