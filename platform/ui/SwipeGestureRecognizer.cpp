/*
 * Judges a stroke while the fingers are still moving, not when they lift. touchesBegan notes where
 * and when it started, touchesMoved compares each new position with that and recognizes or fails,
 * and touchesEnded fails whatever is still undecided.
 */
#include "platform/ui/SwipeGestureRecognizer.h"

#include "platform/ui/InterfaceConnections.h"

#include <cmath>

namespace platform {

namespace {
constexpr double kMinimumDistance = 40;
constexpr double kMaximumSlant = 0.5;  // across / along
constexpr TimeInterval kMaximumDuration = 0.5;
}  // namespace

void SwipeGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&)
{
    if (tooManyTouches()) {
        setState(State::Failed);
        return;
    }
    // Each added finger restarts the origin and the clock.
    start_ = locationInView(nullptr);
    startTime_ = touches.front()->timestamp();
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&)
{
    if (activeTouches().size() != touchesRequired())
        return;
    if (touches.front()->timestamp() - startTime_ > kMaximumDuration) {
        setState(State::Failed);
        return;
    }
    Point p = locationInView(nullptr);
    double dx = p.x - start_.x, dy = p.y - start_.y;
    struct Way {
        unsigned bit;
        // y grows downwards, so up is -dy. With (50, 30) right waits, as 30 exceeds half of 50;
        // (60, 30) just passes.
        double along, across;
    } ways[4] = {{Right, dx, dy}, {Left, -dx, dy}, {Up, -dy, dx}, {Down, dy, dx}};
    for (const auto& way : ways) {
        if (!(direction_ & way.bit))
            continue;
        if (way.along >= kMinimumDistance && std::fabs(way.across) <= way.along * kMaximumSlant) {
            setState(Recognized);
            return;
        }
    }
    // Past 60 points without a match the stroke is given up, so a leftward one ends quickly when
    // only right is allowed.
    if (std::hypot(dx, dy) > kMinimumDistance * 1.5)
        setState(State::Failed);
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet&, const Event&)
{
    if (state() == State::Possible)
        setState(State::Failed);
}

void SwipeGestureRecognizer::connectInterface(InterfaceConnections& c)
{
    TouchCountGestureRecognizer::connectInterface(c);
    c.flagsProperty("direction", {{"right", Right}, {"left", Left}, {"up", Up}, {"down", Down}},
        [this](unsigned v) { setDirection(v); });
}

}  // namespace platform
