/*
 * Counts taps until the required number is reached. Touches that start, move or end wrongly fail
 * the recognizer; a good tap that is not the last starts a timer that limits the wait for the next
 * one, and reset clears the counts for a new attempt.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include "platform/ui/InterfaceConnections.h"

#include <cmath>

namespace platform {

namespace {
constexpr double kAllowableMovement = 10;
constexpr TimeInterval kTapInterval = 0.35;
}  // namespace

// With two taps required, this holds after the first one and until the second completes.
bool TapGestureRecognizer::awaitsMoreTouches() const
{
    return state() == State::Possible && taps_ > 0 && taps_ < tapsRequired_;
}

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&)
{
    // The next touch came in time, so the timer must not fail this tap midway.
    between_.invalidate();
    if (tooManyTouches()) {
        setState(State::Failed);
        return;
    }
    if (fingersThisTap_ == 0) {
        // A following tap counts only where the platform counts it as one
        // (close enough in time and place to the tap before).
        if (taps_ > 0 && touchesRequired() == 1 && touches.front()->tapCount() <= taps_) {
            setState(State::Failed);
            return;
        }
        start_ = touches.front()->windowLocation();
    }
    // Keeps the highest count, since fingers may land one after another.
    fingersThisTap_ = std::max(fingersThisTap_, activeTouches().size());
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&)
{
    for (const auto& t : touches) {
        Point p = t->windowLocation();
        if (std::hypot(p.x - start_.x, p.y - start_.y) > kAllowableMovement) {
            setState(State::Failed);
            return;
        }
    }
}

void TapGestureRecognizer::touchesEnded(const TouchSet&, const Event&)
{
    // A tap ends when its last finger lifts.
    if (!activeTouches().empty())
        return;
    if (fingersThisTap_ != touchesRequired()) {
        setState(State::Failed);
        return;
    }
    fingersThisTap_ = 0;
    ++taps_;
    if (taps_ >= tapsRequired_) {
        setState(Recognized);
        return;
    }
    // A weak reference, so that a waiting timer does not keep the recognizer alive.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    between_ = RunLoop::main().scheduleTimer(kTapInterval, false, [weak] {
        if (auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock()))
            if (self->state() == State::Possible)
                self->forceFail();
    });
}

void TapGestureRecognizer::reset()
{
    taps_ = 0;
    fingersThisTap_ = 0;
    between_.invalidate();
}

void TapGestureRecognizer::connectInterface(InterfaceConnections& c)
{
    TouchCountGestureRecognizer::connectInterface(c);
    c.property<int>("taps", [this](int v) { setNumberOfTapsRequired(v); });
}

}  // namespace platform
