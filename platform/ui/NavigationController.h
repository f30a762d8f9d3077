#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class NavigationBar;

// A stack of screens under one navigation bar. Its view fills the window:
// the bar lies under the 20-point status bar and the top screen's view
// below the bar. Pushing slides the new screen in from the right, popping
// slides it back out (0.35 s on the run loop's clock), with the appearance
// calls in the platform's order: the leaving screen's will disappear, the
// coming one's will appear, then did disappear and did appear. A push or pop
// during a slide first finishes the slide. Views added to the controller's
// view (overlays) lie over the bar and every screen.
class NavigationController : public ViewController {
public:
    static constexpr TimeInterval kTransitionDuration = 0.35;
    static constexpr TimeInterval kBarAnimationDuration = 0.2;

    NavigationController();
    ~NavigationController() override;
    static std::shared_ptr<NavigationController> withRootViewController(std::shared_ptr<ViewController> root);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    std::shared_ptr<ViewController> topViewController() const;
    std::shared_ptr<ViewController> visibleViewController() const { return topViewController(); }

    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // The popped screen (none at the root); it lives until its slide ends.
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller, bool animated);
    bool isInTransition() const { return transition_ != nullptr; }

    // The bar; made when first asked for (or when the view loads) with the
    // bar factory, unless one was given.
    NavigationBar* navigationBar();
    void setNavigationBar(std::shared_ptr<NavigationBar> bar);
    // How the bar is made: a screen that draws its own bar supplies it.
    void setNavigationBarFactory(std::function<std::shared_ptr<NavigationBar>()> factory);
    template <class T>
    void setNavigationBarClass()
    {
        setNavigationBarFactory([] { return View::create<T>(); });
    }
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated);

    // Where the top screen's view goes, in the controller's view.
    Rect contentFrame();

    void loadView() override;
    bool wantsFullScreenLayout() const override { return true; }
    void connectInterface(InterfaceConnections& connections) override;

    // The view's side: lays the bar and the top screen out.
    void layoutContent();

protected:
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() override;

private:
    struct Transition;

    bool onScreen() const;
    void adopt(const std::shared_ptr<ViewController>& controller);
    void release(const std::shared_ptr<ViewController>& controller);
    void updateBar(bool animated);
    double topInset();
    void startTransition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to, bool forward,
        bool animated, std::vector<std::shared_ptr<ViewController>> released);
    void finishTransition();

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    std::function<std::shared_ptr<NavigationBar>()> barFactory_;
    std::shared_ptr<View> container_;
    bool barHidden_ = false;
    std::unique_ptr<Transition> transition_;
    uint64_t transitionSerial_ = 0;
};

}  // namespace platform
