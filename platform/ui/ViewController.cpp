/*
 * Builds a screen's view on first request, passes appearance changes down a tree of controllers
 * and links them into the responder chain. view() runs loadView(), falls back to a plain view if
 * that made none, then runs viewDidLoad(). A container or the window brackets a change with
 * beginAppearanceTransition() and endAppearanceTransition(), and the state kept in between decides
 * which hooks run. Parents own their children, while children hold their parent weakly.
 * Constructing the first controller also gives the window its way of showing a root controller's
 * view.
 */
#include "platform/ui/ViewController.h"

#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

// The window shows its root controller's view: the whole window for one
// that lays itself out under the status bar, else the application frame.
void installRootView(Window& window, ViewController* previous, ViewController* next)
{
    // Asks isViewLoaded() first, because view() would load a view just to take it down.
    if (previous && previous->isViewLoaded()) {
        auto keep = previous->shared_from_this();
        previous->beginAppearanceTransition(false, false);
        previous->view()->removeFromSuperview();
        previous->endAppearanceTransition();
    }
    if (!next)
        return;
    auto keep = next->shared_from_this();
    const auto& view = next->view();
    view->setFrame(next->wantsFullScreenLayout() ? window.bounds() : window.applicationFrame());
    view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    next->beginAppearanceTransition(true, false);
    // Inserted between begin and end, so viewWillAppear runs before the view joins the window and
    // viewDidAppear after. Index 0 puts it beneath the window's other subviews.
    window.insertSubview(view, 0);
    next->endAppearanceTransition();
}

}  // namespace

ViewController::ViewController()
{
    // The static initializer runs once per process. A root controller must be constructed before a
    // window can be given it, so the hook is in place by then.
    static const bool installed = [] {
        Window::setRootViewInstaller(installRootView);
        return true;
    }();
    (void)installed;
}

ViewController::~ViewController()
{
    // The view may be held elsewhere and outlive its controller, so its plain back pointer is
    // cleared. A view since taken by another controller is left alone.
    if (view_ && view_->viewController() == this)
        view_->setViewController(nullptr);
    for (auto& child : children_)
        child->parent_.reset();
}

void ViewController::initWithNibName(const std::string& nibName) { nibName_ = nibName; }

// While loadView() runs, loadingView_ makes a nested call return what view_ holds so far, possibly
// null, instead of loading again. The flag is cleared before viewDidLoad(), when view_ is set.
const std::shared_ptr<View>& ViewController::view()
{
    PELORA_ASSERT_MAIN_THREAD();
    if (!view_ && !loadingView_) {
        // Needs a shared_ptr owner already, so the first load cannot happen in a constructor.
        auto keep = shared_from_this();
        loadingView_ = true;
        loadView();
        if (!view_) {
            Screen& screen = Screen::main();
            setView(View::create<View>({0, Window::kStatusBarHeight, screen.width(),
                screen.height() - Window::kStatusBarHeight}));
        }
        loadingView_ = false;
        viewDidLoad();
    }
    return view_;
}

// Unlinks the old view before linking the new one, so setting the same view again leaves it
// linked. Null empties view_, and the next view() call loads afresh.
void ViewController::setView(std::shared_ptr<View> view)
{
    if (view_ && view_->viewController() == this)
        view_->setViewController(nullptr);
    view_ = std::move(view);
    if (view_)
        view_->setViewController(this);
}

void ViewController::loadView()
{
    if (nibName_.empty())
        return;
    auto loaded = InterfaceFile::load(nibName_, this);
    if (!loaded) {
        loadError_ = loaded.error();
        std::fprintf(stderr, "PeloraReader: %s\n", loaded.error().c_str());
        return;
    }
    // The "view" outlet may have called setView() during the load, and it wins over the first
    // top-level view.
    if (!view_)
        if (auto first = loaded.firstOf<View>())
            setView(first);
}

void ViewController::connectInterface(InterfaceConnections& c)
{
    Responder::connectInterface(c);
    c.outlet<View>("view", [this](const std::shared_ptr<View>& v) { setView(v); });
    // Going through setTitle() carries a title from the file to the navigation item and the
    // observers too.
    c.property<std::string>("title", [this](const std::string& v) { setTitle(v); });
    c.property<bool>("hidesBottomBarWhenPushed", [this](bool v) { setHidesBottomBarWhenPushed(v); });
    c.property<bool>("wantsFullScreenLayout", [this](bool v) { setWantsFullScreenLayout(v); });
}

void ViewController::setTitle(const std::string& title)
{
    title_ = title;
    navigationItem().setTitle(title);
    // Observers are told last, so one that reads title() or the navigation item finds the new
    // text.
    titleObservers_.notify(title_);
}

Subscription ViewController::observeTitle(std::function<void(const std::string&)> observer)
{
    return titleObservers_.add(std::move(observer));
}

NavigationItem& ViewController::navigationItem() { return *navigationItemPointer(); }

const std::shared_ptr<NavigationItem>& ViewController::navigationItemPointer()
{
    if (!navigationItem_) {
        navigationItem_ = std::make_shared<NavigationItem>();
        navigationItem_->setTitle(title_);
    }
    return navigationItem_;
}

std::shared_ptr<NavigationController> ViewController::navigationController() const
{
    // The search starts at the parent, so a navigation controller gets an outer one, not itself.
    for (auto p = parent_.lock(); p; p = p->parent_.lock())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p))
            return nav;
    return nullptr;
}

// Sets the back link only; the parent's children_ stays as it is.
void ViewController::setParentViewController(const std::shared_ptr<ViewController>& parent) { parent_ = parent; }

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child)
{
    if (!child || child.get() == this)
        return;
    // A child of another parent leaves it first, which runs its
    // didMoveToParentViewController(nullptr). Adding a child already in the list does nothing and
    // runs no hook.
    if (auto old = child->parentViewController(); old && old.get() != this)
        child->removeFromParentViewController();
    if (std::find(children_.begin(), children_.end(), child) != children_.end())
        return;
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = sharedAs<ViewController>();
}

void ViewController::removeFromParentViewController()
{
    auto parent = parent_.lock();
    if (!parent)
        return;
    // The parent's list may hold the last strong reference, so self must be taken before the erase
    // for the lines after it to be valid.
    auto self = sharedAs<ViewController>();
    auto& list = parent->children_;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

// Returns a separate list, so hooks may add or remove children while a caller loops over it.
// Children without a loaded view are skipped, not loaded.
std::vector<std::shared_ptr<ViewController>> ViewController::appearanceChildren()
{
    std::vector<std::shared_ptr<ViewController>> shown;
    if (!view_)
        return shown;
    for (auto& child : children_)
        if (child->isViewLoaded() && child->view_->isDescendantOf(view_.get()))
            shown.push_back(child);
    return shown;
}

// A repeated begin in the same direction is ignored, but the opposite direction may interrupt.
// From Disappeared, begin(true), begin(false), end gives viewWillAppear, viewWillDisappear,
// viewDidDisappear.
void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    auto keep = shared_from_this();
    if (appearing) {
        if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared)
            return;
        // Loads the view now, so viewDidLoad() comes before viewWillAppear().
        view();
        appearance_ = Appearance::Appearing;
        transitionAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared)
            return;
        appearance_ = Appearance::Disappearing;
        transitionAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // Collected after this controller's own hook, so children whose views it adds there are
    // included.
    for (auto& child : appearanceChildren())
        child->beginAppearanceTransition(appearing, animated);
}

// Does nothing unless a begin is pending. The did hook gets the animated value that begin stored.
void ViewController::endAppearanceTransition()
{
    auto keep = shared_from_this();
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(transitionAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(transitionAnimated_);
    } else {
        return;
    }
    for (auto& child : appearanceChildren())
        child->endAppearanceTransition();
}

// Climbs by the view's superview when there is one, else to the parent controller. The pointer
// returned is not an owning one.
Responder* ViewController::nextResponder() const
{
    if (view_ && view_->superview())
        return view_->superview();
    return parent_.lock().get();
}

// Reads view_ directly, so asking for the window does not load the view.
Window* ViewController::windowForInput() const { return view_ ? view_->window() : nullptr; }

}  // namespace platform
