#pragma once

#include "platform/core/Device.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Subscription.h"
#include "platform/ui/ViewController.h"
#include "storefront/PopoverMenuTableControllerDelegate.h"
#include "storefront/PopoverView.h"

#include <memory>

class PopoverController;
class PopoverTouchView;

namespace platform {
class Window;
}

// Posted by a popover when it has been presented; the object is the popover.
inline constexpr char NewPopoverPresentedNotification[] = "NewPopoverPresented";

// Told about a popover; both optional.
class PopoverControllerDelegate {
public:
    virtual ~PopoverControllerDelegate() = default;
    virtual void popoverControllerDidDismissPopover(PopoverController&) {}
    // Another popover (`presented`) has just been shown over this one.
    virtual void presentedNewPopoverController(PopoverController& /*presented*/, PopoverController& /*visible*/) {}
};

// Shows a small controller's view in a bubble whose arrow points at a view
// on screen, wherever there is most room around it, over the first view of
// the window (for the "more" menu: the navigation controller's view, bar
// included). It fades in and out in 0.2 s, closes when a touch lands
// outside the bubble (the touch goes no further), closes at once when its
// content asks, and lays itself out again when the device turns.
//
// Nobody needs to keep it: it keeps itself from its presentation until it
// is dismissed.
//   auto popover = PopoverController::withViewController(menu);
//   popover->setContentSize({138, 142});
//   popover->presentPopoverFromView(button);
class PopoverController : public platform::ViewController, public PopoverMenuTableControllerDelegate {
public:
    static constexpr platform::TimeInterval kFadeDuration = 0.2;
    static constexpr platform::Size kDefaultContentSize{120, 160};

    static std::shared_ptr<PopoverController> withViewController(std::shared_ptr<platform::ViewController> content);
    ~PopoverController() override;

    // Holds `content`; a menu gets the popover as its delegate.
    void initWithViewController(std::shared_ptr<platform::ViewController> content);

    // Keeps `view` and points the arrow at it.
    void presentPopoverFromView(std::shared_ptr<platform::View> view);
    // The point on `view`'s edge facing the bubble for the current arrow, in window coordinates.
    platform::Point originFromView(const platform::View& view) const;
    void presentPopoverFromPoint(platform::Point point);
    void setupView();
    // Chooses the arrow and places the bubble by `view`; answers the bubble's frame.
    platform::Rect bestArrowDirectionAndFrameFromView(const platform::View* view);
    double parentWidth() const;
    double parentHeight() const;

    // Idempotent: a popover fading out or gone is left as it is.
    void dismissPopoverAnimated(bool animated);
    void dismissPopover();
    // The content asks to close: at once.
    void dismissPopViewController() override;

    int tint() const;
    void setTint(int tint);
    platform::Size contentSize() const { return contentSize_; }
    void setContentSize(platform::Size size) { contentSize_ = size; }
    int arrowDirection() const { return arrowDirection_; }
    void setArrowDirection(int directions) { arrowDirection_ = directions; }
    // The arrow's target, in window coordinates.
    platform::Point origin() const { return origin_; }
    std::shared_ptr<PopoverControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PopoverControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // From its presentation until its dismissal (the fade out included).
    bool isPresented() const { return presented_; }
    bool isDismissing() const { return dismissing_; }
    const std::shared_ptr<PopoverTouchView>& touchView() const { return touchView_; }
    const std::shared_ptr<PopoverView>& popoverView() const { return contentView_; }
    const std::shared_ptr<platform::ViewController>& viewController() const { return viewController_; }
    const std::shared_ptr<platform::View>& parentView() const { return parentView_; }
    const std::shared_ptr<platform::View>& fromView() const { return fromView_; }
    platform::Device::Orientation deviceOrientation() const { return deviceOrientation_; }

    void addObservers();
    void removeObservers();
    void deviceOrientationDidChange(const platform::Notification& notification);
    void willPresentNewPopover(const platform::Notification& notification);

    void loadView() override;
    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation) override { return true; }

    // The popovers presented now, oldest first.
    static std::vector<std::shared_ptr<PopoverController>> presentedPopovers();

private:
    void finishFade(uint64_t presentation);

    std::shared_ptr<PopoverTouchView> touchView_;
    std::shared_ptr<PopoverView> contentView_;
    std::shared_ptr<platform::ViewController> viewController_;
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<platform::View> parentView_;
    std::shared_ptr<platform::View> fromView_;
    platform::Device::Orientation deviceOrientation_ = platform::Device::Orientation::Unknown;
    std::weak_ptr<PopoverControllerDelegate> delegate_;
    platform::Size contentSize_ = kDefaultContentSize;
    platform::Point origin_;
    int arrowDirection_ = PopoverArrowDirectionAny;

    bool presented_ = false;
    bool dismissing_ = false;
    uint64_t presentation_ = 0;
    bool observing_ = false;
    platform::Subscription orientationObservation_;
    platform::Subscription presentedObservation_;
    platform::Subscription titleObservation_;
};
