/*
 * Turns batches of raw finger input into touch objects and delivers them, first to gesture
 * recognisers and then to views. A finger that comes down is hit tested and tied to the view
 * found, and the recognisers on that view and its ancestors join live_. Later input updates the
 * same touch object until it is lifted or cancelled. Recognisers report back through
 * recognizerBegan and recognizerFailed, which fail rivals, take touches from views and wake those
 * that wait. Once no finger is left, settle resets the recognisers that are finished, while live_
 * keeps those still pending.
 */
#include "platform/ui/TouchDispatcher.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Taps closer than this in time and space count as one multiple tap.
constexpr TimeInterval kMultipleTapInterval = 0.35;
constexpr double kMultipleTapDistance = 30;

bool done(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Cancelled; }

// The order each event's touches are delivered in.
constexpr TouchPhase kPhases[4] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled};

// The touches grouped by their view, in the order the views first appear;
// touches whose view has gone are dropped.
std::vector<std::pair<std::shared_ptr<View>, TouchSet>> byView(const TouchSet& touches)
{
    // Each group holds a strong pointer, so a view stays alive while its handler runs even if that
    // handler removes it.
    std::vector<std::pair<std::shared_ptr<View>, TouchSet>> groups;
    for (const auto& touch : touches) {
        auto view = touch->view();
        if (!view)
            continue;
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == view; });
        if (it == groups.end())
            groups.push_back({view, {touch}});
        else
            it->second.push_back(touch);
    }
    return groups;
}

}  // namespace

TouchDispatcher::TouchDispatcher(Window& window)
    : window_(window)
{
}

TouchDispatcher::~TouchDispatcher()
{
    // Recognisers can outlive the dispatcher, so their pointer back to it is cleared here.
    for (const auto& r : liveRecognizers())
        r->setDispatcher(nullptr);
}

std::vector<std::shared_ptr<GestureRecognizer>> TouchDispatcher::liveRecognizers() const
{
    // The strong pointers let callers loop while callbacks change live_ or release recognisers.
    // Expired entries are skipped here but not removed.
    std::vector<std::shared_ptr<GestureRecognizer>> live;
    for (const auto& weak : live_)
        if (auto r = weak.lock())
            live.push_back(r);
    return live;
}

void TouchDispatcher::handle(const std::vector<TouchInput>& inputs)
{
    window_.layoutTree();
    // Handlers called below may drop other references to the window, and window_ is a plain
    // reference that doesn't keep it alive.
    auto windowKeep = std::static_pointer_cast<View>(window_.shared_from_this());
    TimeInterval now = currentClock().now();
    // Indexed like kPhases: 0 began, 1 moved, 2 ended, 3 cancelled. All inputs are applied before
    // anything is delivered, so a touch with two inputs in one batch can sit in two sets and
    // already has its latest location in both.
    PhaseSets sets;
    for (const auto& input : inputs) {
        if (input.phase == TouchPhase::Began)
            beginTouch(input, now, sets);
        else
            moveTouch(input, now, sets);
    }
    TouchSet all;
    for (const auto& [id, touch] : touches_)
        all.push_back(touch);
    // Lifted touches are still included, because they leave touches_ only after delivery.
    Event event(Event::Type::Touches, now, all);

    // Recognisers see each event before the views do.
    for (size_t p = 0; p < sets.size(); ++p)
        if (!sets[p].empty())
            deliverToRecognizers(sets[p], event, kPhases[p]);
    // If recognizerBegan ran during the delivery above, it may have set cancelledForView on
    // touches, and those are now held back from their views.
    for (size_t p = 0; p < sets.size(); ++p)
        if (!sets[p].empty())
            deliverToViews(sets[p], event, kPhases[p]);
    endLiftedTouches(sets, now);
    if (touches_.empty())
        settle();
}

void TouchDispatcher::beginTouch(const TouchInput& input, TimeInterval now, PhaseSets& sets)
{
    // A second touch-down for an id still being tracked is ignored, and the existing touch object
    // stays in use.
    if (touches_.count(input.id))
        return;
    // The time runs from the last lift to this touch-down, and the distance from the point of that
    // lift. After a single tap, coming down 0.2 s later and 10 units away gives a count of 2;
    // after 0.5 s the count is 1 again.
    double distance = std::hypot(input.location.x - lastTapLocation_.x, input.location.y - lastTapLocation_.y);
    int tapCount =
        (now - lastTapTime_ <= kMultipleTapInterval && distance <= kMultipleTapDistance) ? lastTapCount_ + 1 : 1;
    auto touch = std::make_shared<Touch>(input.id, &window_, input.location, now, tapCount);
    Event probe(Event::Type::Touches, now, {touch});
    // A touch that hits no view is still tracked and listed in events, but it has no recognisers
    // and deliverToViews skips it.
    if (View* hit = window_.hitTest(input.location, &probe)) {
        touch->setView(std::static_pointer_cast<View>(hit->shared_from_this()));
        attachRecognizers(touch, *hit);
    }
    touches_[input.id] = touch;
    sets[0].push_back(touch);
}

// The recognisers of the touched view and its ancestors that take the touch.
void TouchDispatcher::attachRecognizers(const std::shared_ptr<Touch>& touch, View& hit)
{
    for (View* v = &hit; v; v = v->superview()) {
        // Loops over a copy, since the delegate called below could change the view's own list.
        for (const auto& recognizer : std::vector(v->gestureRecognizers())) {
            if (!recognizer->isEnabled())
                continue;
            if (auto d = recognizer->delegate(); d && !d->gestureRecognizerShouldReceiveTouch(*recognizer, *touch))
                continue;
            recognizer->setDispatcher(this);
            recognizer->attachTouch(touch);
            touch->recognizers.push_back(recognizer);
            // A second finger can reach a recogniser that is already listed. A duplicate entry
            // would make deliverToRecognizers hand it the same touches twice.
            bool known = std::any_of(live_.begin(), live_.end(), [&](const auto& w) { return w.lock() == recognizer; });
            if (!known)
                live_.push_back(recognizer);
        }
    }
}

void TouchDispatcher::moveTouch(const TouchInput& input, TimeInterval now, PhaseSets& sets)
{
    // Input for an id that isn't tracked, such as one already lifted, is dropped.
    auto found = touches_.find(input.id);
    if (found == touches_.end())
        return;
    auto& touch = found->second;
    touch->moveTo(input.location, now, input.phase);
    // Stationary touches travel in the moved set, though the touch itself keeps the phase
    // Stationary.
    if (input.phase == TouchPhase::Moved || input.phase == TouchPhase::Stationary)
        sets[1].push_back(touch);
    else if (input.phase == TouchPhase::Ended)
        sets[2].push_back(touch);
    else
        sets[3].push_back(touch);
}

void TouchDispatcher::deliverToRecognizers(const TouchSet& touches, const Event& event, TouchPhase phase)
{
    for (const auto& recognizer : liveRecognizers()) {
        TouchSet mine;
        // Only touches the recogniser currently holds are passed on, and it isn't called when none
        // of this phase's touches are its own.
        const auto& theirs = recognizer->touches();
        for (const auto& touch : touches)
            if (std::find(theirs.begin(), theirs.end(), touch) != theirs.end())
                mine.push_back(touch);
        if (!mine.empty())
            recognizer->deliver(mine, event, phase);
    }
}

// Lifted fingers are done with their views; the last lifted one counts for
// the next tap's count.
void TouchDispatcher::endLiftedTouches(const PhaseSets& sets, TimeInterval now)
{
    // A recogniser may begin after the lift while it still holds these touches. The flag keeps
    // cancelForViews from then sending touchesCancelled for a touch the view has already seen
    // finish.
    for (size_t p = 2; p < sets.size(); ++p)
        for (const auto& touch : sets[p])
            touch->cancelledForView = true;
    // Cancelled touches don't count as taps, so they leave the last tap's values alone.
    for (const auto& touch : sets[2]) {
        lastTapLocation_ = touch->windowLocation();
        lastTapTime_ = now;
        lastTapCount_ = touch->tapCount();
    }
    for (auto it = touches_.begin(); it != touches_.end();) {
        if (done(it->second->phase()))
            it = touches_.erase(it);
        else
            ++it;
    }
}

void TouchDispatcher::deliverToViews(const TouchSet& touches, const Event& event, TouchPhase phase)
{
    TouchSet delivered;
    for (const auto& touch : touches) {
        if (touch->cancelledForView)
            continue;
        auto view = touch->view();
        if (!view)
            continue;
        if (phase == TouchPhase::Began) {
            // A view without multiple touch gets one finger at a time. If two land in the same
            // batch, the first is marked delivered in this loop, so the second already finds the
            // view busy.
            bool busy = false;
            if (!view->isMultipleTouchEnabled())
                for (const auto& [id, other] : touches_)
                    busy = busy || (other != touch && other->deliveredToView && other->view() == view);
            if (busy)
                continue;
            touch->deliveredToView = true;
        } else if (!touch->deliveredToView) {
            // A view that wasn't told of the start gets no later phase either, so a finger refused
            // as busy stays unseen until it lifts, even if the first one lifts earlier.
            continue;
        }
        delivered.push_back(touch);
    }
    for (auto& [view, set] : byView(delivered)) {
        switch (phase) {
        case TouchPhase::Began:
            view->touchesBegan(set, event);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            view->touchesMoved(set, event);
            break;
        case TouchPhase::Ended:
            view->touchesEnded(set, event);
            break;
        case TouchPhase::Cancelled:
            view->touchesCancelled(set, event);
            break;
        }
    }
}

void TouchDispatcher::cancelForViews(const TouchSet& touches, const Event& event)
{
    TouchSet taken;
    for (const auto& touch : touches) {
        if (touch->cancelledForView)
            continue;
        // Set even for touches not yet delivered, so that a gesture beginning on touch-down keeps
        // touchesBegan from the view. Setting it before the views are called also means each touch
        // is cancelled for its view at most once.
        touch->cancelledForView = true;
        if (touch->deliveredToView)
            taken.push_back(touch);
    }
    for (auto& [view, set] : byView(taken))
        view->touchesCancelled(set, event);
}

void TouchDispatcher::recognizerBegan(GestureRecognizer& recognizer)
{
    auto live = liveRecognizers();
    for (const auto& other : live) {
        // Only recognisers still undecided can be failed; one that has already begun or finished
        // is left as it is.
        if (other.get() == &recognizer || other->state() != GestureRecognizer::State::Possible)
            continue;
        bool waitsForIt = false;
        // An expired requirement locks to null and so matches no recogniser.
        for (const auto& req : other->failureRequirements())
            waitsForIt = waitsForIt || req.lock().get() == &recognizer;
        if (waitsForIt || !recognizer.canActTogetherWith(*other))
            other->forceFail();
    }
    if (recognizer.cancelsTouchesInView()) {
        TouchSet all;
        for (const auto& [id, touch] : touches_)
            all.push_back(touch);
        Event event(Event::Type::Touches, currentClock().now(), all);
        // The event lists every tracked touch, but only those held by this recogniser are taken
        // from their views.
        cancelForViews(recognizer.touches(), event);
    }
}

void TouchDispatcher::recognizerFailed(GestureRecognizer& recognizer)
{
    for (const auto& other : liveRecognizers()) {
        if (!other->isWaiting())
            continue;
        for (const auto& req : other->failureRequirements()) {
            if (req.lock().get() == &recognizer) {
                // Called once per waiting recogniser, even if the failed one is listed twice among
                // its requirements.
                other->requirementSettled();
                break;
            }
        }
    }
    // A failure can arrive after the last finger has lifted, when no further touch input would
    // trigger the clean-up.
    if (touches_.empty())
        settle();
}

void TouchDispatcher::settle()
{
    // Failing a recogniser below can lead back here through recognizerFailed; the flag makes such
    // a nested call return at once.
    if (settling_)
        return;
    settling_ = true;
    using State = GestureRecognizer::State;
    // Recognisers that got nothing out of the finished touches fail...
    for (const auto& r : liveRecognizers())
        if (r->state() == State::Possible && !r->awaitsMoreTouches() && !r->isWaiting())
            r->forceFail();
    // ...and every one that is done starts again.
    bool anyWaiting = false;
    // Worked out only after the failures above, since they may have released recognisers that were
    // waiting.
    for (const auto& r : liveRecognizers())
        anyWaiting = anyWaiting || r->isWaiting() || r->awaitsMoreTouches();
    std::vector<std::weak_ptr<GestureRecognizer>> keep;
    for (const auto& r : liveRecognizers()) {
        State s = r->state();
        bool finished = s == State::Ended || s == State::Cancelled || s == State::Failed;
        // While any recogniser is pending, finished ones keep their state and stay listed. For
        // example, if A has failed and B awaits another touch, both are kept; when a later settle
        // finds nothing pending, the finished ones are reset together.
        if (finished && !anyWaiting) {
            r->resetAfterGesture();
            continue;
        }
        // A gesture still in progress is kept even with no finger down. What falls through to the
        // reset has nothing pending.
        if (finished || r->isWaiting() || r->awaitsMoreTouches() || s == State::Began || s == State::Changed)
            keep.push_back(r);
        else
            r->resetAfterGesture();
    }
    live_ = keep;
    settling_ = false;
}

void TouchDispatcher::cancelAll()
{
    // The inputs are collected first because handle erases from touches_. Each finger is cancelled
    // at its last known location through the normal path, so recognisers and views both hear of
    // it.
    std::vector<TouchInput> inputs;
    for (const auto& [id, touch] : touches_)
        inputs.push_back({id, TouchPhase::Cancelled, touch->windowLocation()});
    if (!inputs.empty())
        handle(inputs);
}

}  // namespace platform
