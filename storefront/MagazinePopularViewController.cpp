/*
 * Sizes the ranking table from the screen's height, then creates it and adds it to the view before
 * setting up the bar.
 */
#include "storefront/MagazinePopularViewController.h"

#include "app/AppDelegate.h"
#include "platform/core/Device.h"
#include "platform/ui/Window.h"
#include "storefront/MagazinePopularView.h"

namespace {

double statusBarHeight()
{
    // Without an app or a window the bar counts as shown, which makes the table shorter rather
    // than too tall.
    auto app = AppDelegate::shared();
    auto* window = app ? app->window().get() : nullptr;
    return window && window->isStatusBarHidden() ? 0 : platform::Window::kStatusBarHeight;
}

}  // namespace

platform::Rect MagazinePopularViewController::tableFrame()
{
    return {0, 0, 320, platform::Screen::main().height() - statusBarHeight() - kBarHeight};
}

void MagazinePopularViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    popularView_ = platform::View::create<MagazinePopularView>(tableFrame());
    view()->addSubview(popularView_);
    setDetailViewNavigationBar(Title);
}
