/*
 * Builds and takes down the whole app around each screen test. SetUp() prepares settings, shared
 * state and the sample server, but the window and the fingers exist only after launch(), so
 * accessors and taps need that call first. Two kinds of time are in play: advance() moves the
 * virtual clock, while settle() and waitFor() run the loop in real time for server answers.
 * render() keeps the picture that pixel() reads.
 */
#include "tests/support/AppTestSupport.h"

#include "app/AppInterfaceClasses.h"
#include "platform/core/AnalyticsClient.h"
#include "platform/core/Files.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Application.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "service/MySingleton.h"
#include "storefront/PopoverController.h"
#include "tests/support/UiTestSupport.h"

#include <cmath>
#include <cstdlib>

namespace testsupport {

namespace {
// The launch picture waits 2 s + 2 s and slides for 0.7 s.
constexpr double kPastTheLaunchPicture = 4.8;
}  // namespace

void AppTest::SetUp()
{
    PlatformTest::SetUp();
    clock_ = useVirtualTime();
    auto& settings = platform::Settings::shared();
    // Defaults written before launch(), which leaves a test room to replace them in between.
    settings.set("window_backend", "headless");
    settings.set("reachability", "online");
    settings.set("screen", "320x480");
    settings.set("screen_scale", "2");
    settings.set("sound_output", "off");
    platform::Animator::shared().reset();
    platform::Image::clearNamedCache();
    platform::AnalyticsClient::shared().reset();
    // The server has to exist before its base URL can be handed to the app.
    server_ = std::make_unique<SampleCatalogueServer>();
    settings.set("catalogue_base_url", server_->baseUrl());
    MySingleton::sharedSingleton().reset();
    registerAppInterfaceClasses();
}

void AppTest::TearDown()
{
    // A popover left open keeps its window: the next test's popover would find that one first.
    for (auto& popover : PopoverController::presentedPopovers())
        popover->dismissPopover();
    // The input was built on the delegate's window, so it goes before the delegate does.
    input_.reset();
    // Set only when a test added an interface file; the bundle forgets the folder before its owner
    // is released.
    if (resources_) {
        platform::Bundle::main().removeResourceDirectory(resources_->path());
        resources_.reset();
    }
    platform::Application::shared().setDelegate(nullptr);
    delegate_.reset();
    platform::Animator::shared().reset();
    // Drops work still queued by this test, so that it cannot run in the next one.
    platform::RunLoop::main().discardAll();
    server_.reset();
    platform::Settings::shared().unset("catalogue_base_url");
    MySingleton::sharedSingleton().reset();
    PlatformTest::TearDown();
}

void AppTest::launch()
{
    delegate_ = std::make_shared<AppDelegate>();
    platform::Application::shared().setDelegate(delegate_);
    ASSERT_TRUE(delegate_->applicationDidFinishLaunchingWithOptions(platform::Application::shared(), {}));
    input_ = std::make_unique<platform::SyntheticInput>(*delegate_->window());
    // Real time first, for answers to the start-up requests while the virtual clock stands still.
    // Then the launch picture is passed: 2 + 2 + 0.7 is 4.7 s, and 4.8 leaves 0.1 over. The last
    // settle() takes in answers to whatever was requested meanwhile.
    settle();
    advance(kPastTheLaunchPicture);
    settle();
}

platform::Window& AppTest::window() const { return *delegate_->window(); }

platform::NavigationController& AppTest::navigation() const { return *delegate_->mainViewNavigation(); }

std::shared_ptr<platform::ViewController> AppTest::topViewController() const
{
    return navigation().topViewController();
}

void AppTest::tap(double x, double y)
{
    input_->tap({x, y});
    // Virtual time for the animations and timers the tap set off; server answers need settle() or
    // waitFor().
    advance(0.5);
}

void AppTest::tapView(const platform::View& view)
{
    input_->tap(view);
    advance(0.5);
}

void AppTest::advance(double seconds) { platform::RunLoop::main().advance(seconds); }

bool AppTest::waitFor(const std::function<bool()>& done, double seconds) { return runUntil(done, seconds); }

void AppTest::settle(double seconds)
{
    platform::RunLoop::main().runFor(seconds);
}

std::shared_ptr<platform::Image> AppTest::render()
{
    lastRender_ = delegate_->window()->renderImage();
    return lastRender_;
}

// Reads the last render(), so a change on screen shows only after rendering again.
uint32_t AppTest::pixel(double x, double y) const { return pixelAt(lastRender_.get(), x, y); }

void AppTest::keepPng(const std::string& name) { keepWindowPng(*delegate_->window(), name); }

void AppTest::addInterfaceFile(const std::string& name, const std::string& json)
{
    addInterfaceFileIn(resources_, name, json);
}

}  // namespace testsupport
