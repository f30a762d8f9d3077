/*
 * Moves view properties from one value to another over time, on the main run loop. begin opens a
 * block, record adds a track to the innermost open block and end closes it; blocks may nest. While
 * tracks exist a timer calls step, which hands each view its in-between value and clears that
 * value when the track ends. The tracks of a block share a group that counts those still running,
 * and its completion waits until the block is closed and the count is zero.
 */
#include "platform/ui/Animation.h"

#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr TimeInterval kFrameInterval = 1.0 / 60;
// Tolerates rounding in the clock, so that a step meant for the very end is not taken for one just
// before it.
constexpr TimeInterval kEpsilon = 1e-9;

// A cubic bezier timing curve from (0, 0) to (1, 1), solved for x.
double bezier(double x1, double y1, double x2, double y2, double t)
{
    auto sample = [](double a1, double a2, double s) {
        double u = 1 - s;
        return 3 * u * u * s * a1 + 3 * u * s * s * a2 + s * s * s;
    };
    // Bisection works because x grows with s for the control points used here. The first guess is
    // t itself, so 0 and 1 come out exact, and ease-in-out at 0.5 is solved at once: x and y are
    // both 0.5.
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 40; ++i) {
        double x = sample(x1, x2, s);
        if (std::fabs(x - t) < 1e-7)
            break;
        if (x < t)
            lo = s;
        else
            hi = s;
        s = (lo + hi) / 2;
    }
    return sample(y1, y2, s);
}

AnimationCurve curveOf(AnimationOptions options)
{
    // The curve sits in bits 16 and 17: 1 << 16 is ease-in, 3 << 16 linear, and neither bit set
    // ease-in-out. Other bits play no part here.
    switch ((options >> 16) & 3u) {
    case 1:
        return AnimationCurve::EaseIn;
    case 2:
        return AnimationCurve::EaseOut;
    case 3:
        return AnimationCurve::Linear;
    default:
        return AnimationCurve::EaseInOut;
    }
}

}  // namespace

double animationProgress(AnimationCurve curve, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case AnimationCurve::Linear:
        return t;
    case AnimationCurve::EaseIn:
        return bezier(0.42, 0, 1, 1, t);
    case AnimationCurve::EaseOut:
        return bezier(0, 0, 0.58, 1, t);
    case AnimationCurve::EaseInOut:
        return bezier(0.42, 0, 0.58, 1, t);
    }
    return t;
}

Animator& Animator::shared()
{
    // Never destroyed, so views that go away during exit can still reach it.
    static Animator* animator = new Animator();
    return *animator;
}

void Animator::begin(TimeInterval duration, TimeInterval delay, AnimationOptions options,
    std::function<void(bool)> completion)
{
    auto group = std::make_shared<Group>();
    group->completion = std::move(completion);
    open_.push_back({std::max(0.0, duration), std::max(0.0, delay), options, group});
}

void Animator::end()
{
    if (open_.empty())
        return;
    Open block = open_.back();
    open_.pop_back();
    // Until this is set, tracks that end early cannot set off the completion while the block is
    // still adding others.
    block.group->closed = true;
    if (block.group->running == 0) {
        // Nothing moved: the completion still comes later, never inside the block.
        auto group = block.group;
        TimeInterval wait = block.duration + block.delay;
        // With nothing to wait for, or animations disabled, the completion is posted for the run
        // loop instead of being timed.
        if (wait <= 0 || !enabled_)
            RunLoop::main().post([this, group] { completeGroup(group); });
        else
            RunLoop::main().performAfter(wait, [this, group] { completeGroup(group); });
        return;
    }
    // A step exactly at the end, so that advancing the clock by the duration finishes it.
    TimeInterval wait = block.duration + block.delay;
    RunLoop::main().performAfter(wait, [this] { step(); });
}

void Animator::record(View& view, AnimatedProperty property, const AnimatedValue& from, const AnimatedValue& to)
{
    if (open_.empty())
        return;
    const Open& block = open_.back();
    // A new animation of the same property replaces the old one, from where it stands.
    for (size_t i = 0; i < tracks_.size(); ++i) {
        if (tracks_[i].key == &view && tracks_[i].property == property) {
            // Copied out first, since the erase destroys the track that holds it. The replaced
            // track makes its whole group report unfinished.
            auto group = tracks_[i].group;
            tracks_.erase(tracks_.begin() + static_cast<long>(i));
            trackEnded(group, false);
            break;
        }
    }
    // Without duration or delay no track is made; any in-between value is cleared and the view
    // shows its real one.
    if (block.duration <= 0 && block.delay <= 0) {
        view.setPresentationValue(property, std::nullopt);
        return;
    }
    Track track;
    track.view = std::static_pointer_cast<View>(view.shared_from_this());
    // The bare pointer serves only for comparison. It still identifies the view during its
    // destruction, when the weak reference can no longer be locked.
    track.key = &view;
    track.property = property;
    track.from = from;
    track.to = to;
    track.start = currentClock().now() + block.delay;
    track.duration = block.duration;
    track.curve = curveOf(block.options);
    track.group = block.group;
    ++block.group->running;
    tracks_.push_back(track);
    // Set at once, so the new value does not flash up before the first step. For a track with a
    // duration it also holds through the delay, as step treats negative progress as 0.
    view.setPresentationValue(property, from);
    ensureTicking();
}

void Animator::ensureTicking()
{
    if (!ticker_.isValid())
        ticker_ = RunLoop::main().scheduleTimer(kFrameInterval, true, [this] { step(); });
}

void Animator::step()
{
    // A nested call could erase tracks while the loop below holds a reference into the vector.
    if (stepping_)
        return;
    stepping_ = true;
    TimeInterval now = currentClock().now();
    std::vector<std::shared_ptr<Group>> ended;
    for (size_t i = 0; i < tracks_.size();) {
        Track& track = tracks_[i];
        auto view = track.view.lock();
        if (!view) {
            // The track of a vanished view still has to be counted off, or its group would never
            // complete.
            ended.push_back(track.group);
            tracks_.erase(tracks_.begin() + static_cast<long>(i));
            continue;
        }
        double t = track.duration > 0 ? (now - track.start) / track.duration : 1;
        // A track started at 10 for 0.2 seconds is halfway at 10.1 and ends at 10.2. Clearing the
        // value lets the view's real one show; i stays put because the erase moves the next track
        // into its place.
        if (now + kEpsilon >= track.start + track.duration) {
            view->setPresentationValue(track.property, std::nullopt);
            ended.push_back(track.group);
            tracks_.erase(tracks_.begin() + static_cast<long>(i));
            continue;
        }
        double p = animationProgress(track.curve, std::max(0.0, t));
        AnimatedValue v;
        for (size_t k = 0; k < v.size(); ++k)
            v[k] = track.from[k] + (track.to[k] - track.from[k]) * p;
        view->setPresentationValue(track.property, v);
        ++i;
    }
    // Stopped before the completions run, as one of them may record a track and need the ticker
    // again.
    if (tracks_.empty())
        ticker_.invalidate();
    stepping_ = false;
    // Completions last: they may start new animations.
    for (auto& group : ended)
        trackEnded(group, true);
}

void Animator::trackEnded(const std::shared_ptr<Group>& group, bool finished)
{
    // One interrupted track marks the group for good: if one of three is replaced, the other two
    // run on, but the completion gets false.
    if (!finished)
        group->finished = false;
    if (--group->running == 0 && group->closed)
        completeGroup(group);
}

void Animator::completeGroup(const std::shared_ptr<Group>& group)
{
    // Moved out before the call, so it runs at most once and whatever it captured is released
    // afterwards.
    auto completion = std::move(group->completion);
    group->completion = nullptr;
    if (completion)
        completion(group->finished);
}

void Animator::removeAnimations(View& view)
{
    // Groups are gathered first and ended after the loop, because their completions run right here
    // and may change tracks_.
    std::vector<std::shared_ptr<Group>> ended;
    for (size_t i = 0; i < tracks_.size();) {
        if (tracks_[i].key == &view) {
            view.setPresentationValue(tracks_[i].property, std::nullopt);
            ended.push_back(tracks_[i].group);
            tracks_.erase(tracks_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    for (auto& group : ended)
        trackEnded(group, false);
}

void Animator::forget(const View* view)
{
    // The view is going: its tracks end unfinished, without touching it.
    std::vector<std::shared_ptr<Group>> ended;
    for (size_t i = 0; i < tracks_.size();) {
        if (tracks_[i].key == view) {
            ended.push_back(tracks_[i].group);
            tracks_.erase(tracks_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    if (ended.empty())
        return;
    // Completions run later, not inside a destructor.
    for (auto& group : ended) {
        group->finished = false;
        if (--group->running == 0 && group->closed)
            RunLoop::main().post([this, group] { completeGroup(group); });
    }
}

void Animator::reset()
{
    // Out of the lists first: a completion that goes may hold the last
    // reference to a view, whose destructor then asks for its tracks.
    auto tracks = std::move(tracks_);
    auto open = std::move(open_);
    tracks_.clear();
    open_.clear();
    ticker_.invalidate();
    enabled_ = true;
    // The completions of these groups are dropped without being called; the views just go back to
    // their real values.
    for (auto& track : tracks)
        if (auto view = track.view.lock())
            view->setPresentationValue(track.property, std::nullopt);
}

bool Animator::isAnimating(const View& view) const
{
    // A track still waiting out its delay counts as animating too.
    return std::any_of(tracks_.begin(), tracks_.end(), [&](const Track& t) { return t.key == &view; });
}

}  // namespace platform
