#pragma once

#include "platform/ui/Touch.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace platform {

class GestureRecognizer;
class Window;
struct TouchInput;

// Routes the fingers of one window: hit testing at touch-down, then each
// event to the gesture recognisers of the touched view and its ancestors,
// then to the touched view (unless a recogniser took the touch from it).
// Real input and synthesised input both come through here.
class TouchDispatcher {
public:
    explicit TouchDispatcher(Window& window);
    ~TouchDispatcher();

    void handle(const std::vector<TouchInput>& inputs);
    size_t activeTouchCount() const { return touches_.size(); }
    // Every touch ends as cancelled (the window is going away or loses focus).
    void cancelAll();

    // The recognisers' side.
    const std::vector<std::weak_ptr<GestureRecognizer>>& participants() const { return live_; }
    void recognizerBegan(GestureRecognizer& recognizer);
    void recognizerFailed(GestureRecognizer& recognizer);

private:
    // An event's touches by phase: began, moved, ended, cancelled.
    using PhaseSets = std::array<TouchSet, 4>;
    void beginTouch(const TouchInput& input, TimeInterval now, PhaseSets& sets);
    void attachRecognizers(const std::shared_ptr<Touch>& touch, View& hit);
    void moveTouch(const TouchInput& input, TimeInterval now, PhaseSets& sets);
    void deliverToRecognizers(const TouchSet& touches, const Event& event, TouchPhase phase);
    void endLiftedTouches(const PhaseSets& sets, TimeInterval now);
    void deliverToViews(const TouchSet& touches, const Event& event, TouchPhase phase);
    void cancelForViews(const TouchSet& touches, const Event& event);
    void settle();
    std::vector<std::shared_ptr<GestureRecognizer>> liveRecognizers() const;

    Window& window_;
    std::map<uint64_t, std::shared_ptr<Touch>> touches_;
    std::vector<std::weak_ptr<GestureRecognizer>> live_;
    bool settling_ = false;
    // For tap counts.
    Point lastTapLocation_;
    TimeInterval lastTapTime_ = -1e9;
    int lastTapCount_ = 0;
};

}  // namespace platform
