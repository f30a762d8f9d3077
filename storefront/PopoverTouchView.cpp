#include "storefront/PopoverTouchView.h"

#include "platform/ui/Touch.h"

platform::View* PopoverTouchView::hitTest(platform::Point point, const platform::Event* event)
{
    View* hit = View::hitTest(point, event);
    if (!event || event->type() != platform::Event::Type::Touches || !hit)
        return hit;

    // A touch may be hit-tested more than once; its action runs once.
    const auto& touches = event->allTouches();
    if (!touches.empty()) {
        if (lastTouch_.lock() == touches.front())
            return hit;
        lastTouch_ = touches.front();
    }
    // The action may end the popover that holds this view.
    auto keep = shared_from_this();
    Block block = hit == this ? outsideBlock_ : insideBlock_;
    if (block)
        block();
    return hit;
}
