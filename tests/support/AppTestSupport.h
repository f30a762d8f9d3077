#pragma once

#include "app/AppDelegate.h"
#include "platform/ui/SyntheticInput.h"
#include "tests/support/SampleCatalogueServer.h"
#include "tests/support/TestSupport.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Image;
class ManualClock;
class NavigationController;
class ViewController;
class View;
}  // namespace platform

namespace testsupport {

// The whole app as the process entry starts it, for screen tests: the
// sample catalogue server over real HTTP, the app's classes registered, the
// AppDelegate launched with a headless 320 x 480 window at scale 2 (or the
// screen a test sets before launch()), the virtual clock, and synthesised
// fingers on the window. launch() returns once the launch picture has slid
// away and the app-start record has been answered.
class AppTest : public PlatformTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Settings a test wants differently go in before this.
    void launch();

    AppDelegate& app() const { return *delegate_; }
    platform::Window& window() const;
    platform::NavigationController& navigation() const;
    // The screen on top of the navigation controller.
    std::shared_ptr<platform::ViewController> topViewController() const;
    template <class T>
    std::shared_ptr<T> top() const
    {
        return std::dynamic_pointer_cast<T>(topViewController());
    }
    platform::SyntheticInput& input() const { return *input_; }

    // A tap at a point of the window; lets the animations it starts finish.
    void tap(double x, double y);
    void tapView(const platform::View& view);
    // Moves virtual time, firing timers and animations.
    static void advance(double seconds);
    // Runs the main loop (real time, virtual clock still) until `done`:
    // for answers from the sample server.
    bool waitFor(const std::function<bool()>& done, double seconds = 20);
    // Lets every catalogue answer in flight arrive: runs the loop for a
    // short real moment until nothing more happens.
    void settle(double seconds = 0.3);

    std::shared_ptr<platform::Image> render();
    // 0xAARRGGBB at a window point of the last render.
    uint32_t pixel(double x, double y) const;
    // Writes the window to $PELORA_TEST_ARTIFACTS/<name>.png when that folder is set.
    void keepPng(const std::string& name);
    // Writes an interface file for this test (a folder of its own, looked in first).
    void addInterfaceFile(const std::string& name, const std::string& json);

    std::shared_ptr<platform::ManualClock> clock_;
    std::unique_ptr<SampleCatalogueServer> server_;
    std::shared_ptr<AppDelegate> delegate_;
    std::unique_ptr<platform::SyntheticInput> input_;
    std::shared_ptr<platform::Image> lastRender_;
    std::unique_ptr<TempDir> resources_;
};

}  // namespace testsupport
