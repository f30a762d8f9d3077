/*
 * Moves a finger's record forward one step at a time, converts its window positions into a view's
 * coordinates, and picks out the touches of an event that belong to one view.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"

namespace platform {

Touch::Touch(uint64_t id, Window* window, Point location, TimeInterval time, int tapCount)
    : id_(id)
    , window_(window)
    , location_(location)
    , previous_(location)
    , timestamp_(time)
    , tapCount_(tapCount)
{
}

void Touch::moveTo(Point location, TimeInterval time, TouchPhase phase)
{
    // Must run before location_ is overwritten, so that previous_ holds the position one update
    // back.
    previous_ = location_;
    location_ = location;
    timestamp_ = time;
    phase_ = phase;
}

Point Touch::locationInView(const View* view) const
{
    return view ? view->convertPointFromView(location_, nullptr) : location_;
}

Point Touch::previousLocationInView(const View* view) const
{
    return view ? view->convertPointFromView(previous_, nullptr) : previous_;
}

TouchSet Event::touchesForView(const View* view) const
{
    TouchSet found;
    for (const auto& touch : touches_)
        if (touch->view().get() == view)
            found.push_back(touch);
    return found;
}

}  // namespace platform
