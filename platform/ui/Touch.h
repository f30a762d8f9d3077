#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/Responder.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class GestureRecognizer;
class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, from touch-down to lift: the same object in
// every phase. Locations are kept in window coordinates.
class Touch {
public:
    uint64_t identifier() const { return id_; }
    TouchPhase phase() const { return phase_; }
    // 2 for the second quick tap at the same place, and so on.
    int tapCount() const { return tapCount_; }
    TimeInterval timestamp() const { return timestamp_; }
    // The view the finger came down on (found by hit testing), if it still exists.
    std::shared_ptr<View> view() const { return view_.lock(); }
    Window* window() const { return window_; }

    // In the coordinates of `view`; none means the window.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;

    // The dispatcher's side.
    Touch(uint64_t id, Window* window, Point location, TimeInterval time, int tapCount);
    void moveTo(Point location, TimeInterval time, TouchPhase phase);
    void setView(const std::shared_ptr<View>& view) { view_ = view; }
    Point windowLocation() const { return location_; }

    // Recognisers that receive this touch, collected when it began.
    std::vector<std::weak_ptr<GestureRecognizer>> recognizers;
    bool deliveredToView = false;  // the view saw touchesBegan
    bool cancelledForView = false;  // a recogniser took it from the view

private:
    uint64_t id_;
    Window* window_;
    std::weak_ptr<View> view_;
    Point location_;
    Point previous_;
    TouchPhase phase_ = TouchPhase::Began;
    TimeInterval timestamp_;
    int tapCount_;
};

// What is delivered with touches (and, as a kind, with hit testing).
class Event {
public:
    enum class Type { Touches, Motion, Wheel };

    explicit Event(Type type, TimeInterval timestamp = 0, TouchSet touches = {})
        : type_(type)
        , timestamp_(timestamp)
        , touches_(std::move(touches))
    {
    }
    Type type() const { return type_; }
    TimeInterval timestamp() const { return timestamp_; }
    const TouchSet& allTouches() const { return touches_; }
    TouchSet touchesForView(const View* view) const;

private:
    Type type_;
    TimeInterval timestamp_;
    TouchSet touches_;
};

}  // namespace platform
