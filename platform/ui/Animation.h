#pragma once

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class View;

// Options of a block animation, with the platform's bit values.
enum AnimationOption : unsigned {
    AnimationOptionNone = 0,
    AnimationOptionAllowUserInteraction = 1u << 1,
    AnimationOptionBeginFromCurrentState = 1u << 2,
    AnimationOptionRepeat = 1u << 3,
    AnimationOptionAutoreverse = 1u << 4,
    AnimationOptionCurveEaseInOut = 0u << 16,
    AnimationOptionCurveEaseIn = 1u << 16,
    AnimationOptionCurveEaseOut = 2u << 16,
    AnimationOptionCurveLinear = 3u << 16,
};
using AnimationOptions = unsigned;

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

// The curve's progress (0 to 1) at `t` (0 to 1) of the duration.
double animationProgress(AnimationCurve curve, double t);

// The properties a block animation can move.
enum class AnimatedProperty { Center, Bounds, Alpha, Transform, BackgroundColor };

using AnimatedValue = std::array<double, 6>;

// Runs block animations: inside a block, views report the properties they
// change; each then moves on screen from its old value to the new one, in
// steps of the main run loop's clock (60 a second), while the view's
// property already answers the new value. A block's completion runs once
// all its animations have ended: finished when they ran to their end, not
// finished when another animation of the same property replaced one of
// them. Tests drive it with the virtual clock.
class Animator {
public:
    static Animator& shared();

    void begin(TimeInterval duration, TimeInterval delay, AnimationOptions options,
        std::function<void(bool finished)> completion);
    void end();
    bool isRecording() const { return !open_.empty() && enabled_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // A view changes a property inside a block.
    void record(View& view, AnimatedProperty property, const AnimatedValue& from, const AnimatedValue& to);
    // Ends every animation of the view where it stands (the model value shows).
    void removeAnimations(View& view);
    void forget(const View* view);
    bool isAnimating(const View& view) const;
    size_t activeCount() const { return tracks_.size(); }

    // Moves every animation to the clock's time. The run loop calls it.
    void step();
    // Tests: drops every animation and block without running completions.
    void reset();

private:
    struct Group {
        std::function<void(bool)> completion;
        int running = 0;
        bool finished = true;
        bool closed = false;
    };
    struct Open {
        TimeInterval duration;
        TimeInterval delay;
        AnimationOptions options;
        std::shared_ptr<Group> group;
    };
    struct Track {
        std::weak_ptr<View> view;
        const View* key;
        AnimatedProperty property;
        AnimatedValue from;
        AnimatedValue to;
        TimeInterval start;
        TimeInterval duration;
        AnimationCurve curve;
        std::shared_ptr<Group> group;
    };

    Animator() = default;
    void trackEnded(const std::shared_ptr<Group>& group, bool finished);
    void completeGroup(const std::shared_ptr<Group>& group);
    void ensureTicking();

    std::vector<Open> open_;
    std::vector<Track> tracks_;
    Timer ticker_;
    bool enabled_ = true;
    bool stepping_ = false;
};

}  // namespace platform
