/*
 * Keeps a stack of screens and shows the last one under a bar, inside a container view. A change
 * to the stack first finishes any running slide, then edits stack_, copies it to mutableChildren()
 * and refreshes the bar. On screen, a new top goes through startTransition and finishTransition,
 * which also make the appearance calls; off screen, layoutContent just swaps the views. At most
 * one Transition exists at a time, and while it does, layoutContent leaves the screens' frames
 * alone.
 */
#include "platform/ui/NavigationController.h"

#include "platform/core/Device.h"
#include "platform/ui/Animation.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace platform {

namespace {

// The controller's own view: it lays out the bar and the top screen.
class NavigationView final : public View {
public:
    void setController(NavigationController* controller) { controller_ = controller; }
    void layoutSubviews() override
    {
        if (controller_)
            controller_->layoutContent();
    }

private:
    // Not owned: the controller holds this view, so a shared pointer back would keep both alive
    // for good.
    NavigationController* controller_ = nullptr;
};

}  // namespace

// The running slide. Its shared pointers keep both screens alive while their views move, even if
// the caller drops the popped one. `from` may be null, `to` may not.
struct NavigationController::Transition {
    // Ties a completion callback to its own slide: if slide 4 is cut short by a push that starts
    // slide 5, the late callback of 4 finds serial 5 and does nothing.
    uint64_t serial = 0;
    std::shared_ptr<ViewController> from;
    std::shared_ptr<ViewController> to;
    // Screens that leave the stack with this slide; they are let go at its end.
    std::vector<std::shared_ptr<ViewController>> released;
};

NavigationController::NavigationController()
    : barFactory_([] { return View::create<NavigationBar>(); })
{
}

NavigationController::~NavigationController()
{
    // Someone else may still hold the view after the controller is gone. Clearing its raw pointer
    // keeps a later layoutSubviews from reaching a destroyed object.
    if (isViewLoaded())
        if (auto* own = dynamic_cast<NavigationView*>(view().get()))
            own->setController(nullptr);
}

std::shared_ptr<NavigationController> NavigationController::withRootViewController(
    std::shared_ptr<ViewController> root)
{
    // The root is set after creation because setViewControllers calls shared_from_this, which
    // needs a shared owner and so cannot work in the constructor. A null root leaves the stack
    // empty.
    auto nav = ViewController::create<NavigationController>();
    if (root)
        nav->setViewControllers({std::move(root)});
    return nav;
}

std::shared_ptr<ViewController> NavigationController::topViewController() const
{
    return stack_.empty() ? nullptr : stack_.back();
}

// Appearing counts too, so a push made while the controller itself is still coming on screen gets
// its appearance calls.
bool NavigationController::onScreen() const { return isVisible() || isAppearing(); }

void NavigationController::adopt(const std::shared_ptr<ViewController>& controller)
{
    controller->setParentViewController(sharedAs<ViewController>());
}

// Clears the parent link only if the screen is out of the stack and still names this controller as
// parent; one that came back or was adopted elsewhere keeps its link.
void NavigationController::release(const std::shared_ptr<ViewController>& controller)
{
    if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end())
        return;
    if (controller->parentViewController().get() == this)
        controller->setParentViewController(nullptr);
}

// --- The bar ----------------------------------------------------------------------

NavigationBar* NavigationController::navigationBar()
{
    if (!bar_)
        setNavigationBar(barFactory_());
    return bar_.get();
}

void NavigationController::setNavigationBar(std::shared_ptr<NavigationBar> bar)
{
    if (bar_ == bar)
        return;
    if (bar_)
        bar_->removeFromSuperview();
    bar_ = std::move(bar);
    if (!bar_)
        return;
    // The bar stores this callback and the controller owns the bar, so a shared pointer here would
    // form a cycle.
    std::weak_ptr<NavigationController> weak = sharedAs<NavigationController>();
    bar_->onBack = [weak] {
        if (auto self = weak.lock())
            self->popViewControllerAnimated(true);
    };
    // Before the view loads the bar is only stored; loadView puts it in place.
    if (isViewLoaded()) {
        view()->insertSubviewAbove(bar_, container_.get());
        layoutContent();
    }
    updateBar(false);
}

// The factory has to return a bar, since loadView and setNavigationBarHidden use bar_ straight
// after asking for it. It is called only while there is no bar, so changing it leaves an existing
// bar as it is.
void NavigationController::setNavigationBarFactory(std::function<std::shared_ptr<NavigationBar>()> factory)
{
    if (factory)
        barFactory_ = std::move(factory);
}

void NavigationController::updateBar(bool animated)
{
    if (!bar_)
        return;
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (auto& controller : stack_)
        items.push_back(controller->navigationItemPointer());
    bar_->setItems(std::move(items), animated);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    if (hidden == barHidden_)
        return;
    barHidden_ = hidden;
    if (!isViewLoaded())
        return;
    navigationBar();
    if (!animated) {
        bar_->setHidden(hidden);
        layoutContent();
        return;
    }
    // Unhidden for both directions, so the bar can be seen while layoutContent moves it between
    // its shown and hidden places.
    bar_->setHidden(false);
    std::weak_ptr<NavigationController> weak = sharedAs<NavigationController>();
    // The completion reads barHidden_ as it is by then, not as it was at the start: a bar shown
    // again during its hiding stays visible when the older animation ends.
    View::animate(kBarAnimationDuration, [this] { layoutContent(); }, [weak](bool) {
        if (auto self = weak.lock())
            if (self->bar_)
                self->bar_->setHidden(self->barHidden_);
    });
}

// --- Layout -----------------------------------------------------------------------

double NavigationController::topInset()
{
    // The part of the status bar that overlaps the view: with a 20-point status bar, a view
    // starting at y 12 in the window gets 8, and one at y 64 gets 0. Without a window the full
    // height is reserved.
    const auto& v = view();
    Window* window = v->window();
    if (window && window->isStatusBarHidden())
        return 0;
    double y = window ? v->convertPointToView({0, 0}, nullptr).y : 0;
    return std::max(0.0, Window::kStatusBarHeight - y);
}

Rect NavigationController::contentFrame()
{
    Rect b = view()->bounds();
    double top = topInset() + (barHidden_ ? 0 : NavigationBar::kHeight);
    // The height stops at 0 when the view is shorter than what lies above the content.
    return {0, top, b.width(), std::max(0.0, b.height() - top)};
}

void NavigationController::layoutContent()
{
    if (!isViewLoaded())
        return;
    Rect b = view()->bounds();
    double top = topInset();
    // A hidden bar sits one bar height higher, which gives the hiding animation its end point.
    if (bar_)
        bar_->setFrame({0, barHidden_ ? top - NavigationBar::kHeight : top, b.width(), NavigationBar::kHeight});
    // During a slide the screens' frames belong to the transition; placing the top screen here
    // would make it jump to its end. finishTransition works out the frame afresh, so a size change
    // meanwhile is still taken up.
    if (transition_)
        return;
    if (auto top = topViewController()) {
        const auto& v = top->view();
        // Off-screen pushes and pops rely on this to bring the new top's view in.
        if (v->superview() != container_.get())
            container_->addSubview(v);
        v->setFrame(contentFrame());
    }
}

void NavigationController::loadView()
{
    Screen& screen = Screen::main();
    auto own = View::create<NavigationView>({0, 0, screen.width(), screen.height()});
    own->setController(this);
    own->setBackgroundColor(Color::whiteColor());
    container_ = View::create<View>(own->bounds());
    container_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    own->addSubview(container_);
    // Set before the bar is made, because setNavigationBar and contentFrame both work through
    // view(). A bar made now is inserted by setNavigationBar; one given earlier has no place yet
    // and is inserted below.
    setView(own);
    navigationBar();
    if (bar_->superview() != own.get())
        own->insertSubviewAbove(bar_, container_.get());
    if (auto top = topViewController()) {
        const auto& v = top->view();
        v->setFrame(contentFrame());
        container_->addSubview(v);
    }
    updateBar(false);
    layoutContent();
}

void NavigationController::connectInterface(InterfaceConnections& c)
{
    ViewController::connectInterface(c);
    c.outlet<NavigationBar>("navigationBar", [this](const std::shared_ptr<NavigationBar>& bar) { setNavigationBar(bar); });
    // The bar of any bar class, as an object of the file.
    c.objectProperty<NavigationBar>("navigationBar", [this](const std::shared_ptr<NavigationBar>& bar) { setNavigationBar(bar); });
    c.objectListProperty<ViewController>("viewControllers",
        [this](const std::vector<std::shared_ptr<ViewController>>& stack) { setViewControllers(stack); });
    c.property<bool>("navigationBarHidden", [this](bool v) { setNavigationBarHidden(v, false); });
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren()
{
    if (auto top = topViewController())
        return {top};
    return {};
}

// --- The stack --------------------------------------------------------------------

void NavigationController::startTransition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to,
    bool forward, bool animated, std::vector<std::shared_ptr<ViewController>> released)
{
    // Appearance calls run the screens' own code, which might drop the last outside reference to
    // this controller.
    auto self = shared_from_this();
    Rect frame = contentFrame();
    std::shared_ptr<View> toView = to->view();
    std::shared_ptr<View> fromView = from && from->isViewLoaded() ? from->view() : nullptr;
    toView->setFrame(frame);
    if (from)
        from->beginAppearanceTransition(false, animated);
    to->beginAppearanceTransition(true, animated);
    // A screen returning on a pop goes beneath the leaving one. That needs the leaving view in the
    // container; otherwise the new view is simply added on top.
    if (forward || !fromView || fromView->superview() != container_.get())
        container_->addSubview(toView);
    else
        container_->insertSubviewBelow(toView, fromView.get());
    transition_ = std::make_unique<Transition>();
    transition_->serial = ++transitionSerial_;
    transition_->from = from;
    transition_->to = to;
    transition_->released = std::move(released);
    if (!animated) {
        finishTransition();
        return;
    }
    view()->setUserInteractionEnabled(false);
    double w = frame.width();
    // At a width of 320, a push brings the new view from x 320 to 0 while the old one goes to
    // -320; a pop runs the other way.
    toView->setFrame(frame.offsetBy(forward ? w : -w, 0));
    uint64_t serial = transition_->serial;
    std::weak_ptr<NavigationController> weak = sharedAs<NavigationController>();
    View::animate(kTransitionDuration, 0, AnimationOptionCurveEaseInOut, [&] {
        toView->setFrame(frame);
        if (fromView)
            fromView->setFrame(frame.offsetBy(forward ? -w : w, 0));
    }, [weak, serial](bool) {
        auto nav = weak.lock();
        if (nav && nav->transition_ && nav->transition_->serial == serial)
            nav->finishTransition();
    });
}

void NavigationController::finishTransition()
{
    if (!transition_)
        return;
    auto self = shared_from_this();
    // Taken out before any appearance call, so that code run from those calls sees no slide in
    // progress and can push or pop again.
    std::unique_ptr<Transition> t = std::move(transition_);
    view()->setUserInteractionEnabled(true);
    Rect frame = contentFrame();
    if (t->to->isViewLoaded()) {
        // An early finish leaves animations running; they are removed before the final frame is
        // set.
        Animator::shared().removeAnimations(*t->to->view());
        t->to->view()->setFrame(frame);
    }
    if (t->from && t->from->isViewLoaded() && t->from != t->to) {
        const auto& v = t->from->view();
        Animator::shared().removeAnimations(*v);
        v->removeFromSuperview();
        // The slide left this view a full width aside; it is put back for its next showing.
        v->setFrame(frame);
    }
    if (t->from && t->from != t->to)
        t->from->endAppearanceTransition();
    t->to->endAppearanceTransition();
    // Parents are cleared last, so leaving screens still have theirs during the end-of-appearance
    // call.
    for (auto& gone : t->released)
        release(gone);
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    // A screen can be in the stack only once, so pushing one already there does nothing.
    if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end())
        return;
    auto self = shared_from_this();
    finishTransition();
    auto from = topViewController();
    stack_.push_back(controller);
    mutableChildren() = stack_;
    adopt(controller);
    if (!isViewLoaded()) {
        updateBar(false);
        return;
    }
    // Loaded ahead of updateBar, so that what the screen sets on its navigation item while loading
    // is there when the bar gets the items.
    controller->view();
    bool visible = onScreen();
    updateBar(animated && visible && from);
    if (!visible) {
        if (from && from->isViewLoaded())
            from->view()->removeFromSuperview();
        layoutContent();
        return;
    }
    // The first screen has nothing to slide against and appears without animation.
    startTransition(from, controller, true, animated && from, {});
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated)
{
    // The root is never popped.
    if (stack_.size() < 2)
        return nullptr;
    auto self = shared_from_this();
    finishTransition();
    auto popped = stack_.back();
    stack_.pop_back();
    mutableChildren() = stack_;
    auto to = topViewController();
    if (!isViewLoaded()) {
        updateBar(false);
        release(popped);
        return popped;
    }
    to->view();
    bool visible = onScreen();
    updateBar(animated && visible);
    if (!visible) {
        if (popped->isViewLoaded())
            popped->view()->removeFromSuperview();
        layoutContent();
        release(popped);
        return popped;
    }
    startTransition(popped, to, false, animated, {popped});
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const ViewController* controller, bool animated)
{
    auto it = std::find_if(stack_.begin(), stack_.end(), [&](const auto& c) { return c.get() == controller; });
    // An unknown screen, or the one already on top, leaves nothing to pop.
    if (it == stack_.end() || it + 1 == stack_.end())
        return {};
    auto self = shared_from_this();
    finishTransition();
    // With A, B, C, D and B as the target, C and D are popped and the slide runs from D straight
    // to B; C gets no appearance calls here.
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
    stack_.erase(it + 1, stack_.end());
    mutableChildren() = stack_;
    auto from = popped.back();
    auto to = topViewController();
    if (!isViewLoaded()) {
        updateBar(false);
        for (auto& gone : popped)
            release(gone);
        return popped;
    }
    to->view();
    bool visible = onScreen();
    updateBar(animated && visible);
    if (!visible) {
        if (from->isViewLoaded())
            from->view()->removeFromSuperview();
        layoutContent();
        for (auto& gone : popped)
            release(gone);
        return popped;
    }
    startTransition(from, to, false, animated, popped);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    if (stack_.empty())
        return {};
    return popToViewController(stack_.front().get(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated)
{
    auto self = shared_from_this();
    finishTransition();
    std::vector<std::shared_ptr<ViewController>> next;
    // Nulls and repeats are dropped, the first occurrence staying: A, null, B, A becomes A, B.
    for (auto& c : controllers)
        if (c && std::find(next.begin(), next.end(), c) == next.end())
            next.push_back(c);
    auto oldTop = topViewController();
    std::vector<std::shared_ptr<ViewController>> released;
    for (auto& c : stack_)
        if (std::find(next.begin(), next.end(), c) == next.end())
            released.push_back(c);
    // Compares with the old stack, so it must run before stack_ is replaced. A, B to A, C slides
    // like a push, as B goes and C is new; A, B to A slides like a pop.
    bool forward = oldTop && std::find(next.begin(), next.end(), oldTop) == next.end() &&
        std::find(stack_.begin(), stack_.end(), next.empty() ? nullptr : next.back()) == stack_.end();
    stack_ = std::move(next);
    mutableChildren() = stack_;
    for (auto& c : stack_)
        adopt(c);
    auto newTop = topViewController();
    // No slide when the top stays the same or none is left; screens removed from below the top are
    // just released.
    if (!isViewLoaded() || newTop == oldTop || !newTop) {
        updateBar(false);
        // With an empty stack layoutContent has no top to place, so the old view is taken out
        // here.
        if (isViewLoaded() && !newTop && oldTop && oldTop->isViewLoaded())
            oldTop->view()->removeFromSuperview();
        for (auto& gone : released)
            release(gone);
        if (isViewLoaded())
            layoutContent();
        return;
    }
    newTop->view();
    bool visible = onScreen();
    updateBar(animated && visible);
    if (!visible) {
        if (oldTop && oldTop->isViewLoaded())
            oldTop->view()->removeFromSuperview();
        layoutContent();
        for (auto& gone : released)
            release(gone);
        return;
    }
    startTransition(oldTop, newTop, forward, animated && oldTop, released);
}

}  // namespace platform
