#include "app/AppDelegate.h"

#include "platform/core/AnalyticsClient.h"
#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/media/MediaInterfaceClasses.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceClasses.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/web/WebInterfaceClasses.h"
#include "store/DownloadService.h"
#include "store/MagezineDao.h"

#include <cstdio>

namespace {

constexpr const char* kMainScreen = "MainViewController";
constexpr const char* kTallLaunchPicture = "Default-568h@2x";
constexpr const char* kLaunchPicture = "Default";
// The current mode of the 4-inch screen, in pixels.
constexpr double kTallModeWidth = 640;
constexpr double kTallModeHeight = 1136;

}  // namespace

AppDelegate::AppDelegate()
{
    // Interface files may name the media and web views; the screens register
    // their own classes (registerAppInterfaceClasses) before the launch.
    platform::registerMediaInterfaceClasses();
    platform::registerWebInterfaceClasses();
}

AppDelegate::~AppDelegate() = default;

std::shared_ptr<AppDelegate> AppDelegate::shared()
{
    return std::dynamic_pointer_cast<AppDelegate>(platform::Application::shared().delegate());
}

void AppDelegate::setMainViewNavigation(std::shared_ptr<platform::NavigationController> navigation)
{
    mainViewNavigation_ = std::move(navigation);
}

void AppDelegate::setWindow(std::shared_ptr<platform::Window> window) { window_ = std::move(window); }

void AppDelegate::setMDownloadService(std::shared_ptr<DownloadService> service)
{
    mDownloadService_ = std::move(service);
}

void AppDelegate::stepDone(StartupStep step)
{
    if (startupObserver_)
        startupObserver_(step);
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(platform::Application& application, const platform::UserInfo&)
{
    using namespace platform;
    auto self = std::static_pointer_cast<AppDelegate>(shared_from_this());

    application.setStatusBarOrientation(Device::Orientation::Portrait);
    stepDone(StartupStep::StatusBar);

    resetUnfinishedDownloads();
    stepDone(StartupStep::ShelfReset);

    startAnalytics();
    stepDone(StartupStep::Analytics);

    Screen& screen = Screen::main();
    setWindow(View::create<Window>({0, 0, screen.width(), screen.height()}));
    window_->setBackgroundColor(Color::whiteColor());
    stepDone(StartupStep::Window);

    loadNavigationController();
    stepDone(StartupStep::NavigationController);

    // The navigation controller holds the main screen; the delegate keeps no reference of its own.
    mainViewNavigation_->setViewControllers({makeMainScreen()});
    stepDone(StartupStep::MainScreen);

    mainViewNavigation_->setHidesBottomBarWhenPushed(true);
    stepDone(StartupStep::HidesBottomBar);

    window_->setRootViewController(mainViewNavigation_);
    stepDone(StartupStep::RootViewController);

    setMDownloadService(std::make_shared<DownloadService>());
    stepDone(StartupStep::DownloadService);

    window_->makeKeyAndVisible();
    stepDone(StartupStep::WindowShown);

    coverWithLaunchPicture();
    stepDone(StartupStep::LaunchPicture);

    RunLoop::main().performAfter(LaunchPictureDelay, self, [this] { ToUpSide(); });
    stepDone(StartupStep::SlideUpScheduled);
    return true;
}

void AppDelegate::resetUnfinishedDownloads()
{
    // A download cut off by the end of the last run shows as paused; the
    // user resumes it from its button. One store per row, as each update
    // stands on its own.
    std::vector<MagezineDao::Model> unfinished;
    {
        MagezineDao dao;
        unfinished = dao.getAllDownloadStatusNotDone();
    }
    for (size_t i = 0; i < unfinished.size(); ++i) {
        MagezineDao dao;
        dao.updateTheStateWithSid(unfinished[i]->sid, MagezineSaveModel::Paused);
    }
}

void AppDelegate::startAnalytics()
{
    using namespace platform;
    auto& analytics = AnalyticsClient::shared();
    analytics.setAppVersion(Bundle::main().infoValue("CFBundleShortVersionString").value_or(""));
    analytics.startWithAppkey(Settings::shared().get("analytics_app_key"), 0, std::nullopt);
    analytics.updateOnlineConfig();
}

void AppDelegate::loadNavigationController()
{
    using namespace platform;
    setMainViewNavigation(InterfaceFile::loadFirst<NavigationController>("NavigationController", this,
        "interface file \"NavigationController\": its first object is not a navigation controller"));
    if (mainViewNavigation_)
        return;
    // A damaged bundle still gives a usable app rather than a crash.
    setMainViewNavigation(ViewController::create<NavigationController>());
}

std::shared_ptr<platform::ViewController> AppDelegate::makeMainScreen()
{
    using namespace platform;
    // Made by its registered name, so that the delegate does not depend on
    // the screens that depend on it.
    auto screen = std::dynamic_pointer_cast<ViewController>(InterfaceClasses::make(kMainScreen));
    if (!screen) {
        std::fprintf(stderr, "the main screen \"%s\" is not registered\n", kMainScreen);
        screen = std::make_shared<ViewController>();
    }
    screen->initWithNibName(kMainScreen);
    return screen;
}

std::string AppDelegate::launchPictureName()
{
    platform::Screen& screen = platform::Screen::main();
    bool tall = screen.pixelWidth() == kTallModeWidth && screen.pixelHeight() == kTallModeHeight;
    return tall ? kTallLaunchPicture : kLaunchPicture;
}

void AppDelegate::coverWithLaunchPicture()
{
    using namespace platform;
    Rect frame = window_->frame();
    defaultView_ = View::create<ImageView>(frame);
    // A missing picture leaves the view empty: a transparent view slides away.
    if (auto path = Bundle::main().pathForResource(launchPictureName(), "png"))
        defaultView_->setImage(Image::fromFile(*path));
    picView_ = View::create<View>(frame);
    picView_->addSubview(defaultView_);
    window_->addSubview(picView_);
}

void AppDelegate::ToUpSide()
{
    auto self = std::static_pointer_cast<AppDelegate>(shared_from_this());
    platform::RunLoop::main().performAfter(LaunchPictureDelay, self, [this] { moveToUpSide(); });
}

void AppDelegate::moveToUpSide()
{
    if (!picView_ || !window_)
        return;
    platform::Rect frame = picView_->frame();
    frame.origin.y = -window_->frame().height();
    auto picView = picView_;
    platform::View::animate(SlideUpDuration, [picView, frame] { picView->setFrame(frame); });
}
