/*
 * Turns finger movement into a drag by keeping two window points: the fingers' latest centre and
 * the start_ it is measured from. The touch handlers move both, add timed samples of the centre
 * and set the state. Translation and velocity are worked out from these when asked for, then
 * converted to the caller's view. After reset() the next touch sets a new start_.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/View.h"

#include <cmath>

namespace platform {

namespace {
constexpr double kHysteresis = 10;
constexpr TimeInterval kVelocityWindow = 0.1;
}  // namespace

// Converts a size, not a point: a displacement has no position, so where the view lies must not
// count.
Point PanGestureRecognizer::vectorIn(Point v, const View* view) const
{
    if (!view)
        return v;
    AffineTransform t = view->transformToWindow().inverted();
    Size s = t.applyToSize({v.x, v.y});
    return {s.width, s.height};
}

Point PanGestureRecognizer::translationInView(const View* view) const
{
    // With no finger down the last recorded centre stands in, so the final translation can still
    // be read.
    Point c = numberOfTouches() > 0 ? locationInView(nullptr) : lastCentre_;
    return vectorIn(c - start_, view);
}

// Moves start_ instead of storing a translation: with the centre at x 120, setting 20 puts start_
// at 100. Velocity then reads zero until there are two new samples.
void PanGestureRecognizer::setTranslation(Point translation, const View* view)
{
    Point inWindow = translation;
    if (view) {
        Size s = view->transformToWindow().applyToSize({translation.x, translation.y});
        inWindow = {s.width, s.height};
    }
    Point c = numberOfTouches() > 0 ? locationInView(nullptr) : lastCentre_;
    start_ = c - inWindow;
    samples_.clear();
}

Point PanGestureRecognizer::velocityInView(const View* view) const
{
    if (samples_.size() < 2)
        return {};
    const auto& first = samples_.front();
    const auto& last = samples_.back();
    double dt = last.first - first.first;
    if (dt <= 0)
        return {};
    return vectorIn((last.second - first.second) * (1 / dt), view);
}

// Drops the oldest sample while the one after it is over 0.1 s old, but keeps two. Of samples at
// 0, 0.05, 0.12 and 0.20 the first goes, and velocity spans 0.15 s.
void PanGestureRecognizer::sample(TimeInterval time)
{
    samples_.emplace_back(time, lastCentre_);
    while (samples_.size() > 2 && time - samples_[1].first > kVelocityWindow)
        samples_.pop_front();
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&)
{
    size_t count = activeTouches().size();
    if (count > maximumTouches_) {
        if (state() == State::Possible)
            setState(State::Failed);
        return;
    }
    Point centre = locationInView(nullptr);
    if (lastCount_ == 0)
        start_ = centre;
    else
        start_ = start_ + (centre - lastCentre_);  // a new finger does not jump the translation
    lastCentre_ = centre;
    lastCount_ = count;
    sample(touches.front()->timestamp());
}

void PanGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&)
{
    size_t count = activeTouches().size();
    lastCentre_ = locationInView(nullptr);
    lastCount_ = count;
    sample(touches.front()->timestamp());
    if (state() == State::Possible) {
        Point d = lastCentre_ - start_;
        // Strictly more than 10: a drag of (6, 8) is exactly 10 and does not begin yet.
        if (count >= minimumTouches_ && std::hypot(d.x, d.y) > kHysteresis)
            setState(State::Began);
        return;
    }
    setState(State::Changed);
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&)
{
    size_t count = activeTouches().size();
    if (state() == State::Possible) {
        if (count == 0)
            setState(State::Failed);
        return;
    }
    if (count < minimumTouches_) {
        lastCentre_ = locationInView(nullptr);
        sample(touches.front()->timestamp());
        setState(State::Ended);
        return;
    }
    // Enough fingers remain: start_ shifts with the centre, so lifting one leaves the translation
    // as it was.
    Point centre = locationInView(nullptr);
    start_ = start_ + (centre - lastCentre_);
    lastCentre_ = centre;
    lastCount_ = count;
}

void PanGestureRecognizer::reset()
{
    lastCount_ = 0;
    samples_.clear();
}

void PanGestureRecognizer::connectInterface(InterfaceConnections& c)
{
    GestureRecognizer::connectInterface(c);
    c.property<int>("minimumNumberOfTouches",
        [this](int v) { setMinimumNumberOfTouches(static_cast<size_t>(std::max(0, v))); });
    c.property<int>("maximumNumberOfTouches",
        [this](int v) { setMaximumNumberOfTouches(static_cast<size_t>(std::max(0, v))); });
}

}  // namespace platform
