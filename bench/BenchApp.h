#pragma once

#include "platform/graphics/Geometry.h"

#include <functional>
#include <memory>
#include <string>

class AppDelegate;
class MainViewController;

namespace catalogue {
class CatalogueServer;
}

namespace platform {
class ManualClock;
class SyntheticInput;
class Window;
}  // namespace platform

namespace bench {

// The whole app in this process for a benchmark: a fresh home, the sample
// catalogue server on loopback (this process's own, unless a base URL is
// given), a headless window of 320 x 480 points at scale 2 (640 x 960
// pixels), the virtual clock, and fingers on the window.
class BenchApp {
public:
    explicit BenchApp(std::string catalogueUrl = {});
    ~BenchApp();
    BenchApp(const BenchApp&) = delete;
    BenchApp& operator=(const BenchApp&) = delete;

    // The start-up; returns once the launch picture has gone and the first
    // answers have come.
    void launch();
    // Only the start-up's own steps, the launch picture still up.
    void launchWithoutWaiting();

    AppDelegate& app() const { return *delegate_; }
    platform::Window& window() const;
    platform::SyntheticInput& input() const { return *input_; }
    MainViewController& mainScreen() const;
    const std::string& home() const { return home_; }
    const std::string& catalogueUrl() const { return url_; }
    // The server of this process; none when a base URL was given.
    catalogue::CatalogueServer* server() const { return server_.get(); }

    void tap(platform::Point p);
    // Virtual time, firing timers and animations.
    static void advance(double seconds);
    // Real time (for answers over HTTP), the virtual clock standing.
    static bool runUntil(const std::function<bool()>& done, double seconds = 30);
    // Lets the answers in flight arrive and the remote pictures in view load.
    void settle();

private:
    std::string home_;
    std::unique_ptr<catalogue::CatalogueServer> server_;
    std::string url_;
    std::shared_ptr<platform::ManualClock> clock_;
    std::shared_ptr<AppDelegate> delegate_;
    std::unique_ptr<platform::SyntheticInput> input_;
};

// The resident memory of this process now and at its highest, in bytes.
long residentBytes();
long peakResidentBytes();

}  // namespace bench
