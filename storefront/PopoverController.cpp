/*
 * Shows another controller's view in a bubble over the window's first subview and takes it away
 * again. Initialisation nests the views: root, touch view, bubble, content. Presenting attaches
 * the root, lays it out through setupView, fades it in and posts a notification that other
 * popovers receive. Closing runs either at once or after a fade, and both ways end in
 * dismissPopover. A static list owns each popover while it is presented, and a counter of showings
 * tells a late fade from the current one.
 */
#include "storefront/PopoverController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"
#include "storefront/PopoverMenuTableController.h"
#include "storefront/PopoverTouchView.h"

#include <algorithm>

namespace {

using platform::Point;
using platform::Rect;
using platform::View;

// The popover's own view. While it fades out its alpha is already 0, which
// would let touches through to the screen beneath; it takes them instead.
class PopoverRootView final : public View {
public:
    void setAbsorbing(bool on) { absorbing_ = on; }

    View* hitTest(Point point, const platform::Event* event) override
    {
        // The usual conditions for a hit, with alpha left out. Answering before the subviews are
        // asked also keeps the touch view's outside block from running again during the fade.
        if (absorbing_ && !isHidden() && isUserInteractionEnabled() && pointInside(point, event))
            return this;
        return View::hitTest(point, event);
    }
    void touchesBegan(const platform::TouchSet&, const platform::Event&) override {}
    void touchesMoved(const platform::TouchSet&, const platform::Event&) override {}
    void touchesEnded(const platform::TouchSet&, const platform::Event&) override {}
    void touchesCancelled(const platform::TouchSet&, const platform::Event&) override {}

private:
    bool absorbing_ = false;
};

// Each presented popover, held from its presentation to its dismissal.
std::vector<std::shared_ptr<PopoverController>>& presented()
{
    // These strong references are what keeps a presented popover alive when its creator has let
    // go; other captures of the popover in stored callbacks are weak.
    static std::vector<std::shared_ptr<PopoverController>> popovers;
    return popovers;
}

// A view's frame origin and centre, in the coordinates of `to` (none: the window).
Point originIn(const View& view, const View* to)
{
    // A frame is expressed in the superview's coordinates, so the superview converts it. A view
    // without one gives its origin unchanged.
    Point origin = view.frame().origin;
    return view.superview() ? view.superview()->convertPointToView(origin, to) : origin;
}

Point centreIn(const View& view, const View* to)
{
    Point centre = view.center();
    return view.superview() ? view.superview()->convertPointToView(centre, to) : centre;
}

}  // namespace

// Construction and initialisation are separate steps because initialisation takes shared pointers
// to the popover, which need an owner to exist first.
std::shared_ptr<PopoverController> PopoverController::withViewController(std::shared_ptr<platform::ViewController> content)
{
    auto popover = std::make_shared<PopoverController>();
    popover->initWithViewController(std::move(content));
    return popover;
}

// Also ends the request for orientation notifications that addObservers began.
PopoverController::~PopoverController()
{
    removeObservers();
    delegate_.reset();
}

// Returns a copy, so a caller can dismiss popovers while walking the result.
std::vector<std::shared_ptr<PopoverController>> PopoverController::presentedPopovers() { return presented(); }

// Resets the arrow directions and the content size, so a caller's own choices must be set after
// this. The setters only store them; the next layout applies them.
void PopoverController::initWithViewController(std::shared_ptr<platform::ViewController> content)
{
    ViewController::initWithNibName({});
    arrowDirection_ = PopoverArrowDirectionAny;

    // Loading the view runs viewDidLoad before the bubble exists: it lays out and observes.
    const auto& root = view();
    root->setUserInteractionEnabled(true);

    touchView_ = View::create<PopoverTouchView>(root->bounds());
    touchView_->setBackgroundColor(platform::Color::clearColor());
    touchView_->setOpaque(false);
    touchView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    touchView_->setClipsToBounds(false);
    root->addSubview(touchView_);
    // The popover owns the touch view, which owns this block: a strong capture would form a cycle
    // and neither would be freed.
    std::weak_ptr<PopoverController> weak = sharedAs<PopoverController>();
    touchView_->setTouchedOutsideBlock([weak] {
        if (auto popover = weak.lock())
            popover->dismissPopoverAnimated(true);
    });

    contentSize_ = kDefaultContentSize;
    contentView_ = View::create<PopoverView>({{0, 0}, kDefaultContentSize});

    viewController_ = std::move(content);
    if (auto menu = std::dynamic_pointer_cast<PopoverMenuTableController>(viewController_))
        menu->setPopDelegate(std::static_pointer_cast<PopoverMenuTableControllerDelegate>(sharedAs<PopoverController>()));

    touchView_->addSubview(contentView_);
    if (viewController_) {
        const auto& shown = viewController_->view();
        contentView_->addContentView(shown);
        shown->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    }
    root->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    root->setClipsToBounds(false);

    contentView_->setClipsToBounds(false);
    // Takes the present title once, then follows later changes for as long as the subscription is
    // held.
    if (viewController_) {
        contentView_->setTitle(viewController_->title());
        titleObservation_ = viewController_->observeTitle([weak](const std::string& title) {
            auto popover = weak.lock();
            if (!popover || !popover->contentView_)
                return;
            popover->contentView_->setTitle(title);
            popover->contentView_->setNeedsDisplay();
        });
    }
}

// The root must be of this class: presenting and closing look for it with a dynamic_cast, and with
// another view the absorbing of touches would silently be left out.
void PopoverController::loadView() { setView(View::create<PopoverRootView>()); }

void PopoverController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Skipped when initWithViewController loads the view, since the bubble is made after that.
    if (contentView_) {
        contentView_->setArrowDirection(PopoverArrowDirectionUp);
        if (viewController_)
            contentView_->addContentView(viewController_->view());
    }
    setupView();
    addObservers();
}

// --- Showing ------------------------------------------------------------------------

void PopoverController::presentPopoverFromView(std::shared_ptr<View> view)
{
    fromView_ = std::move(view);
    // This point is a starting value: while fromView_ is set, the layout replaces it with the
    // centre of that view.
    presentPopoverFromPoint(fromView_ ? originFromView(*fromView_) : Point{});
}

// An arrow pointing up belongs to a bubble beneath the view, so it meets the bottom edge. For a
// view at (100, 50) of 40 by 20: up gives (120, 70), down (120, 50), left (140, 60), right (100,
// 60).
Point PopoverController::originFromView(const View& view) const
{
    Point p = originIn(view, nullptr);
    platform::Size s = view.frame().size;
    switch (contentView_ ? contentView_->arrowDirection() : 0) {
    case PopoverArrowDirectionUp:
        return {p.x + s.width / 2, p.y + s.height};
    case PopoverArrowDirectionDown:
        return {p.x + s.width / 2, p.y};
    case PopoverArrowDirectionLeft:
        return {p.x + s.width, p.y + s.height / 2};
    case PopoverArrowDirectionRight:
        return {p.x, p.y + s.height / 2};
    default:
        return p;
    }
}

void PopoverController::presentPopoverFromPoint(Point point)
{
    auto self = sharedAs<PopoverController>();
    origin_ = point;
    view()->removeFromSuperview();

    window_.reset();
    parentView_.reset();
    auto windows = platform::Window::windows();
    if (windows.empty() || windows.front()->subviews().empty()) {
        // Nowhere to show it: it ends here, unseen and unannounced.
        dismissPopoverAnimated(false);
        return;
    }
    // Both are set ahead of setupView, which takes its width and height from the parent; without a
    // parent they count as 0.
    window_ = std::static_pointer_cast<platform::Window>(windows.front()->shared_from_this());
    parentView_ = window_->subviews().front();
    parentView_->addSubview(view());

    presented_ = true;
    dismissing_ = false;
    // Gives this showing its own number, so that the end of a fade begun in an earlier showing is
    // recognised and ignored.
    ++presentation_;
    if (auto* root = dynamic_cast<PopoverRootView*>(view().get()))
        root->setAbsorbing(false);
    // Presenting again while already shown must not enter the popover twice.
    auto& all = presented();
    if (std::find(all.begin(), all.end(), self) == all.end())
        all.push_back(self);

    setupView();

    auto root = view();
    root->setAlpha(0);
    View::animate(kFadeDuration, [root] { root->setAlpha(1); });
    // Posted after the popover has joined the list, because receivers look the sender up there by
    // its address.
    platform::NotificationCenter::defaultCenter().post(NewPopoverPresentedNotification, static_cast<const void*>(this));
}

// The order matters: the root gets its size, then the bubble its frame and origin_ its new value,
// and only then is that window point converted into the bubble's coordinates, which depend on the
// frame.
void PopoverController::setupView()
{
    if (!isViewLoaded())
        return;
    view()->setFrame({0, 0, parentWidth(), parentHeight()});
    if (touchView_)
        touchView_->setFrame(view()->bounds());
    bestArrowDirectionAndFrameFromView(fromView_.get());
    if (contentView_) {
        // The arrow's target is a window point, wherever the parent lies.
        contentView_->setRelativeOrigin(contentView_->convertPointFromView(origin_, nullptr));
        contentView_->setNeedsDisplay();
    }
    if (touchView_)
        touchView_->setNeedsDisplay();
}

// Picks the side with the most room among the allowed ones, centres the bubble on the view along
// that side and fits it to the parent. Without a view the present frame stands and origin_ is
// untouched. Example: parent 320 by 480, view at (280, 20) of 30 by 30, content 138 by 142. Room
// is 430 below and 280 to the left, so the arrow points up; x = 226 sticks out and becomes 182, y
// = 50.
Rect PopoverController::bestArrowDirectionAndFrameFromView(const View* from)
{
    if (!contentView_)
        return {};
    if (!from)
        return contentView_->frame();

    // In the root's coordinates, like the bubble's frame; origin_ below is in the window's.
    const Point p = originIn(*from, view().get());
    const double vw = from->frame().width(), vh = from->frame().height();
    double cw = contentSize_.width, ch = contentSize_.height;
    const double pw = parentWidth(), ph = parentHeight();

    const double above = p.y, below = ph - (p.y + vh);
    const double left = p.x, right = pw - (p.x + vw);
    const double verticalRoom = above < below ? below : above;
    const double horizontalRoom = left < right ? right : left;

    // The allowed directions: a single one is kept whatever the room says.
    int allowed = arrowDirection_ & PopoverArrowDirectionAny;
    if (allowed == 0)
        allowed = PopoverArrowDirectionAny;
    const int vertical = allowed & PopoverArrowDirectionVertical;
    const int horizontal = allowed & (PopoverArrowDirectionLeft | PopoverArrowDirectionRight);
    // Room is compared only when both axes are allowed; a tie goes to above or below.
    const bool aboveOrBelow = vertical && (!horizontal || verticalRoom >= horizontalRoom);

    int direction;
    double x, y;
    if (aboveOrBelow) {
        // A down arrow puts the bubble above the view. Equal room also chooses above.
        bool down = vertical == PopoverArrowDirectionDown || (vertical == PopoverArrowDirectionVertical && above >= below);
        direction = down ? PopoverArrowDirectionDown : PopoverArrowDirectionUp;
        x = p.x + vw / 2 - cw / 2;
        y = down ? p.y - ch : p.y + vh;
    } else {
        bool pointsRight = horizontal == PopoverArrowDirectionRight
            || (horizontal == (PopoverArrowDirectionLeft | PopoverArrowDirectionRight) && left >= right);
        direction = pointsRight ? PopoverArrowDirectionRight : PopoverArrowDirectionLeft;
        x = pointsRight ? p.x - cw : p.x + vw;
        y = p.y + vh / 2 - ch / 2;
    }

    // On the parent: moved in, then cut where it still sticks out.
    if (x + cw > pw)
        x = pw - cw;
    if (x < 0)
        x = 0;
    // The top is cut, not moved, so a bubble above keeps its lower edge at the view: y = -30 with
    // height 160 becomes y = 0 with height 130.
    if (y < 0) {
        ch += y;
        y = 0;
    }
    // Still true here only if the bubble is wider than the parent: 400 in 320 ends as x = 0, width
    // 320.
    if (x + cw > pw)
        cw = pw - x;
    if (y + ch > ph)
        ch = ph - y;
    // A view beyond the parent's bottom edge gives a negative height, such as 480 - 500 = -20,
    // which becomes 0.
    cw = std::max(0.0, cw);
    ch = std::max(0.0, ch);

    Rect frame{x, y, cw, ch};
    contentView_->setArrowDirection(direction);
    contentView_->setFrame(frame);
    origin_ = centreIn(*from, nullptr);
    return frame;
}

double PopoverController::parentWidth() const { return parentView_ ? parentView_->bounds().width() : 0; }

double PopoverController::parentHeight() const { return parentView_ ? parentView_->bounds().height() : 0; }

// --- Closing ------------------------------------------------------------------------

void PopoverController::dismissPopoverAnimated(bool animated)
{
    if (!presented_)
        return;
    // Handled before the dismissing_ check, so an immediate dismissal can cut short a fade under
    // way.
    if (!animated) {
        dismissPopover();
        return;
    }
    if (dismissing_)
        return;
    dismissing_ = true;
    if (auto* root = dynamic_cast<PopoverRootView*>(view().get()))
        root->setAbsorbing(true);
    std::weak_ptr<PopoverController> weak = sharedAs<PopoverController>();
    // Copied now for comparison when the fade ends: if showing 1 is fading and the popover is
    // presented again as 2, the old completion carries 1 and closes nothing.
    uint64_t presentation = presentation_;
    auto root = view();
    View::animate(
        kFadeDuration, [root] { root->setAlpha(0); },
        [weak, presentation](bool) {
            if (auto popover = weak.lock())
                popover->finishFade(presentation);
        });
}

void PopoverController::finishFade(uint64_t presentation)
{
    // A fade of an earlier showing, or one overtaken by a dismissal at once, ends nothing.
    if (presentation == presentation_ && dismissing_)
        dismissPopover();
}

// The flags are cleared before the delegate is told, so a further dismissal from inside that call
// returns at the first check. The list entry goes last.
void PopoverController::dismissPopover()
{
    if (!presented_)
        return;
    // The list of presented popovers gives up its hold below.
    auto self = sharedAs<PopoverController>();
    presented_ = false;
    dismissing_ = false;
    if (auto* root = dynamic_cast<PopoverRootView*>(view().get()))
        root->setAbsorbing(false);
    view()->removeFromSuperview();
    if (auto d = delegate())
        d->popoverControllerDidDismissPopover(*this);
    window_.reset();
    parentView_.reset();
    auto& all = presented();
    all.erase(std::remove(all.begin(), all.end(), self), all.end());
}

void PopoverController::dismissPopViewController() { dismissPopoverAnimated(false); }

int PopoverController::tint() const { return contentView_ ? contentView_->tint() : 0; }

// Without a bubble the value is dropped, not kept for later.
void PopoverController::setTint(int tint)
{
    if (contentView_)
        contentView_->setTint(tint);
}

// --- Observations -------------------------------------------------------------------

void PopoverController::addObservers()
{
    // Keeps the begin and end calls for orientation notifications in pairs, however often this is
    // called.
    if (observing_)
        return;
    observing_ = true;
    platform::Device::beginGeneratingDeviceOrientationNotifications();
    std::weak_ptr<PopoverController> weak = sharedAs<PopoverController>();
    auto& centre = platform::NotificationCenter::defaultCenter();
    orientationObservation_ = centre.addObserver(platform::DeviceOrientationDidChangeNotification,
        [weak](const platform::Notification& n) {
            if (auto popover = weak.lock())
                popover->deviceOrientationDidChange(n);
        });
    presentedObservation_ = centre.addObserver(NewPopoverPresentedNotification, [weak](const platform::Notification& n) {
        if (auto popover = weak.lock())
            popover->willPresentNewPopover(n);
    });
    deviceOrientation_ = platform::Device::orientation();
}

void PopoverController::removeObservers()
{
    // Released before the check because it is made during initialisation and does not depend on
    // observing_.
    titleObservation_.reset();
    if (!observing_)
        return;
    observing_ = false;
    platform::Device::endGeneratingDeviceOrientationNotifications();
    orientationObservation_.reset();
    presentedObservation_.reset();
}

void PopoverController::deviceOrientationDidChange(const platform::Notification&)
{
    deviceOrientation_ = platform::Device::orientation();
    // The whole layout is redone, so the arrow may change sides when the parent's new size shifts
    // the room.
    View::animate(kFadeDuration, [this] { setupView(); });
}

void PopoverController::willPresentNewPopover(const platform::Notification& notification)
{
    if (notification.object == static_cast<const void*>(this))
        return;
    auto d = delegate();
    if (!d)
        return;
    for (const auto& other : presented()) {
        if (static_cast<const void*>(other.get()) == notification.object) {
            // The delegate may dismiss that popover, which erases its entry and leaves `other`
            // dangling; the copy keeps it alive. Returning straight after avoids going on with a
            // changed list.
            auto keep = other;
            d->presentedNewPopoverController(*keep, *this);
            return;
        }
    }
}
