/*
 * Recognizes a press by racing a one-shot timer against the fingers. The timer starts once the
 * required number of fingers is down; moving too far or lifting first stops it and fails the
 * gesture. If it fires first the gesture begins, and later moves and lifts only report progress
 * and the end.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include "platform/ui/InterfaceConnections.h"

#include <cmath>

namespace platform {

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const Event&)
{
    // An extra finger fails a press that is still waiting, but leaves one that has begun in its
    // state.
    if (tooManyTouches()) {
        timer_.invalidate();
        if (state() == State::Possible)
            setState(State::Failed);
        return;
    }
    if (activeTouches().size() != touchesRequired())
        return;
    start_ = locationInView(nullptr);
    // The timer holds the recognizer weakly, so a pending press does not keep it alive.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timer_ = RunLoop::main().scheduleTimer(minimumDuration_, false, [weak] {
        if (auto self = weak.lock())
            if (self->state() == State::Possible && self->numberOfTouches() > 0)
                static_cast<LongPressGestureRecognizer*>(self.get())->setState(State::Began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, const Event&)
{
    if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
        return;
    }
    Point p = locationInView(nullptr);
    // With the default allowance of 10, moving 6 across and 8 down gives exactly 10 and still
    // passes.
    if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement_) {
        timer_.invalidate();
        setState(State::Failed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&)
{
    timer_.invalidate();
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else
        setState(State::Failed);
}

void LongPressGestureRecognizer::reset() { timer_.invalidate(); }

void LongPressGestureRecognizer::connectInterface(InterfaceConnections& c)
{
    TouchCountGestureRecognizer::connectInterface(c);
    c.property<double>("minimumPressDuration", [this](double v) { setMinimumPressDuration(v); });
    c.property<double>("allowableMovement", [this](double v) { setAllowableMovement(v); });
}

}  // namespace platform
