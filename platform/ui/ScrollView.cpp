/*
 * Shows content larger than the view by moving the bounds origin, which is the content offset, in
 * answer to touches, the wheel and calls from outside. A pan or wheel turn runs as a drag that
 * writes the offset directly; on release the code plans a motion for each axis, and a repeating
 * timer evaluates it until both axes rest. Pinches and zoom animations go through one function
 * that scales the delegate's view and refits content size and offset. Offset changes pass through
 * setBounds, which tells the delegate. Delegates may call back in at that point, so state is set
 * before they are told and the view holds a reference to itself meanwhile.
 */
#include "platform/ui/ScrollView.h"

#include "platform/ui/Animation.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr TimeInterval kFrame = 1.0 / 60;
constexpr double kDragHysteresis = 10;       // as the pan recogniser counts
constexpr double kMinimumFlickSpeed = 20;    // points per second; slower ends without decelerating
constexpr double kStopSpeed = 5;             // a deceleration ends below this speed
constexpr double kPagingFlickSpeed = 250;    // faster turns to the next page
constexpr double kSpringStiffness = 12;      // of the bounce back (per second, critically damped)
constexpr double kRubberBandFactor = 0.55;
constexpr TimeInterval kWheelIdle = 0.15;    // a wheel turn ends after this pause
constexpr double kWheelOverscroll = 80;      // how far a wheel may pull past an end
constexpr TimeInterval kIndicatorLinger = 0.5;
constexpr double kIndicatorWidth = 3;
constexpr double kIndicatorMargin = 2;
constexpr double kIndicatorMinimumLength = 7;
constexpr TimeInterval kZoomBounceDuration = 0.25;
constexpr double kEndTolerance = 0.5;          // an offset this close to an end is at it

// Cubic ease out: fast at first, slowing to the end. Time is clamped, so a late tick cannot
// overshoot; at t = 0.5 the result is 1 - 0.125 = 0.875.
double easeOut(double t) { return 1 - std::pow(1 - std::clamp(t, 0.0, 1.0), 3); }

// Past an end the content follows the finger less and less.
double rubberBand(double excess, double dimension)
{
    // The excess is divided by the dimension below, so an empty view gets no pull at all.
    if (dimension <= 0)
        return 0;
    double sign = excess < 0 ? -1 : 1;
    double x = std::fabs(excess);
    // The result starts at 0.55 of the excess and approaches the dimension without reaching it. In
    // a view 480 long, a pull of 100 gives (1 - 1 / 1.1146) * 480, about 49 points.
    return sign * (1 - 1 / (x * kRubberBandFactor / dimension + 1)) * dimension;
}

}  // namespace

// --- Motion of one axis --------------------------------------------------------

struct ScrollView::Axis {
    // Rest holds a position, Free decays from a flick, Spring returns to a limit and Tween runs to
    // a target in a fixed time. Positions are computed from the start values and the clock, not
    // added up tick by tick, so a delayed tick does not change the path.
    enum class Mode { Rest, Free, Spring, Tween };
    Mode mode = Mode::Rest;
    double x0 = 0;       // free, tween: start; spring: the limit it returns to
    double v0 = 0;       // free, spring: speed at t0
    double d0 = 0;       // spring: distance from the limit at t0
    double target = 0;   // tween
    TimeInterval t0 = 0;
    TimeInterval duration = 0;
    double min = 0, max = 0;
    bool bounce = true;
    double k = 2;  // free: decay per second
    AnimationCurve curve = AnimationCurve::EaseOut;
    double position = 0;
    bool done = true;

    // An axis that stays at x. step() writes both axes every time, so even a resting one needs its
    // true position.
    static Axis rest(double x)
    {
        Axis a;
        a.position = x;
        return a;
    }

    // The distance is signed, negative before the limit. The position is left alone: it comes from
    // the caller or from the next evaluate().
    void startSpring(double limit, double distance, double speed, TimeInterval at)
    {
        mode = Mode::Spring;
        x0 = limit;
        d0 = distance;
        v0 = speed;
        t0 = at;
        done = false;
    }

    // Moves the whole path by delta without touching its speed or timing. The position moves as
    // well, because an axis at rest is not recomputed and would otherwise pull the content back to
    // its old place.
    void shift(double delta)
    {
        x0 += delta;
        target += delta;
        position += delta;
    }

    // Brings position and done up to the given time. An axis that finishes turns to Rest, so later
    // calls return the same position while the other axis is still moving.
    void evaluate(TimeInterval now)
    {
        switch (mode) {
        case Mode::Rest:
            done = true;
            return;
        case Mode::Tween: {
            // A tween without a duration counts as finished at once, which also avoids the
            // division by zero. Near the end the exact target is taken, so no rounding remains in
            // the final offset.
            double t = duration > 0 ? (now - t0) / duration : 1;
            if (t >= 1 - 1e-6) {
                position = target;
                done = true;
                mode = Mode::Rest;
                return;
            }
            double p = curve == AnimationCurve::EaseOut ? easeOut(t) : animationProgress(curve, t);
            position = x0 + (target - x0) * p;
            done = false;
            return;
        }
        case Mode::Free: {
            double t = std::max(0.0, now - t0);
            double decay = std::exp(-k * t);
            // The speed v0 * e^(-kt) integrated over time. The total travel is v0 / k: 1000 points
            // per second with k = 2 glides at most 500 points.
            double x = x0 + v0 * (1 - decay) / k;
            double v = v0 * decay;
            double limit = x < min ? min : x > max ? max : x;
            if (limit != x) {
                // The time the content crossed the end, then a bounce from there.
                double remaining = 1 - (limit - x0) * k / v0;
                // Solving the travel formula for the limit gives e^(-k * tc) = remaining. With x0
                // = 0, v0 = 1000, k = 2 and a limit of 400, remaining is 0.2, so the end was
                // crossed after 0.805 seconds. The logarithm needs a positive value, hence the
                // fallback to t.
                double tc = remaining > 0 ? -std::log(remaining) / k : t;
                // Speed falls linearly with distance covered, by k for each point. In the same
                // example 1000 - 400 * 2 leaves 200 points per second for the bounce.
                double vc = v0 - (limit - x0) * k;
                if (!bounce) {
                    position = limit;
                    done = true;
                    mode = Mode::Rest;
                    return;
                }
                // The spring starts at the moment of crossing, not at this tick, so the time since
                // then is not lost. The mode is now Spring, so the call below goes one level deep
                // and no further.
                startSpring(limit, 0, vc, t0 + tc);
                evaluate(now);
                return;
            }
            position = x;
            // The content stops where it is, not at the point the curve approaches. The distance
            // given up is below kStopSpeed / k, or 2.5 points with k = 2.
            if (std::fabs(v) < kStopSpeed) {
                done = true;
                mode = Mode::Rest;
                return;
            }
            done = false;
            return;
        }
        case Mode::Spring: {
            double t = std::max(0.0, now - t0);
            double w = kSpringStiffness;
            double e = std::exp(-w * t);
            // A critically damped spring: the distance is (d0 + a * t) * e^(-wt), which starts at
            // d0 with speed v0 and returns without swinging to and fro. From 100 points away at no
            // speed, a is 1200, and after 0.25 seconds 400 * e^(-3), about 20 points, remain.
            double a = v0 + w * d0;
            double d = (d0 + a * t) * e;
            double v = (a - w * (d0 + a * t)) * e;
            // Both tests are needed. A bounce that has just crossed the limit has almost no
            // distance yet but high speed, and would end at once if distance alone decided.
            if (std::fabs(d) < 0.5 && std::fabs(v) < kStopSpeed * 4) {
                position = x0;
                done = true;
                mode = Mode::Rest;
                return;
            }
            position = x0 + d;
            done = false;
            return;
        }
        }
    }
};

// What the timer plays. Scrolling uses the two axes; a zoom uses the scales, the times and the
// anchor, which is measured from the view's visible corner and not from the content's origin.
// motionKind_ tells which half applies.
struct ScrollView::Motion {
    Axis x, y;
    // Zoom animations.
    double scale0 = 1, scale1 = 1;
    Point anchor;
    TimeInterval t0 = 0, duration = 0;
};

// The pan of a scroll view: tells it when a finger lands and lifts, and
// refuses a drag in a direction it cannot scroll, so that an outer scroll
// view takes it.
namespace {

class ScrollPan final : public PanGestureRecognizer {
public:
    explicit ScrollPan(ScrollView* owner)
        : owner_(owner)
    {
    }
    // After this the recogniser runs as a plain pan. It is held by shared pointers and so may
    // outlive the view that its raw owner pointer names.
    void detach() { owner_ = nullptr; }

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override
    {
        // The base class goes first, as the test below depends on the state it leaves. A further
        // finger landing during a recognised drag does not count as a new touch of the view.
        PanGestureRecognizer::touchesBegan(touches, event);
        if (owner_ && state() == State::Possible)
            owner_->fingerDown();
    }
    void touchesMoved(const TouchSet& touches, const Event& event) override
    {
        // This test comes before the base class handles the move, because that is where the pan
        // may pass its own threshold and begin. Failing here, while still Possible, leaves the
        // drag to another recogniser.
        if (owner_ && state() == State::Possible) {
            Point d = translationInView(nullptr);
            if (std::hypot(d.x, d.y) > kDragHysteresis && !owner_->shouldBeginDrag(d)) {
                setState(State::Failed);
                return;
            }
        }
        PanGestureRecognizer::touchesMoved(touches, event);
    }
    void reset() override
    {
        PanGestureRecognizer::reset();
        // A touch that ended without becoming a drag, such as a tap on moving content, still has
        // to be settled. A drag, including one made by the wheel, clears the tracking itself when
        // it ends.
        if (owner_ && owner_->isTracking() && !owner_->isDragging())
            owner_->fingerUpWithoutDrag();
    }

private:
    ScrollView* owner_;
};

}  // namespace

// Shared by both recognisers and without state. Recognisers of two different views, such as nested
// scroll views, get no for an answer here.
struct ScrollView::GestureDelegate final : GestureRecognizerDelegate {
    bool gestureRecognizerShouldRecognizeSimultaneouslyWith(GestureRecognizer& a, GestureRecognizer& b) override
    {
        // The scroll view's own pan and pinch work together.
        return a.view() == b.view();
    }
};

// --- Set-up -------------------------------------------------------------------

ScrollView::ScrollView() = default;

ScrollView::~ScrollView()
{
    // The cast of a null pointer gives null, so a view destroyed without initWithFrame passes
    // through here without effect.
    if (auto* pan = dynamic_cast<ScrollPan*>(pan_.get()))
        pan->detach();
}

// Needs the view to be owned by a shared pointer already, since the weak reference is taken from
// it.
void ScrollView::initWithFrame(const Rect& frame)
{
    View::initWithFrame(frame);
    setClipsToBounds(true);
    gestureDelegate_ = std::make_shared<GestureDelegate>();
    // The view owns the recognisers and they own these actions. A strong reference in an action
    // would close a cycle and keep the view alive for ever.
    std::weak_ptr<ScrollView> weak = sharedAs<ScrollView>();

    pan_ = std::make_shared<ScrollPan>(this);
    pan_->setDelegate(gestureDelegate_);
    pan_->addAction([weak](GestureRecognizer& r) {
        if (auto self = weak.lock())
            self->panChanged(static_cast<PanGestureRecognizer&>(r));
    });
    addGestureRecognizer(pan_);

    pinch_ = std::make_shared<PinchGestureRecognizer>();
    pinch_->setDelegate(gestureDelegate_);
    // Without a range of zoom scales there is nothing to pinch. The setters of the two zoom limits
    // switch this on once the maximum exceeds the minimum.
    pinch_->setEnabled(false);
    pinch_->addAction([weak](GestureRecognizer& r) {
        if (auto self = weak.lock())
            self->pinchChanged(static_cast<PinchGestureRecognizer&>(r));
    });
    addGestureRecognizer(pinch_);
}

// Each value goes through its ordinary setter, so values from an interface get the same clamping
// and side effects as those set in code. The content offset is set without animation.
void ScrollView::connectInterface(InterfaceConnections& c)
{
    View::connectInterface(c);
    c.outlet<ScrollViewDelegate>("delegate", [this](const std::shared_ptr<ScrollViewDelegate>& d) { setDelegate(d); });
    // The size and insets before the offset they bound.
    c.property<Size>("contentSize", [this](const Size& v) { setContentSize(v); });
    c.property<EdgeInsets>("contentInset", [this](const EdgeInsets& v) { setContentInset(v); });
    c.property<Point>("contentOffset", [this](const Point& v) { setContentOffset(v); });
    c.property<bool>("pagingEnabled", [this](bool v) { setPagingEnabled(v); });
    c.property<bool>("scrollEnabled", [this](bool v) { setScrollEnabled(v); });
    c.property<bool>("bounces", [this](bool v) { setBounces(v); });
    c.property<bool>("alwaysBounceVertical", [this](bool v) { setAlwaysBounceVertical(v); });
    c.property<bool>("alwaysBounceHorizontal", [this](bool v) { setAlwaysBounceHorizontal(v); });
    c.property<bool>("showsHorizontalScrollIndicator", [this](bool v) { setShowsHorizontalScrollIndicator(v); });
    c.property<bool>("showsVerticalScrollIndicator", [this](bool v) { setShowsVerticalScrollIndicator(v); });
    c.property<bool>("directionalLockEnabled", [this](bool v) { setDirectionalLockEnabled(v); });
    c.property<bool>("delaysContentTouches", [this](bool v) { setDelaysContentTouches(v); });
    c.property<bool>("canCancelContentTouches", [this](bool v) { setCanCancelContentTouches(v); });
    c.property<double>("minimumZoomScale", [this](double v) { setMinimumZoomScale(v); });
    c.property<double>("maximumZoomScale", [this](double v) { setMaximumZoomScale(v); });
    c.property<bool>("bouncesZoom", [this](bool v) { setBouncesZoom(v); });
    c.choiceProperty<IndicatorStyle>("indicatorStyle",
        {{"default", IndicatorStyle::Default}, {"black", IndicatorStyle::Black}, {"white", IndicatorStyle::White}},
        [this](IndicatorStyle v) { setIndicatorStyle(v); });
}

PanGestureRecognizer* ScrollView::panGestureRecognizer() const { return pan_.get(); }
PinchGestureRecognizer* ScrollView::pinchGestureRecognizer() const { return pinch_.get(); }

// --- Content ------------------------------------------------------------------

void ScrollView::setContentSize(Size size)
{
    // A negative size counts as zero. An unchanged size returns early, so the hook and the redraw
    // happen on real changes alone; applyZoom() calls this on every step. The offset is not
    // adjusted here.
    size = {std::max(0.0, size.width), std::max(0.0, size.height)};
    if (size == contentSize_)
        return;
    contentSize_ = size;
    contentSizeDidChange();
    setNeedsDisplay();
}

void ScrollView::setContentInset(const EdgeInsets& insets)
{
    contentInset_ = insets;
    setNeedsDisplay();
}

// The insets extend the range before the content's origin: a top inset of 20 lets the content rest
// at offset -20.
Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// Never below the minimum, which clampedOffset() relies on, since std::clamp needs ordered limits.
// Content 1000 high with a bottom inset of 20 in a view 480 high gives 540; content 300 high gives
// the minimum itself.
Point ScrollView::maximumContentOffset() const
{
    Point min = minimumContentOffset();
    Size b = bounds().size;
    return {std::max(min.x, contentSize_.width + contentInset_.right - b.width),
        std::max(min.y, contentSize_.height + contentInset_.bottom - b.height)};
}

Point ScrollView::clampedOffset(Point p) const
{
    Point min = minimumContentOffset(), max = maximumContentOffset();
    return {std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y)};
}

// Content that exactly fills the view does not scroll; the small margin keeps rounding in
// fractional sizes from making it look larger. Bouncing can be asked for even when everything
// fits, but scrollEnabled_ overrules both.
bool ScrollView::canScrollHorizontally() const
{
    return scrollEnabled_
        && (alwaysBounceHorizontal_
            || contentSize_.width + contentInset_.left + contentInset_.right > bounds().width() + 1e-9);
}

bool ScrollView::canScrollVertically() const
{
    return scrollEnabled_
        && (alwaysBounceVertical_
            || contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().height() + 1e-9);
}

void ScrollView::setBounds(const Rect& bounds)
{
    Point old = this->bounds().origin;
    View::setBounds(bounds);
    // A change of size alone is not a scroll, so neither the hook nor the delegate hears of it.
    if (this->bounds().origin == old)
        return;
    // The delegate may drop the last outside reference to this view; this one keeps the members
    // valid until the flag is restored.
    auto self = shared_from_this();
    // An offset the delegate sets while it is told counts as set from outside.
    bool internal = settingOffset_;
    settingOffset_ = false;
    contentOffsetDidChange();
    if (auto d = delegate())
        d->scrollViewDidScroll(*this);
    settingOffset_ = internal;
}

// For moves made by the view's own drags and motions. Under the flag, setContentOffset() leaves
// the running motion's path alone. The earlier value is restored, not cleared, because these calls
// nest.
void ScrollView::moveTo(Point offset)
{
    bool was = settingOffset_;
    settingOffset_ = true;
    setBounds({offset, bounds().size});
    settingOffset_ = was;
}

// Does not clamp, so a caller can place the content past an end.
void ScrollView::setContentOffset(Point offset)
{
    Point delta = offset - contentOffset();
    if (!settingOffset_) {
        // A drag or a motion under way goes on from the new offset (an endless
        // carousel re-centres itself this way).
        if (motion_ && motionKind_ != MotionKind::ZoomAnimating) {
            // A zoom animation is left out because it does not use the axes: it works out its
            // offset from the scale at each step.
            motion_->x.shift(delta.x);
            motion_->y.shift(delta.y);
        }
        if (dragging_)
            dragStartOffset_ = dragStartOffset_ + delta;
    }
    moveTo(offset);
}

void ScrollView::setContentOffset(Point offset, bool animated)
{
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    Point from = contentOffset();
    // Already there: no motion starts, and so no end of an animation is reported for this call.
    if (std::fabs(from.x - offset.x) < 1e-9 && std::fabs(from.y - offset.y) < 1e-9)
        return;
    // The motion that is replaced ends silently, without its own end message to the delegate.
    stopMotion();
    auto motion = std::make_unique<Motion>();
    TimeInterval now = currentClock().now();
    auto tween = [&](double a, double b) {
        Axis axis;
        axis.mode = Axis::Mode::Tween;
        axis.x0 = a;
        axis.target = b;
        axis.t0 = now;
        axis.duration = kScrollAnimationDuration;
        axis.curve = AnimationCurve::EaseInOut;
        axis.position = a;
        axis.done = false;
        return axis;
    };
    motion->x = tween(from.x, offset.x);
    motion->y = tween(from.y, offset.y);
    startMotion(MotionKind::Animating, std::move(motion));
}

// Scrolls by the least amount that shows the rectangle, and not at all when it is already visible.
void ScrollView::scrollRectToVisible(const Rect& rect, bool animated)
{
    // What the insets leave of the view is what counts as visible.
    Rect visible = bounds().inset(contentInset_);
    Point target = visible.origin;
    if (rect.maxX() > visible.maxX())
        target.x = rect.maxX() - visible.width();
    // The near edges are tested after the far ones and so win when the rectangle is too large to
    // fit. With 0 to 320 visible, a rectangle from 300 to 700 first asks for 380, then settles on
    // 300 and shows its beginning.
    if (rect.minX() < target.x)
        target.x = rect.minX();
    if (rect.maxY() > visible.maxY())
        target.y = rect.maxY() - visible.height();
    if (rect.minY() < target.y)
        target.y = rect.minY();
    // The visible area starts one inset after the offset, so the inset comes off again to turn its
    // corner back into an offset.
    target = target - Point{contentInset_.left, contentInset_.top};
    setContentOffset(clampedOffset(target), animated);
}

// --- Behaviour ------------------------------------------------------------------

void ScrollView::setScrollEnabled(bool enabled)
{
    scrollEnabled_ = enabled;
    // The recogniser does not exist before initWithFrame; until then only the member is kept.
    if (pan_)
        pan_->setEnabled(enabled);
}

// The fraction of speed kept each millisecond. It has to stay below 1: freeAxis() takes its
// logarithm, and a rate of 1 would give a decay of zero, by which the motion divides.
void ScrollView::setDecelerationRate(double rate) { decelerationRate_ = std::clamp(rate, 0.5, 0.9999); }

void ScrollView::setCanCancelContentTouches(bool on)
{
    canCancelContentTouches_ = on;
    if (pan_)
        pan_->setCancelsTouchesInView(on);
}

void ScrollView::setShowsHorizontalScrollIndicator(bool on)
{
    showsHorizontal_ = on;
    setNeedsDisplay();
}

void ScrollView::setShowsVerticalScrollIndicator(bool on)
{
    showsVertical_ = on;
    setNeedsDisplay();
}

void ScrollView::setIndicatorStyle(IndicatorStyle style)
{
    indicatorStyle_ = style;
    setNeedsDisplay();
}

// Rounds to the closest page, and halfway goes to the later one: with pages of 320, offset 479
// gives page 1 and 480 gives page 2. Offsets before the start can give negative pages, so the
// caller must clamp.
int ScrollView::nearestPage(double offset, double pageLength)
{
    if (pageLength <= 0)
        return 0;
    return static_cast<int>(std::floor((offset - pageLength / 2) / pageLength)) + 1;
}

// --- Motions ----------------------------------------------------------------------

void ScrollView::startMotion(MotionKind kind, std::unique_ptr<Motion> motion)
{
    motion_ = std::move(motion);
    motionKind_ = kind;
    decelerating_ = kind == MotionKind::Decelerating;
    // A caller that wants a bounce sets the flag just before this call. It survives for a zoom
    // alone, so a scroll that follows cannot inherit it.
    zoomBouncing_ = kind == MotionKind::ZoomAnimating && zoomBouncing_;
    if (kind != MotionKind::ZoomAnimating)
        showIndicators();
    // The timer holds the view weakly, so a running motion does not keep it alive.
    std::weak_ptr<ScrollView> weak = sharedAs<ScrollView>();
    ticker_ = RunLoop::main().scheduleTimer(kFrame, true, [weak] {
        if (auto self = weak.lock())
            self->step();
    });
}

// Leaves the content wherever the last step put it and tells the delegate nothing. Motions that
// run to their end go through finishMotion(), which reports them.
void ScrollView::stopMotion()
{
    ticker_.invalidate();
    motion_.reset();
    motionKind_ = MotionKind::None;
    decelerating_ = false;
    zoomBouncing_ = false;
}

void ScrollView::step()
{
    if (!motion_)
        return;
    auto self = shared_from_this();
    // Kept to recognise this motion after the delegate has been called. If motion_ no longer
    // matches, another has taken its place or it was stopped, and it must not be finished here.
    Motion* motion = motion_.get();
    TimeInterval now = currentClock().now();
    if (motionKind_ == MotionKind::ZoomAnimating) {
        double t = motion->duration > 0 ? (now - motion->t0) / motion->duration : 1;
        bool done = t >= 1 - 1e-6;
        double p = animationProgress(AnimationCurve::EaseInOut, t);
        // The last step uses the exact final scale instead of the interpolated one, so the zoom
        // lands on its limit without rounding.
        applyZoom(done ? motion->scale1 : motion->scale0 + (motion->scale1 - motion->scale0) * p, motion->anchor);
        if (done && motion_.get() == motion)
            finishMotion();
        return;
    }
    motion->x.evaluate(now);
    motion->y.evaluate(now);
    // Read before the move, since the delegate may destroy the motion during it. Both axes must be
    // done: a flick can come to rest across while it still bounces up and down.
    bool done = motion->x.done && motion->y.done;
    moveTo({motion->x.position, motion->y.position});
    // A delegate may have started another motion, or stopped this one.
    if (done && motion_.get() == motion)
        finishMotion();
}

void ScrollView::finishMotion()
{
    auto self = shared_from_this();
    // stopMotion() clears the kind, so it is saved first. The motion has to be gone before the
    // delegate hears, so that one started in its answer is not stopped again, and the indicators
    // refuse to hide while a motion exists.
    MotionKind kind = motionKind_;
    stopMotion();
    scheduleIndicatorHide();
    auto d = delegate();
    switch (kind) {
    case MotionKind::Decelerating:
        if (d)
            d->scrollViewDidEndDecelerating(*this);
        break;
    case MotionKind::Animating:
        if (d)
            d->scrollViewDidEndScrollingAnimation(*this);
        break;
    case MotionKind::ZoomAnimating:
        if (d)
            d->scrollViewDidEndZooming(*this, zoomView(), zoomScale_);
        break;
    case MotionKind::None:
        break;
    }
}

// Picks the page each axis glides to. With pages of 320 and a drag from page 1, letting go at 400
// without speed returns to 320, while 600 points per second there goes on to 640.
Point ScrollView::pageTarget(Point offset, Point velocity) const
{
    auto along = [&](double x, double v, double start, double len, double content, double min, double max) {
        if (len <= 0)
            return std::clamp(x, min, max);
        // The index of the last page, counting a partly filled one: content of 800 has pages 0 to
        // 2. The small subtraction keeps content of three pages plus a rounding error from gaining
        // a fourth.
        int last = std::max(0, static_cast<int>(std::ceil(content / len - 1e-9)) - 1);
        int from = nearestPage(start, len);
        double f = x / len;
        int page = nearestPage(x, len);
        // A flick turns to the next page that way, but never more than one from where the drag began.
        if (v > kPagingFlickSpeed)
            page = std::min(static_cast<int>(std::floor(f)) + 1, from + 1);
        else if (v < -kPagingFlickSpeed)
            page = std::max(static_cast<int>(std::ceil(f)) - 1, from - 1);
        page = std::clamp(page, 0, last);
        // A partly filled last page cannot be aligned: page 2 of content 800 wide would start at
        // 640, but the offset stops at 480.
        return std::clamp(page * len, min, max);
    };
    Point min = minimumContentOffset(), max = maximumContentOffset();
    Size b = bounds().size;
    return {along(offset.x, velocity.x, dragStartOffset_.x, b.width, contentSize_.width, min.x, max.x),
        along(offset.y, velocity.y, dragStartOffset_.y, b.height, contentSize_.height, min.y, max.y)};
}

// Plans how the content comes to rest after a finger or a wheel lets go.
// A paging scroll view's glide to a page, or a reply's wanted offset.
ScrollView::Axis ScrollView::tweenAxis(double from, double to, double length, TimeInterval now)
{
    Axis a = Axis::rest(from);
    // Too close to count as a motion. The axis stays at rest, from which settle() concludes that
    // nothing moves.
    if (std::fabs(to - from) < 1e-6)
        return a;
    a.mode = Axis::Mode::Tween;
    a.x0 = from;
    a.target = to;
    a.t0 = now;
    // The glide takes from 0.2 seconds up to 0.4 for a full view length or more; half a length
    // takes 0.3. An unknown length takes the longest time.
    double part = length > 0 ? std::min(1.0, std::fabs(to - from) / length) : 1;
    a.duration = 0.2 + 0.2 * part;
    a.done = false;
    return a;
}

// A released axis: springs back when past an edge, decelerates from a flick, else rests.
ScrollView::Axis ScrollView::freeAxis(double x, double v, double lo, double hi, bool scrollable, TimeInterval now) const
{
    Axis a = Axis::rest(x);
    a.min = lo;
    a.max = hi;
    a.bounce = bounces_;
    // Turns the rate kept per millisecond into an exponential decay per second: 0.998 gives about
    // 2.
    a.k = -std::log(decelerationRate_) * 1000;
    // Comes before the test for scrolling, so content left past an edge returns even on an axis
    // that cannot scroll or after a slow release. The finger's speed carries over into the spring.
    if (x < lo || x > hi) {
        double limit = x < lo ? lo : hi;
        a.startSpring(limit, x - limit, v, now);
        a.position = x;
        return a;
    }
    if (!scrollable || std::fabs(v) < kMinimumFlickSpeed)
        return a;
    a.mode = Axis::Mode::Free;
    a.x0 = x;
    a.v0 = v;
    a.t0 = now;
    a.done = false;
    return a;
}

// Plans without changing the view. The target receives the resting offset, which settle() offers
// to the delegate before anything moves.
std::unique_ptr<ScrollView::Motion> ScrollView::releaseMotion(Point at, Point velocity, Point& target, TimeInterval now) const
{
    auto motion = std::make_unique<Motion>();
    bool byX = canScrollHorizontally(), byY = canScrollVertically();
    if (pagingEnabled_) {
        // An axis that cannot scroll gets no speed, so a slanted flick does not turn a page on it.
        target = pageTarget(at, {byX ? velocity.x : 0, byY ? velocity.y : 0});
        motion->x = tweenAxis(at.x, target.x, bounds().width(), now);
        motion->y = tweenAxis(at.y, target.y, bounds().height(), now);
        return motion;
    }
    Point min = minimumContentOffset(), max = maximumContentOffset();
    motion->x = freeAxis(at.x, byX ? velocity.x : 0, min.x, max.x, byX, now);
    motion->y = freeAxis(at.y, byY ? velocity.y : 0, min.y, max.y, byY, now);
    // Where the motion comes to rest, for the delegate.
    auto restOf = [](const Axis& a, double x, double lo, double hi) {
        if (a.mode == Axis::Mode::Spring)
            return a.x0;
        // A decaying flick approaches x0 + v0 / k: from 100 at 1000 points per second with k = 2
        // that is 600. Past an end it bounces back, so its resting place is the end itself.
        if (a.mode == Axis::Mode::Free)
            return std::clamp(a.x0 + a.v0 / a.k, lo, hi);
        return x;
    };
    target = {restOf(motion->x, at.x, min.x, max.x), restOf(motion->y, at.y, min.y, max.y)};
    return motion;
}

// Ends a drag or a stopped motion and returns whether a new motion began. The order matters to the
// delegate: it may first change the target, then hears that the drag ended and whether movement
// follows, and last that the motion begins.
bool ScrollView::settle(Point velocity, bool fromFinger)
{
    Point at = contentOffset();
    TimeInterval now = currentClock().now();
    Point target = at;
    auto motion = releaseMotion(at, velocity, target, now);

    auto self = shared_from_this();
    auto d = delegate();
    if (fromFinger && d) {
        Point wanted = target;
        d->scrollViewWillEndDragging(*this, velocity, wanted);
        // A changed target replaces both planned axes by timed glides from the release point. The
        // new offset is used as given, without clamping.
        if (wanted != target) {
            motion->x = tweenAxis(at.x, wanted.x, bounds().width(), now);
            motion->y = tweenAxis(at.y, wanted.y, bounds().height(), now);
        }
    }
    bool moves = motion->x.mode != Axis::Mode::Rest || motion->y.mode != Axis::Mode::Rest;
    // Cleared before the indicators are told to hide, as they stay while a drag is on.
    dragging_ = false;
    if (fromFinger && d)
        d->scrollViewDidEndDragging(*this, moves);
    if (!moves) {
        scheduleIndicatorHide();
        return false;
    }
    // In place before the delegate hears of it, so that an offset it sets moves the motion along.
    startMotion(MotionKind::Decelerating, std::move(motion));
    if (d)
        d->scrollViewWillBeginDecelerating(*this);
    return true;
}

// --- Fingers ----------------------------------------------------------------------

void ScrollView::fingerDown()
{
    tracking_ = true;
    if (motionKind_ == MotionKind::Decelerating || motionKind_ == MotionKind::Animating) {
        wasDeceleratingWhenStopped_ = motionKind_ == MotionKind::Decelerating;
        stopMotion();
        stoppedByFinger_ = true;
    }
}

void ScrollView::fingerUpWithoutDrag()
{
    tracking_ = false;
    if (!stoppedByFinger_)
        return;
    stoppedByFinger_ = false;
    auto self = shared_from_this();
    dragStartOffset_ = contentOffset();
    // Content caught past an edge still has to spring back, and a paging view has to reach a page.
    // If that starts a motion, its end reports the deceleration's end; if not, it is reported
    // here, so the delegate still gets it.
    if (!settle({}, false) && wasDeceleratingWhenStopped_)
        if (auto d = delegate())
            d->scrollViewDidEndDecelerating(*this);
}

bool ScrollView::shouldBeginDrag(Point translation) const
{
    if (!scrollEnabled_)
        return false;
    // The larger movement decides the direction, and a perfect diagonal counts as vertical.
    bool horizontal = std::fabs(translation.x) > std::fabs(translation.y);
    if (!(horizontal ? canScrollHorizontally() : canScrollVertically()))
        return false;
    // At its end towards the drag, a scroll view inside another that scrolls
    // the same way lets that one have the drag: a zoomed page of a pager,
    // panned to its edge, turns the page.
    double along = horizontal ? translation.x : translation.y;
    double offset = horizontal ? contentOffset().x : contentOffset().y;
    // A finger moving left or up raises the offset, so the end that matters is the maximum; moving
    // right or down, it is the minimum.
    double end = along < 0 ? (horizontal ? maximumContentOffset().x : maximumContentOffset().y)
                           : (horizontal ? minimumContentOffset().x : minimumContentOffset().y);
    bool atEnd = along < 0 ? offset >= end - kEndTolerance : offset <= end + kEndTolerance;
    if (!atEnd)
        return true;
    // The outer view has to scroll along the same axis to be given the drag. When no ancestor
    // does, this view keeps it and stretches past its end.
    for (const View* up = superview(); up; up = up->superview())
        if (auto* outer = dynamic_cast<const ScrollView*>(up))
            if (horizontal ? outer->canScrollHorizontally() : outer->canScrollVertically())
                return false;
    return true;
}

// Shared by the pan and the wheel. The offset at this moment becomes the origin for later moves
// and for counting pages.
void ScrollView::beginDrag()
{
    auto self = shared_from_this();
    if (motionKind_ == MotionKind::Decelerating || motionKind_ == MotionKind::Animating)
        stopMotion();
    // The drag takes over the duty to settle, so lifting the finger must not do it a second time.
    stoppedByFinger_ = false;
    tracking_ = true;
    dragging_ = true;
    dragStartOffset_ = contentOffset();
    showIndicators();
    if (auto d = delegate())
        d->scrollViewWillBeginDragging(*this);
}

// The excess is measured from the limit, so the resistance begins exactly there and the content
// does not jump as it crosses. Without bouncing, the offset is held at the limit.
Point ScrollView::rubberBanded(Point desired) const
{
    Point min = minimumContentOffset(), max = maximumContentOffset();
    auto one = [&](double x, double lo, double hi, double dim) {
        if (x < lo)
            return bounces_ ? lo + rubberBand(x - lo, dim) : lo;
        if (x > hi)
            return bounces_ ? hi + rubberBand(x - hi, dim) : hi;
        return x;
    };
    Size b = bounds().size;
    return {one(desired.x, min.x, max.x, b.width), one(desired.y, min.y, max.y, b.height)};
}

void ScrollView::panChanged(PanGestureRecognizer& pan)
{
    using State = GestureRecognizer::State;
    auto self = shared_from_this();
    switch (pan.state()) {
    case State::Began: {
        // By now the finger has already travelled the distance needed for recognition. It is taken
        // off later, so the content starts from rest under the finger and does not leap by that
        // amount.
        panOrigin_ = pan.translationInView(this);
        lockedAxis_ = AxisLock::None;
        if (directionalLock_) {
            Point t = pan.translationInView(nullptr);
            lockedAxis_ = std::fabs(t.x) >= std::fabs(t.y) ? AxisLock::Horizontal : AxisLock::Vertical;
        }
        beginDrag();
        return;
    }
    case State::Changed: {
        if (!dragging_)
            return;
        Point t = pan.translationInView(this) - panOrigin_;
        // Computed from the start of the drag each time, not from the current offset; otherwise
        // the resistance past an end would be applied again to an already shortened pull.
        Point desired = dragStartOffset_;
        if (canScrollHorizontally() && lockedAxis_ != AxisLock::Vertical)
            desired.x -= t.x;
        if (canScrollVertically() && lockedAxis_ != AxisLock::Horizontal)
            desired.y -= t.y;
        moveTo(rubberBanded(desired));
        return;
    }
    case State::Ended:
    case State::Cancelled: {
        if (!dragging_)
            return;
        tracking_ = false;
        // A cancelled pan carries no flick, but is still settled so that content past an end
        // returns.
        Point v = pan.state() == State::Ended ? pan.velocityInView(this) : Point{};
        Point velocity{lockedAxis_ == AxisLock::Vertical ? 0 : -v.x, lockedAxis_ == AxisLock::Horizontal ? 0 : -v.y};
        settle(velocity, true);
        return;
    }
    default:
        return;
    }
}

// --- The wheel ----------------------------------------------------------------------

bool ScrollView::scrollWheel(const WheelEvent& event)
{
    // A wheel turn during a finger's drag is passed on. The session's own events must get through,
    // since beginDrag() has set dragging_ for them too.
    if (!scrollEnabled_ || (dragging_ && !wheelSession_))
        return View::scrollWheel(event);
    bool byX = canScrollHorizontally() && event.deltaX != 0;
    bool byY = canScrollVertically() && event.deltaY != 0;
    if (!byX && !byY)
        return View::scrollWheel(event);
    auto self = shared_from_this();
    if (!wheelSession_) {
        wheelSession_ = true;
        beginDrag();
    }
    Point min = minimumContentOffset(), max = maximumContentOffset();
    Point at = contentOffset();
    // With an end at 640, a turn of 40 from 630 overshoots by 30 and lands at 655; the next 40
    // moves 20, to 675. The limit of 80 stops it at 720.
    auto along = [&](double x, double delta, double lo, double hi) {
        double next = x + delta;
        if (!bounces_)
            return std::clamp(next, lo, hi);
        // Past an end the wheel pulls at half speed, and only so far.
        if (next < lo)
            return std::max(lo - kWheelOverscroll, x < lo ? x + delta / 2 : lo + (next - lo) / 2);
        if (next > hi)
            return std::min(hi + kWheelOverscroll, x > hi ? x + delta / 2 : hi + (next - hi) / 2);
        return next;
    };
    Point next = at;
    if (byX)
        next.x = along(at.x, event.deltaX, min.x, max.x);
    if (byY)
        next.y = along(at.y, event.deltaY, min.y, max.y);
    moveTo(next);
    std::weak_ptr<ScrollView> weak = sharedAs<ScrollView>();
    // A wheel has no finger to lift, so a pause takes the place of the release.
    wheelTimer_ = RunLoop::main().scheduleTimer(kWheelIdle, false, [weak] {
        if (auto self = weak.lock())
            self->endWheelSession();
    });
    return true;
}

void ScrollView::endWheelSession()
{
    if (!wheelSession_)
        return;
    wheelSession_ = false;
    tracking_ = false;
    // The turn's direction counts as a flick when it moved a good part of a page.
    Point moved = contentOffset() - dragStartOffset_;
    Size b = bounds().size;
    auto speed = [&](double d, double len) {
        return len > 0 && std::fabs(d) > len * 0.15 ? (d > 0 ? 1 : -1) * (kPagingFlickSpeed + 1) : 0.0;
    };
    // With pages of 320, turning the wheel more than 48 points is enough to go to the next page,
    // though the nearest one might still be the old one. The made-up speed is one above the paging
    // threshold because that comparison is strict. Without paging, the content rests or springs
    // back.
    Point velocity = pagingEnabled_ ? Point{speed(moved.x, b.width), speed(moved.y, b.height)} : Point{};
    settle(velocity, true);
}

// --- Zooming --------------------------------------------------------------------------

void ScrollView::setMinimumZoomScale(double scale)
{
    // The scale must stay above zero, since applyZoom() divides by the previous one.
    minimumZoomScale_ = std::max(0.01, scale);
    if (pinch_)
        pinch_->setEnabled(maximumZoomScale_ > minimumZoomScale_);
}

void ScrollView::setMaximumZoomScale(double scale)
{
    maximumZoomScale_ = std::max(0.01, scale);
    if (pinch_)
        pinch_->setEnabled(maximumZoomScale_ > minimumZoomScale_);
}

View* ScrollView::zoomView()
{
    auto d = delegate();
    return d ? d->viewForZoomingInScrollView(*this) : nullptr;
}

// Scales the delegate's view while keeping the content under the anchor in place, as far as the
// scroll limits allow. Without a view to zoom, the scale stays unchanged.
void ScrollView::applyZoom(double scale, Point anchor)
{
    View* view = zoomView();
    if (!view || scale <= 0)
        return;
    auto self = shared_from_this();
    if (view != zoomBaseView_) {
        zoomBaseView_ = view;
        // The centre the view would have at scale 1. Steps are computed from it and not from the
        // last centre, so errors do not build up over a long pinch.
        zoomBaseCenter_ = view->center() * (1 / zoomScale_);
    }
    double old = zoomScale_;
    zoomScale_ = scale;
    view->setTransform(AffineTransform::scale(scale, scale));
    view->setCenter(zoomBaseCenter_ * scale);
    Size size = view->bounds().size;
    // The far edge at scale 1, multiplied by the scale: a centre of 100 and a width of 200 give
    // 400 at scale 2. This has to come before clampedOffset(), whose limits depend on the content
    // size.
    setContentSize({(zoomBaseCenter_.x + size.width / 2) * scale, (zoomBaseCenter_.y + size.height / 2) * scale});
    Point content = contentOffset() + anchor;
    // From offset 100 with the anchor at 160, content point 260 lies under it. Going from scale 1
    // to 2 moves that point to 520, so an offset of 360 keeps it there.
    Point next = content * (scale / old) - anchor;
    moveTo(clampedOffset(next));
    if (auto d = delegate())
        d->scrollViewDidZoom(*this);
}

void ScrollView::setZoomScale(double scale, bool animated)
{
    // The upper limit is raised to the minimum when the two are reversed, because std::clamp
    // requires them in order.
    scale = std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
    if (!zoomView())
        return;
    Point anchor{bounds().width() / 2, bounds().height() / 2};
    if (!animated || scale == zoomScale_) {
        if (motionKind_ == MotionKind::ZoomAnimating)
            stopMotion();
        // The middle of the view stays in place. A direct change reports the zoom but no end of
        // zooming; an animated one reports its end through finishMotion().
        applyZoom(scale, anchor);
        return;
    }
    stopMotion();
    auto motion = std::make_unique<Motion>();
    motion->scale0 = zoomScale_;
    motion->scale1 = scale;
    motion->anchor = anchor;
    motion->t0 = currentClock().now();
    motion->duration = kScrollAnimationDuration;
    startMotion(MotionKind::ZoomAnimating, std::move(motion));
}

void ScrollView::zoomToRect(const Rect& rect, bool animated)
{
    View* view = zoomView();
    // An empty rectangle would divide by zero in the fit below.
    if (!view || rect.isEmpty())
        return;
    Size b = bounds().size;
    // The smaller ratio makes the whole rectangle fit: 100 by 100 in a view of 320 by 480 gives
    // 3.2, unless the zoom limits forbid it.
    double scale = std::clamp(std::min(b.width / rect.width(), b.height / rect.height()), minimumZoomScale_,
        std::max(minimumZoomScale_, maximumZoomScale_));
    auto apply = [this, rect, scale, b] {
        // Run first for its effects: it sets the base centre and the content size that the lines
        // below use. Its own offset is replaced by the final move.
        applyZoom(scale, {0, 0});
        View* v = zoomView();
        if (!v)
            return;
        Size size = v->bounds().size;
        Point origin{zoomBaseCenter_.x - size.width / 2, zoomBaseCenter_.y - size.height / 2};
        // The rectangle is given in the zoomed view's own coordinates, so the view's unscaled
        // corner is added before scaling. With that corner at 0, a middle of 150 at scale 3.2 lies
        // at 480, and a view 320 wide scrolls to 320.
        Point centre{(origin.x + rect.midX()) * scale, (origin.y + rect.midY()) * scale};
        moveTo(clampedOffset({centre.x - b.width / 2, centre.y - b.height / 2}));
    };
    if (!animated) {
        apply();
        return;
    }
    std::weak_ptr<ScrollView> weak = sharedAs<ScrollView>();
    View::animate(kScrollAnimationDuration, apply, [weak](bool) {
        if (auto self = weak.lock())
            if (auto d = self->delegate())
                d->scrollViewDidEndZooming(*self, self->zoomView(), self->zoomScale_);
    });
}

void ScrollView::pinchChanged(PinchGestureRecognizer& pinch)
{
    using State = GestureRecognizer::State;
    auto self = shared_from_this();
    View* view = zoomView();
    if (!view)
        return;
    // The location in this view includes the offset, as the bounds origin moves with scrolling.
    // Taking it off leaves the distance from the visible corner, which applyZoom() expects.
    Point anchor = pinch.locationInView(this) - contentOffset();
    switch (pinch.state()) {
    case State::Began:
        // A zoom animation still running would overwrite the scale the fingers set.
        if (motionKind_ == MotionKind::ZoomAnimating)
            stopMotion();
        zooming_ = true;
        pinchStartScale_ = zoomScale_;
        if (auto d = delegate())
            d->scrollViewWillBeginZooming(*this, view);
        return;
    case State::Changed: {
        if (!zooming_)
            return;
        double s = pinchStartScale_ * pinch.scale();
        double lo = minimumZoomScale_, hi = std::max(lo, maximumZoomScale_);
        // Past a limit the scale follows with growing resistance: with a maximum of 4, a pinch
        // asking for 8 gets 4 * 2^0.35, about 5.1. At the limit itself the factor is 1, so there
        // is no jump.
        if (s > hi)
            s = bouncesZoom_ ? hi * std::pow(s / hi, 0.35) : hi;
        else if (s < lo)
            s = bouncesZoom_ ? lo * std::pow(s / lo, 0.35) : lo;
        applyZoom(s, anchor);
        return;
    }
    case State::Ended:
    case State::Cancelled: {
        if (!zooming_)
            return;
        zooming_ = false;
        double target = std::clamp(zoomScale_, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
        if (std::fabs(target - zoomScale_) > 1e-9) {
            auto motion = std::make_unique<Motion>();
            motion->scale0 = zoomScale_;
            motion->scale1 = target;
            motion->anchor = anchor;
            motion->t0 = currentClock().now();
            motion->duration = kZoomBounceDuration;
            // Set before startMotion(), which keeps the flag for a zoom but does not set it. The
            // end of zooming is reported when this motion finishes, hence the return without
            // telling the delegate here.
            zoomBouncing_ = true;
            startMotion(MotionKind::ZoomAnimating, std::move(motion));
            return;
        }
        if (auto d = delegate())
            d->scrollViewDidEndZooming(*this, view, zoomScale_);
        return;
    }
    default:
        return;
    }
}

// --- Indicators ----------------------------------------------------------------------

void ScrollView::showIndicators()
{
    // A hide still pending from an earlier scroll would otherwise remove the bars in the middle of
    // this one.
    indicatorTimer_.invalidate();
    if (!indicatorsShown_) {
        indicatorsShown_ = true;
        setNeedsDisplay();
    }
}

void ScrollView::scheduleIndicatorHide()
{
    // A drag or motion keeps the bars up; its end calls this again.
    if (!indicatorsShown_ || dragging_ || motion_)
        return;
    std::weak_ptr<ScrollView> weak = sharedAs<ScrollView>();
    indicatorTimer_ = RunLoop::main().scheduleTimer(kIndicatorLinger, false, [weak] {
        if (auto self = weak.lock()) {
            self->indicatorsShown_ = false;
            self->setNeedsDisplay();
        }
    });
}

void ScrollView::flashScrollIndicators()
{
    showIndicators();
    scheduleIndicatorHide();
}

void ScrollView::drawIndicator(DrawingContext& context, const Rect& bar)
{
    Color fill = indicatorStyle_ == IndicatorStyle::White ? Color::white(1, 0.7) : Color::white(0, 0.45);
    context.setFillColor(fill);
    // Half the shorter side as the radius gives the bar fully round ends.
    context.fill(Path::roundedRect(bar, std::min(bar.width(), bar.height()) / 2));
}

void ScrollView::drawOverSubviews(DrawingContext& context, const Rect&)
{
    if (!indicatorsShown_)
        return;
    Rect b = bounds();
    Point at = contentOffset(), min = minimumContentOffset(), max = maximumContentOffset();
    bool vertical = showsVertical_ && canScrollVertically() && max.y > min.y;
    bool horizontal = showsHorizontal_ && canScrollHorizontally() && max.x > min.x;
    auto place = [&](double offset, double lo, double hi, double visible, double total, double track) {
        // The bar takes the share of the track that the view takes of the content: 480 visible of
        // 1440 on a track of 476 gives about 159. The inner maximum keeps the share at 1 or less
        // for small content.
        double length = std::max(kIndicatorMinimumLength, track * std::min(1.0, visible / std::max(visible, total)));
        // Pulled past an end, the bar shortens.
        if (offset < lo)
            length = std::max(kIndicatorMinimumLength, length - (lo - offset));
        if (offset > hi)
            length = std::max(kIndicatorMinimumLength, length - (offset - hi));
        // The ratio is clamped, so past an end the shortened bar stays against that end of the
        // track. The position spans only the track the bar leaves free.
        double ratio = hi > lo ? std::clamp((offset - lo) / (hi - lo), 0.0, 1.0) : 0;
        return std::pair<double, double>{(track - length) * ratio, length};
    };
    if (vertical) {
        // When both bars show, each track gives up the other's width and margin, 5 points, so they
        // do not meet in the corner.
        double track = b.height() - 2 * kIndicatorMargin - (horizontal ? kIndicatorWidth + kIndicatorMargin : 0);
        double total = contentSize_.height + contentInset_.top + contentInset_.bottom;
        auto [pos, length] = place(at.y, min.y, max.y, b.height(), total, track);
        // The bounds origin moves with the content, so positions are taken from the bounds' edges;
        // this holds the bars still on screen while the content scrolls.
        drawIndicator(context, {b.maxX() - kIndicatorMargin - kIndicatorWidth, b.y() + kIndicatorMargin + pos,
                                   kIndicatorWidth, length});
    }
    if (horizontal) {
        double track = b.width() - 2 * kIndicatorMargin - (vertical ? kIndicatorWidth + kIndicatorMargin : 0);
        double total = contentSize_.width + contentInset_.left + contentInset_.right;
        auto [pos, length] = place(at.x, min.x, max.x, b.width(), total, track);
        drawIndicator(context, {b.x() + kIndicatorMargin + pos, b.maxY() - kIndicatorMargin - kIndicatorWidth,
                                   length, kIndicatorWidth});
    }
}

}  // namespace platform
