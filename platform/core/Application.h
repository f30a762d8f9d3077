#pragma once

#include "platform/core/Device.h"
#include "platform/core/NotificationCenter.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Application;

// What the application tells its delegate. Only the launch must be answered.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(Application& application, const UserInfo& launchOptions) = 0;
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
};

// The one application object of the process.
//
// Options understood by run():
//   --home DIR           the sandbox home (else PELORA_HOME or the XDG data folder)
//   --set KEY=VALUE      a setting, over every other source (see Settings)
//   --exit-after SECONDS end the run loop after that many seconds
class Application {
public:
    static Application& shared();

    // The process entry: reads the options, creates the delegate, launches it
    // and runs the main run loop until terminate(). Answers the exit status.
    static int run(int argc, char** argv, const std::function<std::shared_ptr<ApplicationDelegate>()>& makeDelegate);

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    void setStatusBarOrientation(Device::Orientation orientation) { orientation_ = orientation; }
    Device::Orientation statusBarOrientation() const { return orientation_; }

    const std::vector<std::string>& arguments() const { return arguments_; }
    // Ends the main run loop; run() then tells the delegate and returns `status`.
    void terminate(int status = 0);

    // Reads the options above; answers an error text for a bad one.
    std::optional<std::string> applyOptions(const std::vector<std::string>& arguments);
    std::optional<double> exitAfter() const { return exitAfter_; }

private:
    Application() = default;
    std::shared_ptr<ApplicationDelegate> delegate_;
    Device::Orientation orientation_ = Device::Orientation::Portrait;
    std::vector<std::string> arguments_;
    std::optional<double> exitAfter_;
    int status_ = 0;
};

}  // namespace platform
