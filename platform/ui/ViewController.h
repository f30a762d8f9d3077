#pragma once

#include "platform/core/Subscription.h"
#include "platform/ui/Observers.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class NavigationController;
class NavigationItem;
class View;

// The platform's numbering of the ways the screen can be held.
enum class InterfaceOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

// Manages one screen: its view (loaded on first use from the interface file
// named at creation, or a plain view when none is named), its title and
// navigation item, and the appearance calls a container or the window
// makes: will appear, did appear, will disappear, did disappear.
//
// Make controllers with ViewController::create<T>(interfaceFileName, args...):
// it calls the virtual initWithNibName() once the object is held by a
// shared_ptr, so set-up there may hand out weak references to itself.
class ViewController : public Responder {
public:
    template <class T = ViewController, class... Args>
    static std::shared_ptr<T> create(const std::string& nibName = {}, Args&&... args)
    {
        auto controller = std::make_shared<T>(std::forward<Args>(args)...);
        controller->initWithNibName(nibName);
        return controller;
    }

    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // Set-up at creation; subclasses call the base first.
    virtual void initWithNibName(const std::string& nibName);
    const std::string& nibName() const { return nibName_; }

    // --- The view ---------------------------------------------------------
    // Loads it when first asked for: loadView(), then viewDidLoad().
    const std::shared_ptr<View>& view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);
    // Why the interface file could not be loaded, when it could not (the view is then a plain one).
    const std::optional<std::string>& viewLoadError() const { return loadError_; }

    // Makes the view: from the interface file (its owner's "view" outlet, or
    // else its first top-level view), or a plain view of the application frame.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewDidUnload() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    // On screen (between did appear and will disappear), or on its way.
    bool isAppearing() const { return appearance_ == Appearance::Appearing; }
    bool isVisible() const { return appearance_ == Appearance::Appeared; }

    // --- Title and navigation ---------------------------------------------
    const std::string& title() const { return title_; }
    // Also the navigation item's title.
    virtual void setTitle(const std::string& title);
    [[nodiscard]] Subscription observeTitle(std::function<void(const std::string&)> observer);
    NavigationItem& navigationItem();
    const std::shared_ptr<NavigationItem>& navigationItemPointer();
    // The nearest navigation controller among the parents; none when not in one.
    std::shared_ptr<NavigationController> navigationController() const;

    // --- Containment ------------------------------------------------------
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    // Calls willMoveToParentViewController; the caller adds the child's view
    // and then calls the child's didMoveToParentViewController.
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* /*parent*/) {}
    virtual void didMoveToParentViewController(ViewController* /*parent*/) {}

    // Portrait only, unless a screen says otherwise.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation)
    {
        return orientation == InterfaceOrientation::Portrait;
    }

    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
    // The view takes the whole window, under the status bar too.
    virtual bool wantsFullScreenLayout() const { return wantsFullScreenLayout_; }
    void setWantsFullScreenLayout(bool on) { wantsFullScreenLayout_ = on; }

    // --- Appearance, as containers and the window drive it ----------------
    // Runs the will-appear (or will-disappear) hook and passes the change to
    // the children that show with this controller; end runs the did hooks.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    Responder* nextResponder() const override;
    Window* windowForInput() const override;
    void connectInterface(InterfaceConnections& connections) override;

    // For containers: who holds this controller.
    void setParentViewController(const std::shared_ptr<ViewController>& parent);

protected:
    // The children whose appearance follows this controller's: by default
    // those whose views lie in this controller's view.
    virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren();
    std::vector<std::shared_ptr<ViewController>>& mutableChildren() { return children_; }

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    std::string nibName_;
    std::shared_ptr<View> view_;
    std::optional<std::string> loadError_;
    bool loadingView_ = false;
    std::string title_;
    Observers<const std::string&> titleObservers_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    Appearance appearance_ = Appearance::Disappeared;
    bool transitionAnimated_ = false;
    bool hidesBottomBarWhenPushed_ = false;
    bool wantsFullScreenLayout_ = false;
};

}  // namespace platform
