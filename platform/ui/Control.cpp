/*
 * Turns touches into control events and calls the actions registered for them. Each touch method
 * updates tracking, the inside flag and the highlight first and sends its events last, so actions
 * see the new state. All registrations sit in one list, each with a mask of events, and sending
 * walks a copy of it. A disabled control hands touches to View instead and sends nothing for them.
 */
#include "platform/ui/Control.h"

#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace platform {

namespace {
// A finger may stray this far outside a control and still count as inside.
constexpr double kTrackingSlop = 70;
}

void Control::addTarget(std::weak_ptr<void> target, const void* key, const std::string& name, Action action,
    unsigned events)
{
    for (auto& e : entries_) {
        if (e.targeted && e.key == key && e.name == name) {
            // A known pair of key and name only gains events, and the action passed in is dropped.
            // Adding touch down (1) and later touch up inside (64) leaves one entry with mask 65.
            e.events |= events;
            return;
        }
    }
    entries_.push_back({std::move(target), true, key, name, std::move(action), events});
}

void Control::addAction(Action action, unsigned events)
{
    entries_.push_back({{}, false, nullptr, {}, std::move(action), events});
}

void Control::removeTarget(const void* target, unsigned events)
{
    // Only the given events are cleared, so an entry lives on while others remain and is erased
    // once its mask is 0. A null target matches every entry, including those from addAction.
    for (auto& e : entries_)
        if (target == nullptr || e.key == target)
            e.events &= ~events;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.events == 0; }),
        entries_.end());
}

void Control::removeTarget(const void* target, const std::string& name, unsigned events)
{
    for (auto& e : entries_)
        if ((target == nullptr || e.key == target) && e.name == name)
            e.events &= ~events;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.events == 0; }),
        entries_.end());
}

void Control::removeAllTargets() { entries_.clear(); }

size_t Control::actionCount(unsigned events) const
{
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return (e.events & events) != 0; }));
}

void Control::sendActionsForControlEvents(unsigned events)
{
    // The action may remove this control (or its screen): keep both alive.
    auto self = shared_from_this();
    // Actions may add or remove entries while this runs, which would invalidate a loop over the
    // member. Working on a copy also means that an entry removed by an earlier action still gets
    // its call in this round.
    auto entries = entries_;
    for (auto& e : entries) {
        if (!(e.events & events))
            continue;
        // Holds the target until its action returns, even if the action drops the last other
        // reference. A target already gone is skipped.
        std::shared_ptr<void> keep;
        if (e.targeted) {
            keep = e.target.lock();
            if (!keep)
                continue;
        }
        if (e.action)
            e.action(*this);
    }
}

void Control::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    // The flag is cleared directly rather than through setHighlighted, so that stateChanged runs
    // once for both changes.
    if (!enabled)
        highlighted_ = false;
    stateChanged();
    changed();
}

void Control::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    stateChanged();
    changed();
}

void Control::setHighlighted(bool highlighted)
{
    if (highlighted == highlighted_)
        return;
    highlighted_ = highlighted;
    stateChanged();
    changed();
}

unsigned Control::state() const
{
    // The bits add up: highlighted and selected together give 1 + 4 = 5, and none set leaves
    // normal, 0.
    unsigned s = ControlStateNormal;
    if (highlighted_)
        s |= ControlStateHighlighted;
    if (!enabled_)
        s |= ControlStateDisabled;
    if (selected_)
        s |= ControlStateSelected;
    return s;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment a)
{
    horizontal_ = a;
    setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment a)
{
    vertical_ = a;
    setNeedsLayout();
}

bool Control::inside(const Touch& touch) const
{
    // The negative inset grows the bounds: a control 100 wide accepts x from -70 to 170.
    return bounds().insetBy(-kTrackingSlop, -kTrackingSlop).contains(touch.locationInView(this));
}

void Control::touchesBegan(const TouchSet& touches, const Event& event)
{
    if (!enabled_) {
        View::touchesBegan(touches, event);
        return;
    }
    auto self = shared_from_this();
    const Touch& touch = *touches.front();
    // Returning false from beginTracking only turns off the tracking hooks for this touch; the
    // highlight and control events go on as usual.
    tracking_ = beginTracking(touch, event);
    touchInside_ = true;
    setHighlighted(true);
    unsigned events = ControlEventTouchDown;
    if (touch.tapCount() > 1)
        events |= ControlEventTouchDownRepeat;
    sendActionsForControlEvents(events);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event)
{
    if (!enabled_) {
        View::touchesMoved(touches, event);
        return;
    }
    auto self = shared_from_this();
    const Touch& touch = *touches.front();
    bool now = inside(touch);
    if (tracking_)
        tracking_ = continueTracking(touch, event);
    unsigned events = now ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Crossing the edge adds a second bit to the same send: leaving gives drag outside plus drag
    // exit, 8 + 32 = 40. An entry registered for both runs once.
    if (now != touchInside_)
        events |= now ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    touchInside_ = now;
    setHighlighted(now);
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (!enabled_) {
        View::touchesEnded(touches, event);
        return;
    }
    auto self = shared_from_this();
    const Touch& touch = *touches.front();
    bool now = inside(touch);
    touchInside_ = now;
    // The hook runs while isTracking() is still true, and the flag is cleared before actions are
    // sent.
    if (tracking_)
        endTracking(&touch, event);
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(now ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const TouchSet& touches, const Event& event)
{
    if (!enabled_) {
        View::touchesCancelled(touches, event);
        return;
    }
    auto self = shared_from_this();
    if (tracking_)
        cancelTracking(event);
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    // A cancelled touch sends neither of the touch-up events, so an action on touch up inside does
    // not fire.
    sendActionsForControlEvents(ControlEventTouchCancel);
}

void Control::connectInterface(InterfaceConnections& c)
{
    // The base class's properties are connected first, then the control's own, whose setters
    // notify through stateChanged or request layout.
    View::connectInterface(c);
    c.property<bool>("enabled", [this](bool v) { setEnabled(v); });
    c.property<bool>("selected", [this](bool v) { setSelected(v); });
    c.choiceProperty<ContentHorizontalAlignment>("contentHorizontalAlignment",
        {{"center", ContentHorizontalAlignment::Center}, {"left", ContentHorizontalAlignment::Left},
            {"right", ContentHorizontalAlignment::Right}, {"fill", ContentHorizontalAlignment::Fill}},
        [this](ContentHorizontalAlignment v) { setContentHorizontalAlignment(v); });
    c.choiceProperty<ContentVerticalAlignment>("contentVerticalAlignment",
        {{"center", ContentVerticalAlignment::Center}, {"top", ContentVerticalAlignment::Top},
            {"bottom", ContentVerticalAlignment::Bottom}, {"fill", ContentVerticalAlignment::Fill}},
        [this](ContentVerticalAlignment v) { setContentVerticalAlignment(v); });
}

}  // namespace platform
