#pragma once

#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform {

class GestureRecognizer;
class PanGestureRecognizer;
class PinchGestureRecognizer;
class ScrollView;

// What a scroll view tells about its scrolling and zooming. A drag that
// decelerates: will begin dragging, did scroll (each move), will end
// dragging, did end dragging (will decelerate: yes), will begin
// decelerating, did scroll (each step), did end decelerating. A drag that
// does not: will begin dragging, did scroll..., will end dragging, did end
// dragging (no). An animated offset: did scroll each step, then did end
// scrolling animation.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    // `targetContentOffset` is where the content will come to rest; it may be changed.
    virtual void scrollViewWillEndDragging(ScrollView&, Point /*velocity*/, Point& /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    // The view that zooms; none means the scroll view does not zoom.
    virtual View* viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    virtual void scrollViewWillBeginZooming(ScrollView&, View* /*view*/) {}
    virtual void scrollViewDidZoom(ScrollView&) {}
    virtual void scrollViewDidEndZooming(ScrollView&, View* /*view*/, double /*scale*/) {}
};

// A view whose content is larger than itself: the bounds' origin is the
// content offset. A finger drags it (past the ends with a rubber band when
// it bounces), a flick decelerates it, paging stops it on whole multiples of
// its own size, the mouse wheel scrolls it, and two fingers zoom the view
// the delegate names. Everything moves on the main run loop's clock, so the
// virtual clock of the tests drives it.
class ScrollView : public View {
public:
    enum class IndicatorStyle { Default, Black, White };
    // How much of the speed is kept per millisecond.
    static constexpr double kDecelerationRateNormal = 0.998;
    static constexpr double kDecelerationRateFast = 0.99;
    // The duration of an animated offset.
    static constexpr TimeInterval kScrollAnimationDuration = 0.3;

    ScrollView();
    ~ScrollView() override;
    void initWithFrame(const Rect& frame) override;

    // --- Content --------------------------------------------------------
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    // A deceleration or animation under way moves on from the new offset.
    void setContentOffset(Point offset);
    void setContentOffset(Point offset, bool animated);
    const EdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& insets);
    // Scrolls as little as needed to show `rect` (content coordinates).
    void scrollRectToVisible(const Rect& rect, bool animated);
    // The offsets where the content may come to rest.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    // --- Behaviour ------------------------------------------------------
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
    bool isDirectionalLockEnabled() const { return directionalLock_; }
    void setDirectionalLockEnabled(bool on) { directionalLock_ = on; }
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double rate);
    // Kept for the screens that set them; touches reach the content at once.
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool on) { delaysContentTouches_ = on; }
    bool canCancelContentTouches() const { return canCancelContentTouches_; }
    void setCanCancelContentTouches(bool on);
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool on) { scrollsToTop_ = on; }

    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool on);
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool on);
    IndicatorStyle indicatorStyle() const { return indicatorStyle_; }
    void setIndicatorStyle(IndicatorStyle style);
    void flashScrollIndicators();
    // Whether an indicator would be drawn now.
    bool indicatorsVisible() const { return indicatorsShown_; }

    // A finger is on the content / the content follows a finger / it moves on its own.
    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }

    // --- Zooming --------------------------------------------------------
    double minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(double scale);
    double maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(double scale);
    double zoomScale() const { return zoomScale_; }
    // Kept within the minimum and the maximum, about the centre of the view.
    void setZoomScale(double scale, bool animated = false);
    void zoomToRect(const Rect& rect, bool animated);
    bool bouncesZoom() const { return bouncesZoom_; }
    void setBouncesZoom(bool on) { bouncesZoom_ = on; }
    bool isZooming() const { return zooming_; }
    bool isZoomBouncing() const { return zoomBouncing_; }

    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }

    PanGestureRecognizer* panGestureRecognizer() const;
    PinchGestureRecognizer* pinchGestureRecognizer() const;

    void setBounds(const Rect& bounds) override;
    bool scrollWheel(const WheelEvent& event) override;
    void connectInterface(InterfaceConnections& connections) override;
    void drawOverSubviews(DrawingContext& context, const Rect& rect) override;

    // The page a paging scroll view would rest on for an offset, along x:
    // the nearest, half-way counting as the later one.
    static int nearestPage(double offset, double pageLength);

    // --- The gesture recognisers' side ----------------------------------
    void fingerDown();
    void fingerUpWithoutDrag();
    bool shouldBeginDrag(Point translation) const;
    void panChanged(PanGestureRecognizer& pan);
    void pinchChanged(PinchGestureRecognizer& pinch);

protected:
    // The finger now down stopped a deceleration: it is not a tap on the content.
    bool touchStoppedScrolling() const { return stoppedByFinger_; }
    // The offset changed (tables place their rows here).
    virtual void contentOffsetDidChange() {}
    // The content size changed.
    virtual void contentSizeDidChange() {}

private:
    struct Axis;
    struct Motion;
    enum class MotionKind { None, Decelerating, Animating, ZoomAnimating };

    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    Point clampedOffset(Point offset) const;
    Point rubberBanded(Point desired) const;
    void moveTo(Point offset);
    void startMotion(MotionKind kind, std::unique_ptr<Motion> motion);
    void stopMotion();
    void step();
    void finishMotion();
    void beginDrag();
    void endDrag(Point velocity);
    bool settle(Point velocity, bool fromFinger);
    static Axis tweenAxis(double from, double to, double length, TimeInterval now);
    Axis freeAxis(double x, double v, double lo, double hi, bool scrollable, TimeInterval now) const;
    // How the content moves on once let go; `target` is where it comes to rest.
    std::unique_ptr<Motion> releaseMotion(Point at, Point velocity, Point& target, TimeInterval now) const;
    Point pageTarget(Point offset, Point velocity) const;
    void endWheelSession();
    void applyZoom(double scale, Point anchorInBounds);
    View* zoomView();
    void showIndicators();
    void scheduleIndicatorHide();
    void drawIndicator(DrawingContext& context, const Rect& bar);

    Size contentSize_;
    EdgeInsets contentInset_;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool directionalLock_ = false;
    double decelerationRate_ = kDecelerationRateNormal;
    bool delaysContentTouches_ = true;
    bool canCancelContentTouches_ = true;
    bool scrollsToTop_ = true;
    bool showsHorizontal_ = true;
    bool showsVertical_ = true;
    IndicatorStyle indicatorStyle_ = IndicatorStyle::Default;
    bool indicatorsShown_ = false;
    Timer indicatorTimer_;

    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    bool stoppedByFinger_ = false;
    bool wasDeceleratingWhenStopped_ = false;
    Point dragStartOffset_;
    Point panOrigin_;
    // With the directional lock, a drag moves along the axis it began on.
    enum class AxisLock { None, Horizontal, Vertical };
    AxisLock lockedAxis_ = AxisLock::None;
    bool wheelSession_ = false;
    Timer wheelTimer_;

    MotionKind motionKind_ = MotionKind::None;
    std::unique_ptr<Motion> motion_;
    Timer ticker_;
    bool settingOffset_ = false;

    double minimumZoomScale_ = 1;
    double maximumZoomScale_ = 1;
    double zoomScale_ = 1;
    bool bouncesZoom_ = true;
    bool zooming_ = false;
    bool zoomBouncing_ = false;
    double pinchStartScale_ = 1;
    const View* zoomBaseView_ = nullptr;
    Point zoomBaseCenter_;  // the zoom view's centre at scale 1

    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<PinchGestureRecognizer> pinch_;
    struct GestureDelegate;
    std::shared_ptr<GestureDelegate> gestureDelegate_;
};

}  // namespace platform
