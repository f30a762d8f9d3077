/*
 * Runs the state machine that turns delivered touches into gesture states and calls the targets.
 * Touches come in through deliver(), which hands them to the subclass hooks; these report progress
 * with setState(). A move out of possible into began or ended must first pass mayBegin(), which
 * can let it go, fail it, or park it in pendingState_ until requirementSettled() tries again.
 * Later moves go straight to sendActions(). Failed, cancelled and ended are final until
 * resetAfterGesture().
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/Control.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace platform {

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(std::weak_ptr<void> target, const void* key, std::string name, Action action)
{
    // The key and name together identify a target, so adding the same pair twice keeps the first
    // action and drops the second.
    for (const auto& t : targets_)
        if (t.key == key && t.name == name)
            return;
    targets_.push_back({std::move(target), true, key, std::move(name), std::move(action)});
}

// With targeted false, sendActions() calls the action without looking for a living owner.
void GestureRecognizer::addAction(Action action) { targets_.push_back({{}, false, nullptr, {}, std::move(action)}); }

void GestureRecognizer::removeTarget(const void* target)
{
    // Null removes every entry, including those from addAction(), whose key is null too.
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                       [&](const Target& t) { return target == nullptr || t.key == target; }),
        targets_.end());
}

void GestureRecognizer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    // Switching off in mid-gesture ends it at once: an acting recogniser is cancelled and its
    // targets hear of it, while one still possible with touches fails silently.
    if (!enabled) {
        if (state_ == State::Began || state_ == State::Changed)
            setState(State::Cancelled);
        else if (state_ == State::Possible && !touches_.empty())
            setState(State::Failed);
    }
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other)
{
    if (other && other.get() != this)
        requiredToFail_.push_back(other);
}

Point GestureRecognizer::locationInView(const View* view) const
{
    auto active = activeTouches();
    std::vector<Point> points;
    if (!active.empty()) {
        for (const auto& t : active)
            points.push_back(t->windowLocation());
    } else {
        // With no finger down, the remembered points stand in, so an action sent on the lift still
        // gets a place.
        points = lastLocations_;
    }
    if (points.empty())
        return {};
    Point sum;
    for (Point p : points)
        sum = sum + p;
    // The mean of the points, in window coordinates: touches at (10, 0) and (30, 20) give (20,
    // 10).
    Point centre = sum * (1.0 / static_cast<double>(points.size()));
    return view ? view->convertPointFromView(centre, nullptr) : centre;
}

Point GestureRecognizer::locationOfTouch(size_t index, const View* view) const
{
    auto active = activeTouches();
    // An index past the touches still down gives the centre instead, so the caller needs no range
    // check.
    if (index >= active.size())
        return locationInView(view);
    return active[index]->locationInView(view);
}

TouchSet GestureRecognizer::activeTouches() const
{
    TouchSet active;
    for (const auto& t : touches_)
        if (t->phase() != TouchPhase::Ended && t->phase() != TouchPhase::Cancelled)
            active.push_back(t);
    return active;
}

void GestureRecognizer::attachTouch(const std::shared_ptr<Touch>& touch)
{
    if (std::find(touches_.begin(), touches_.end(), touch) == touches_.end())
        touches_.push_back(touch);
}

void GestureRecognizer::rememberLocations(const TouchSet& delivered)
{
    auto active = activeTouches();
    // When the last finger lifts nothing is active any more, so the touches just delivered supply
    // the final points.
    const TouchSet& from = active.empty() ? delivered : active;
    lastLocations_.clear();
    for (const auto& t : from)
        lastLocations_.push_back(t->windowLocation());
}

void GestureRecognizer::deliver(const TouchSet& touches, const Event& event, TouchPhase phase)
{
    if (!enabled_ || state_ == State::Failed || state_ == State::Cancelled || state_ == State::Ended)
        return;
    // An action run below may drop the last outside reference to this recogniser; this one keeps
    // it alive until the hook returns. It must therefore be owned by a shared_ptr.
    auto self = shared_from_this();
    // Done before the hook, which may send actions that ask for the location.
    rememberLocations(touches);
    switch (phase) {
    case TouchPhase::Began:
        touchesBegan(touches, event);
        break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        touchesMoved(touches, event);
        break;
    case TouchPhase::Ended:
        touchesEnded(touches, event);
        break;
    case TouchPhase::Cancelled:
        touchesCancelled(touches, event);
        break;
    }
}

void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&)
{
    if (state_ == State::Began || state_ == State::Changed)
        setState(State::Cancelled);
    else if (state_ == State::Possible)
        setState(State::Failed);
}

void GestureRecognizer::resetAfterGesture()
{
    // Set directly rather than through setState(), so no target hears of the reset. The subclass's
    // reset() runs last and finds the base already cleared.
    state_ = State::Possible;
    pendingState_.reset();
    touches_.clear();
    reset();
}

bool GestureRecognizer::canActTogetherWith(GestureRecognizer& other)
{
    // One yes from either side is enough; the other's delegate is asked only if this one did not
    // agree.
    auto mine = delegate();
    if (mine && mine->gestureRecognizerShouldRecognizeSimultaneouslyWith(*this, other))
        return true;
    auto theirs = other.delegate();
    return theirs && theirs->gestureRecognizerShouldRecognizeSimultaneouslyWith(other, *this);
}

GestureRecognizer::Decision GestureRecognizer::mayBegin(State wanted)
{
    if (yieldsToControls()) {
        for (const auto& touch : touches_) {
            auto hit = touch->view();
            // Climbs from the touched view up to, but not including, the recogniser's own view, so
            // a control that carries the recogniser itself does not block it.
            for (View* v = hit.get(); v && v != view_; v = v->superview()) {
                auto* control = dynamic_cast<Control*>(v);
                if (control && control->isEnabled())
                    return Decision::Fail;
            }
        }
    }
    if (dispatcher_) {
        for (const auto& weak : dispatcher_->participants()) {
            auto other = weak.lock();
            if (!other || other.get() == this)
                continue;
            bool acting = other->state_ == State::Began || other->state_ == State::Changed;
            if (acting && !canActTogetherWith(*other))
                return Decision::Fail;
        }
    }
    for (const auto& weak : requiredToFail_) {
        auto other = weak.lock();
        if (!other)
            continue;
        bool involved = false;
        // Only a recogniser taking part in the dispatcher's current touches can hold this one
        // back; otherwise the wait might never end.
        if (dispatcher_)
            for (const auto& p : dispatcher_->participants())
                involved = involved || p.lock() == other;
        if (!involved)
            continue;
        // The wanted state is kept for requirementSettled(). Any state but possible and failed
        // means the other has acted, so this one fails.
        if (other->state_ == State::Possible) {
            pendingState_ = wanted;
            return Decision::Wait;
        }
        if (other->state_ != State::Failed)
            return Decision::Fail;
    }
    // Asked last, so the delegate hears the question only when nothing else stands in the way.
    if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(*this))
        return Decision::Fail;
    return Decision::Go;
}

void GestureRecognizer::setState(State state)
{
    auto self = shared_from_this();
    bool starting = state_ == State::Possible && (state == State::Began || state == State::Ended);
    if (starting) {
        switch (mayBegin(state)) {
        case Decision::Wait:
            return;
        case Decision::Fail:
            forceFail();
            return;
        case Decision::Go:
            break;
        }
        pendingState_.reset();
        // The state changes before the dispatcher and the targets are told, so both already see
        // the recogniser as acting.
        state_ = state;
        if (dispatcher_)
            dispatcher_->recognizerBegan(*this);
        sendActions();
        return;
    }
    if (state == State::Failed) {
        if (state_ == State::Possible)
            forceFail();
        return;
    }
    // Only a gesture under way can move on: a change reported after the end is dropped, and began
    // cannot be repeated.
    bool active = state_ == State::Began || state_ == State::Changed;
    if (!active || state == State::Possible || state == State::Began)
        return;
    state_ = state;
    sendActions();
}

void GestureRecognizer::forceFail()
{
    if (state_ != State::Possible)
        return;
    pendingState_.reset();
    state_ = State::Failed;
    if (dispatcher_)
        dispatcher_->recognizerFailed(*this);
}

void GestureRecognizer::requirementSettled()
{
    if (!pendingState_ || state_ != State::Possible)
        return;
    State wanted = *pendingState_;
    // Cleared before setState(), which goes through mayBegin() again and may park the state anew
    // for another requirement.
    pendingState_.reset();
    setState(wanted);
}

void GestureRecognizer::sendActions()
{
    // A copy, because an action may add or remove targets while the loop runs.
    auto targets = targets_;
    for (auto& t : targets) {
        std::shared_ptr<void> keep;
        if (t.targeted) {
            // Held through the call, so the target cannot die inside its own action.
            keep = t.target.lock();
            if (!keep)
                continue;
        }
        if (t.action)
            t.action(*this);
    }
}

void GestureRecognizer::connectInterface(InterfaceConnections& c)
{
    c.property<bool>("enabled", [this](bool v) { setEnabled(v); });
    c.property<bool>("cancelsTouchesInView", [this](bool v) { setCancelsTouchesInView(v); });
    c.property<bool>("delaysTouchesBegan", [this](bool v) { setDelaysTouchesBegan(v); });
}

}  // namespace platform
