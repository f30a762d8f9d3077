/*
 * Follows the angle of the line between two fingers and adds up its changes in turned_, so a
 * rotation can go past a half turn; rotation_ is that sum plus the offset_ from setRotation().
 */
#include "platform/ui/RotationGestureRecognizer.h"

#include <cmath>

namespace platform {

namespace {
constexpr double kHysteresis = 0.07;  // about four degrees
}

double RotationGestureRecognizer::angle() const
{
    Point a, b;
    if (!pair(a, b))
        return 0;
    return std::atan2(b.y - a.y, b.x - a.x);
}

void RotationGestureRecognizer::setRotation(double radians)
{
    offset_ = radians - turned_;
    rotation_ = radians;
}

void RotationGestureRecognizer::pairDown()
{
    lastAngle_ = angle();
    turned_ = 0;
    offset_ = 0;
    rotation_ = 0;
}

void RotationGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&)
{
    if (activeTouches().size() < 2)
        return;
    double a = angle();
    double step = a - lastAngle_;
    // atan2 jumps at half a turn: from 3.1 to -3.1 the step is -6.2, brought back to about 0.08.
    while (step > M_PI)
        step -= 2 * M_PI;
    while (step < -M_PI)
        step += 2 * M_PI;
    lastAngle_ = a;
    turned_ += step;
    double next = turned_ + offset_;
    measured(rotation_, next, touches.front()->timestamp());
    rotation_ = next;
    // Tested on turned_, without offset_, so setRotation() does not bring the start nearer.
    if (state() == State::Possible && !(std::fabs(turned_) > kHysteresis))
        return;
    advance();
}

void RotationGestureRecognizer::reset()
{
    TwoTouchGestureRecognizer::reset();
    turned_ = offset_ = rotation_ = 0;
}

}  // namespace platform
