/*
 * Runs the whole app inside the benchmark process, against a temporary home and, unless a URL is
 * given, a catalogue server of its own. The constructor puts the home, settings, cache path and
 * clock in place before a launch method creates the delegate. The window, the main screen and the
 * input exist only from then on, so tap and settle need a launch first. Timers and animations move
 * by virtual time, while answers over HTTP are awaited in real time; launch and settle switch
 * between the two.
 */
#include "bench/BenchApp.h"

#include "app/AppDelegate.h"
#include "app/AppInterfaceClasses.h"
#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SyntheticInput.h"
#include "platform/ui/Window.h"
#include "service/InterfaceCache.h"
#include "service/MySingleton.h"
#include "storefront/MainViewController.h"
#include "tests/support/AppDriving.h"
#include "tools/catalogue-server/CatalogueServer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace bench {

namespace {

// The launch picture waits 2 s + 2 s and slides for 0.7 s.
constexpr double kLaunchPictureGone = 4.8;

// The kernel gives these fields in kB, so a line "VmRSS: 5120 kB" becomes 5120 * 1024 = 5242880
// bytes. A field that isn't found gives 0.
long statusField(const char* name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // With the colon in the prefix, a name can't match a longer field that merely begins with it.
    const std::string prefix = std::string(name) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::atol(line.c_str() + prefix.size()) * 1024;
    return 0;
}

}  // namespace

long residentBytes() { return statusField("VmRSS"); }
long peakResidentBytes() { return statusField("VmHWM"); }

BenchApp::BenchApp(std::string catalogueUrl)
{
    // mkdtemp replaces the X's inside base itself, so base names the new folder afterwards.
    std::string base = std::filesystem::temp_directory_path().string() + "/pelora-bench-XXXXXX";
    home_ = ::mkdtemp(base.data()) ? base : std::string("/tmp/pelora-bench");
    platform::Sandbox::setHome(home_);
    if (catalogueUrl.empty()) {
        server_ = std::make_unique<catalogue::CatalogueServer>();
        if (!server_->start()) {
            std::fprintf(stderr, "the sample catalogue server did not start: %s\n", server_->error().c_str());
            std::exit(1);
        }
        catalogueUrl = server_->baseUrl();
    }
    url_ = catalogueUrl;
    auto& settings = platform::Settings::shared();
    settings.set("window_backend", "headless");
    settings.set("reachability", "online");
    settings.set("screen", "320x480");
    settings.set("screen_scale", "2");
    settings.set("sound_output", "off");
    settings.set("catalogue_base_url", url_);
    MySingleton::sharedSingleton().reset();
    InterfaceCache::sharedCache()->setStoragePath(
        platform::files::join(platform::Sandbox::cachesDirectory(), InterfaceCache::folderName));
    clock_ = std::make_shared<platform::ManualClock>();
    platform::setCurrentClock(clock_);
    registerAppInterfaceClasses();
}

BenchApp::~BenchApp()
{
    // The input was built on the delegate's window, so it goes before the delegate. The global
    // queue is drained before discardAll, so that main-loop work posted by its last tasks is
    // dropped too.
    input_.reset();
    platform::Application::shared().setDelegate(nullptr);
    delegate_.reset();
    platform::waitForGlobalQueue();
    platform::RunLoop::main().discardAll();
    server_.reset();
    platform::setCurrentClock(nullptr);
    platform::files::removeRecursively(home_);
}

void BenchApp::launchWithoutWaiting()
{
    delegate_ = std::make_shared<AppDelegate>();
    platform::Application::shared().setDelegate(delegate_);
    delegate_->applicationDidFinishLaunchingWithOptions(platform::Application::shared(), {});
    input_ = std::make_unique<platform::SyntheticInput>(*delegate_->window());
}

void BenchApp::launch()
{
    launchWithoutWaiting();
    platform::RunLoop::main().runFor(0.3);
    // The two waits and the slide make 4.7 s; the constant leaves 0.1 s over.
    advance(kLaunchPictureGone);
    settle();
}

platform::Window& BenchApp::window() const { return *delegate_->window(); }

MainViewController& BenchApp::mainScreen() const
{
    // The first controller on the stack must be a MainViewController; for another type the
    // reference cast throws std::bad_cast.
    return dynamic_cast<MainViewController&>(*delegate_->mainViewNavigation()->viewControllers().front());
}

void BenchApp::tap(platform::Point p)
{
    input_->tap(p);
    advance(0.5);
}

void BenchApp::advance(double seconds) { platform::RunLoop::main().advance(seconds); }

bool BenchApp::runUntil(const std::function<bool()>& done, double seconds)
{
    return platform::RunLoop::main().runUntil(done, seconds);
}

void BenchApp::settle()
{
    platform::RunLoop::main().runFor(0.3);
    window().layoutTree();
    // Gives up after 10 s and carries on even if pictures are still loading, as the result isn't
    // passed on.
    runUntil([&] { return !appdriving::picturesLoading(window()); }, 10);
    advance(0.05);
}

}  // namespace bench
