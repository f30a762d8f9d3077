// Shows the UI layer's sample screen: in a desktop window when there is a
// display, headless otherwise.
//   pelora-ui-sample [--png FILE] [app options...]
// With --png it renders one frame to FILE and ends.
#include "platform/core/Application.h"
#include "platform/core/Device.h"
#include "platform/ui/Window.h"
#include "tools/uisample/SampleScreen.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

class SampleDelegate final : public platform::ApplicationDelegate {
public:
    explicit SampleDelegate(std::string png)
        : png_(std::move(png))
    {
    }

    bool applicationDidFinishLaunchingWithOptions(platform::Application& app, const platform::UserInfo&) override
    {
        using namespace platform;
        Screen& screen = Screen::main();
        window_ = View::create<Window>({0, 0, screen.width(), screen.height()});
        uisample::buildSampleScreen(window_);
        if (!png_.empty()) {
            bool written = window_->writePng(png_);
            std::printf("%s %s\n", written ? "wrote" : "could not write", png_.c_str());
            status_ = written ? 0 : 1;
            RunLoop::main().post([&app, this] { app.terminate(status_); });
            return true;
        }
        window_->makeKeyAndVisible();
        return true;
    }

private:
    std::string png_;
    std::shared_ptr<platform::Window> window_;
    int status_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    std::string png;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--png") == 0)
            png = argv[i + 1];
    return platform::Application::run(argc, argv, [png] { return std::make_shared<SampleDelegate>(png); });
}
