#pragma once

#include "platform/ui/View.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Control events, with the platform's bit values.
enum ControlEvent : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchDragEnter = 1u << 4,
    ControlEventTouchDragExit = 1u << 5,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventEditingDidBegin = 1u << 16,
    ControlEventEditingChanged = 1u << 17,
    ControlEventEditingDidEnd = 1u << 18,
    ControlEventEditingDidEndOnExit = 1u << 19,
    ControlEventAllTouchEvents = 0x00000FFFu,
    ControlEventAllEditingEvents = 0x000F0000u,
    ControlEventAllEvents = 0xFFFFFFFFu,
};

// Control states; combinations are bit sums.
enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that tracks a finger and sends target-actions on control events
// (touch down, touch up inside...). A target is never kept alive by its
// control; adding the same target and action again adds nothing; an action
// may remove the control from its window, which then lives until the
// action returns.
class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    template <class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*action)(), unsigned events)
    {
        std::weak_ptr<T> weak = target;
        addTarget(std::weak_ptr<void>(target), target.get(), memberKey(action), [weak, action](Control&) {
            if (auto t = weak.lock())
                ((*t).*action)();
        }, events);
    }
    template <class T, class S>
    void addTarget(const std::shared_ptr<T>& target, void (T::*action)(S& sender), unsigned events)
    {
        std::weak_ptr<T> weak = target;
        addTarget(std::weak_ptr<void>(target), target.get(), memberKey(action), [weak, action](Control& sender) {
            if (auto t = weak.lock())
                if (auto* s = dynamic_cast<S*>(&sender))
                    ((*t).*action)(*s);
        }, events);
    }
    // A named action of an object that may go away (interface files bind these).
    void addTarget(std::weak_ptr<void> target, const void* key, const std::string& name, Action action, unsigned events);
    // An action with no target; capture weak references in it.
    void addAction(Action action, unsigned events);

    template <class T, class M>
    void removeTarget(const T* target, M action, unsigned events)
    {
        removeTarget(static_cast<const void*>(target), memberKey(action), events);
    }
    // Every action of `target` (none: of every target) for these events.
    void removeTarget(const void* target, unsigned events);
    void removeTarget(const void* target, const std::string& name, unsigned events);
    void removeAllTargets();
    // How many target-actions answer any of these events.
    size_t actionCount(unsigned events) const;

    void sendActionsForControlEvents(unsigned events);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    unsigned state() const;

    ContentHorizontalAlignment contentHorizontalAlignment() const { return horizontal_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a);
    ContentVerticalAlignment contentVerticalAlignment() const { return vertical_; }
    void setContentVerticalAlignment(ContentVerticalAlignment a);

    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

    template <class M>
    static std::string memberKey(M member)
    {
        std::string key(sizeof member, '\0');
        std::memcpy(key.data(), &member, sizeof member);
        return key;
    }

    void connectInterface(InterfaceConnections& connections) override;

protected:
    // Tracking, for controls that follow the finger (sliders, switches).
    virtual bool beginTracking(const Touch&, const Event&) { return true; }
    virtual bool continueTracking(const Touch&, const Event&) { return true; }
    virtual void endTracking(const Touch*, const Event&) {}
    virtual void cancelTracking(const Event&) {}
    // A change of state: controls redraw or lay out again.
    virtual void stateChanged() { setNeedsLayout(); }

private:
    struct Entry {
        std::weak_ptr<void> target;
        bool targeted = false;
        const void* key = nullptr;
        std::string name;
        Action action;
        unsigned events = 0;
    };
    bool inside(const Touch& touch) const;

    std::vector<Entry> entries_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    ContentHorizontalAlignment horizontal_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment vertical_ = ContentVerticalAlignment::Center;
};

}  // namespace platform
