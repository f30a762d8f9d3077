// Shows the UI layer's samples: in a desktop window when there is a
// display, headless otherwise.
//   pelora-ui-sample [--basic] [--png FILE] [--tour DIR] [app options...]
// By default it shows the navigation sample (a list, a pushed detail
// screen, an alert, settings); --basic shows the first screen of plain
// views and controls instead. With --png it renders one frame to FILE and
// ends; with --tour it plays the navigation sample on the virtual clock and
// writes a PNG of each step into DIR.
#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/Device.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Window.h"
#include "tools/uisample/SampleNavigation.h"
#include "tools/uisample/SampleScreen.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Options {
    bool basic = false;
    std::string png;
    std::string tour;
};

class SampleDelegate final : public platform::ApplicationDelegate {
public:
    explicit SampleDelegate(Options options)
        : options_(std::move(options))
    {
    }

    bool applicationDidFinishLaunchingWithOptions(platform::Application& app, const platform::UserInfo&) override
    {
        using namespace platform;
        Screen& screen = Screen::main();
        if (!options_.tour.empty())
            setCurrentClock(std::make_shared<ManualClock>());
        window_ = View::create<Window>({0, 0, screen.width(), screen.height()});
        if (options_.basic)
            uisample::buildSampleScreen(window_);
        else
            navigation_ = uisample::buildNavigationSample(window_);
        if (!options_.png.empty() || !options_.tour.empty()) {
            window_->setBackend(std::make_unique<HeadlessBackend>());
            if (!options_.png.empty()) {
                bool written = window_->writePng(options_.png);
                std::printf("%s %s\n", written ? "wrote" : "could not write", options_.png.c_str());
                status_ = written ? 0 : 1;
            } else {
                auto files = uisample::runNavigationTour(navigation_, options_.tour);
                for (const auto& f : files)
                    std::printf("wrote %s\n", f.c_str());
                status_ = files.empty() ? 1 : 0;
            }
            RunLoop::main().post([&app, this] { app.terminate(status_); });
            return true;
        }
        window_->makeKeyAndVisible();
        return true;
    }

private:
    Options options_;
    std::shared_ptr<platform::Window> window_;
    uisample::NavigationSample navigation_;
    int status_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--basic") == 0)
            options.basic = true;
        else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            options.png = argv[i + 1];
        else if (std::strcmp(argv[i], "--tour") == 0 && i + 1 < argc)
            options.tour = argv[i + 1];
    }
    return platform::Application::run(argc, argv, [options] { return std::make_shared<SampleDelegate>(options); });
}
