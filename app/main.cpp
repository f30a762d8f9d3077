// Process entry. Until the screens exist, the app runs its platform start-up,
// says what it found and ends after a few seconds.
#include "platform/core/AnalyticsClient.h"
#include "platform/core/Application.h"
#include "platform/core/Device.h"
#include "platform/core/HardwareAddress.h"
#include "platform/core/Reachability.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"

#include <cstdio>

namespace {

class StartupDelegate final : public platform::ApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(platform::Application& app, const platform::UserInfo&) override
    {
        using namespace platform;
        app.setStatusBarOrientation(Device::Orientation::Portrait);
        auto version = Bundle::main().infoValue("CFBundleShortVersionString").value_or("?");
        AnalyticsClient::shared().setAppVersion(version);
        AnalyticsClient::shared().startWithAppkey(Settings::shared().get("analytics_app_key"), 0, std::nullopt);
        AnalyticsClient::shared().updateOnlineConfig();

        auto address = readHardwareAddress();
        bool fallback = !address;
        auto bytes = address.value_or(fallbackHardwareAddress());
        char identity[18];
        std::snprintf(identity, sizeof identity, "%02X:%02X:%02X:%02X:%02X:%02X", bytes[0], bytes[1], bytes[2],
            bytes[3], bytes[4], bytes[5]);

        std::printf("PeloraReader %s\n", version.c_str());
        std::printf("  home:          %s\n", Sandbox::home().c_str());
        std::printf("  catalogue:     %s\n", Settings::shared().get("catalogue_base_url").c_str());
        std::printf("  device:        system %s, screen %.0fx%.0f points at scale %.0f\n",
            Device::systemVersion().c_str(), Screen::main().width(), Screen::main().height(), Screen::main().scale());
        std::printf("  identity:      %s%s\n", identity, fallback ? " (no interface address; machine fallback)" : "");
        std::printf("  internet:      %s\n", Reachability::isInternetReachable() ? "reachable" : "not reachable");
        std::printf("  analytics:     started (sends nothing)\n");
        if (!app.exitAfter()) {
            std::printf("No screens yet: ending in 3 seconds.\n");
            exitTimer_ = RunLoop::main().scheduleTimer(3.0, false, [&app] { app.terminate(0); });
        }
        std::fflush(stdout);
        return true;
    }

    void applicationWillTerminate(platform::Application&) override
    {
        std::printf("Start-up done; ended cleanly.\n");
    }

private:
    platform::Timer exitTimer_;
};

}  // namespace

int main(int argc, char** argv)
{
    return platform::Application::run(argc, argv, [] { return std::make_shared<StartupDelegate>(); });
}
