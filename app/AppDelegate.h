#pragma once

#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <string>

class DownloadService;

namespace platform {
class ImageView;
class NavigationController;
class View;
class ViewController;
class Window;
}  // namespace platform

// The application delegate. At launch it builds everything the process
// lives with - the window, the one navigation controller with the main
// screen as its root, the one download service - and covers the window with
// the launch picture, which slides up and away about four seconds later.
// Screens find the navigation controller and the download service here
// (AppDelegate::shared()). Background, foreground and termination change
// nothing: unfinished downloads are paused at the next start.
class AppDelegate : public platform::Responder, public platform::ApplicationDelegate {
public:
    // ToUpSide runs this long after launch, and moveToUpSide as long after it.
    static constexpr platform::TimeInterval LaunchPictureDelay = 2.0;
    static constexpr platform::TimeInterval SlideUpDuration = 0.7;

    // The steps of the launch, in their order.
    enum class StartupStep {
        StatusBar = 1,
        ShelfReset,
        Analytics,
        Window,
        NavigationController,
        MainScreen,
        HidesBottomBar,
        RootViewController,
        DownloadService,
        WindowShown,
        LaunchPicture,
        SlideUpScheduled,
    };

    AppDelegate();
    ~AppDelegate() override;

    // The delegate of the shared application, when it is an AppDelegate.
    static std::shared_ptr<AppDelegate> shared();
    // The shared delegate's navigation controller; null when no app runs.
    static std::shared_ptr<platform::NavigationController> mainNavigation();

    bool applicationDidFinishLaunchingWithOptions(
        platform::Application& application, const platform::UserInfo& launchOptions) override;
    void applicationWillResignActive(platform::Application&) override {}
    void applicationDidEnterBackground(platform::Application&) override {}
    void applicationWillEnterForeground(platform::Application&) override {}
    void applicationDidBecomeActive(platform::Application&) override {}
    void applicationWillTerminate(platform::Application&) override {}

    // Schedules moveToUpSide after LaunchPictureDelay.
    void ToUpSide();
    // Slides the launch picture up off the screen.
    void moveToUpSide();

    // The launch picture's bundle name for the main screen's current mode.
    static std::string launchPictureName();

    const std::shared_ptr<platform::ImageView>& defaultView() const { return defaultView_; }
    const std::shared_ptr<platform::View>& picView() const { return picView_; }
    const std::shared_ptr<platform::NavigationController>& mainViewNavigation() const { return mainViewNavigation_; }
    void setMainViewNavigation(std::shared_ptr<platform::NavigationController> navigation);
    const std::shared_ptr<platform::Window>& window() const { return window_; }
    void setWindow(std::shared_ptr<platform::Window> window);
    const std::shared_ptr<DownloadService>& mDownloadService() const { return mDownloadService_; }
    void setMDownloadService(std::shared_ptr<DownloadService> service);

    // Told after each step of the launch (tests look at the state in between).
    void setStartupObserver(std::function<void(StartupStep)> observer) { startupObserver_ = std::move(observer); }

private:
    void stepDone(StartupStep step);
    static void resetUnfinishedDownloads();
    static void startAnalytics();
    void loadNavigationController();
    static std::shared_ptr<platform::ViewController> makeMainScreen();
    void coverWithLaunchPicture();

    std::shared_ptr<platform::ImageView> defaultView_;
    std::shared_ptr<platform::View> picView_;
    std::shared_ptr<platform::NavigationController> mainViewNavigation_;
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<DownloadService> mDownloadService_;
    std::function<void(StartupStep)> startupObserver_;
};
