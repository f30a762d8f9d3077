/*
 * Keeps the state and speed of a gesture measured between the first two active touches, while
 * subclasses supply the measure itself through pairDown().
 */
#include "platform/ui/TwoTouchGestureRecognizer.h"

namespace platform {

bool TwoTouchGestureRecognizer::pair(Point& first, Point& second) const
{
    auto active = activeTouches();
    if (active.size() < 2)
        return false;
    first = active[0]->windowLocation();
    second = active[1]->windowLocation();
    return true;
}

void TwoTouchGestureRecognizer::measured(double from, double to, TimeInterval now)
{
    // Moves sharing one timestamp keep the earlier velocity, which avoids dividing by zero.
    if (now > lastTime_)
        velocity_ = (to - from) / (now - lastTime_);
    lastTime_ = now;
}

void TwoTouchGestureRecognizer::advance()
{
    setState(state() == State::Possible ? State::Began : State::Changed);
}

void TwoTouchGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&)
{
    if (activeTouches().size() == 2 && state() == State::Possible) {
        pairDown();
        lastTime_ = touches.front()->timestamp();
    }
}

// Lifting one of three fingers changes nothing. Before the gesture has begun, it fails only once
// no finger is left.
void TwoTouchGestureRecognizer::touchesEnded(const TouchSet&, const Event&)
{
    if (activeTouches().size() >= 2)
        return;
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else if (activeTouches().empty())
        setState(State::Failed);
}

void TwoTouchGestureRecognizer::reset() { velocity_ = 0; }

}  // namespace platform
