#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/Touch.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class GestureRecognizer;
class InterfaceConnections;
class TouchDispatcher;
class View;

// Lets an owner refuse touches or allow recognisers to act together.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWith(GestureRecognizer&, GestureRecognizer&)
    {
        return false;
    }
};

// Watches the touches on its view (and the view's subviews) and, when they
// make its gesture, tells its targets. Discrete gestures (tap, swipe) go
// from possible to recognised; continuous ones (long press, pan, pinch,
// rotation) through began, changed and ended. While one recogniser acts,
// the others on the same touches fail unless a delegate lets them act
// together; one that must wait for another's failure waits.
//
// Targets are never kept alive: a target that has gone is skipped.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    static constexpr State Recognized = State::Ended;

    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer() = default;
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    // A member of `target` called as (target.*action)(recogniser).
    template <class T, class G>
    void addTarget(const std::shared_ptr<T>& target, void (T::*action)(G&))
    {
        std::weak_ptr<T> weak = target;
        addTarget(std::weak_ptr<void>(target), target.get(), memberKey(action), [weak, action](GestureRecognizer& r) {
            if (auto t = weak.lock())
                if (auto* g = dynamic_cast<G*>(&r))
                    ((*t).*action)(*g);
        });
    }
    // A named action of an object that may go away (interface files bind these).
    void addTarget(std::weak_ptr<void> target, const void* key, std::string name, Action action);
    // An action owned by nobody; capture weak references in it.
    void addAction(Action action);
    void removeTarget(const void* target);

    State state() const { return state_; }
    View* view() const { return view_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool on) { cancelsTouchesInView_ = on; }
    bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
    void setDelaysTouchesBegan(bool on) { delaysTouchesBegan_ = on; }

    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }

    // This recogniser acts only once `other` has failed.
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);

    // The properties it takes from interface files (recognisers have no
    // outlets or actions of their own). Subclasses call the base.
    virtual void connectInterface(InterfaceConnections& connections);

    // The centre of its touches (of the last ones, once lifted).
    virtual Point locationInView(const View* view) const;
    size_t numberOfTouches() const { return activeTouches().size(); }
    Point locationOfTouch(size_t index, const View* view) const;

    // --- The dispatcher's side -------------------------------------------
    void setView(View* view) { view_ = view; }
    void attachTouch(const std::shared_ptr<Touch>& touch);
    void deliver(const TouchSet& touches, const Event& event, TouchPhase phase);
    // Resets after a gesture: back to possible, touches forgotten.
    void resetAfterGesture();
    // Still expecting touches after the current ones (a second tap).
    virtual bool awaitsMoreTouches() const { return false; }
    // A one-finger single tap gives way to a control under the touch, so
    // that a button inside a tappable view still gets its tap.
    virtual bool yieldsToControls() const { return false; }
    bool isWaiting() const { return pendingState_.has_value(); }
    const std::vector<std::weak_ptr<GestureRecognizer>>& failureRequirements() const { return requiredToFail_; }
    bool canActTogetherWith(GestureRecognizer& other);
    // The dispatcher tells it that a recogniser it waits for has failed or acted.
    void requirementSettled();
    void forceFail();
    void setDispatcher(TouchDispatcher* dispatcher) { dispatcher_ = dispatcher; }
    const TouchSet& touches() const { return touches_; }

protected:
    // Subclasses follow the touches and move their state with setState().
    virtual void touchesBegan(const TouchSet&, const Event&) {}
    virtual void touchesMoved(const TouchSet&, const Event&) {}
    virtual void touchesEnded(const TouchSet&, const Event&) {}
    virtual void touchesCancelled(const TouchSet&, const Event&);
    virtual void reset() {}
    void setState(State state);
    // Touches of this recogniser still down.
    TouchSet activeTouches() const;

private:
    struct Target {
        std::weak_ptr<void> target;
        bool targeted = false;
        const void* key = nullptr;
        std::string name;
        Action action;
    };
    template <class M>
    static std::string memberKey(M member)
    {
        std::string key(sizeof member, '\0');
        std::memcpy(key.data(), &member, sizeof member);
        return key;
    }
    enum class Decision { Go, Wait, Fail };
    void sendActions();
    Decision mayBegin(State wanted);
    void rememberLocations(const TouchSet& delivered);

    View* view_ = nullptr;
    State state_ = State::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool delaysTouchesBegan_ = false;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    std::vector<Target> targets_;
    std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
    std::optional<State> pendingState_;
    TouchSet touches_;
    std::vector<Point> lastLocations_;  // window points, kept after lift
    TouchDispatcher* dispatcher_ = nullptr;
};

}  // namespace platform
