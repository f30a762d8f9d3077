/*
 * Takes the process from its command line to its exit status. run() hands the arguments to
 * applyOptions(), and only then builds the delegate and launches it, so the delegate's own
 * construction already sees the chosen home and settings. The main run loop then holds control
 * until terminate() stops it, after which the delegate is told and the stored status is returned.
 * All of this state sits in the one object that shared() hands out.
 */
#include "platform/core/Application.h"

#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

Application& Application::shared()
{
    // Never deleted, so code that runs during static destruction can still reach it.
    static Application* application = new Application();
    return *application;
}

std::optional<std::string> Application::applyOptions(const std::vector<std::string>& arguments)
{
    arguments_ = arguments;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // Advances the loop's own index, so a value is not examined again as an option: for
        // "--home" at 1, the folder at 2 is consumed and the loop goes on at 3.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };
        if (option == "--home") {
            auto home = value();
            if (!home || home->empty())
                return "--home needs a folder";
            Sandbox::setHome(*home);
        } else if (option == "--set") {
            auto pair = value();
            // The first "=" splits the pair: "a=b=c" sets "a" to "b=c", "a=" sets an empty value,
            // and "=b" is refused.
            auto equals = pair ? pair->find('=') : std::string::npos;
            if (!pair || equals == std::string::npos || equals == 0)
                return "--set needs KEY=VALUE";
            Settings::shared().set(pair->substr(0, equals), pair->substr(equals + 1));
        } else if (option == "--exit-after") {
            auto seconds = value();
            char* end = nullptr;
            double parsed = seconds ? std::strtod(seconds->c_str(), &end) : -1;
            // The number must fill the whole argument: "5" passes, while "5s" leaves `end` on the
            // "s" and is refused.
            if (!seconds || end == seconds->c_str() || *end || parsed < 0)
                return "--exit-after needs a number of seconds";
            exitAfter_ = parsed;
        }
        // Other options belong to later layers (the window); they read arguments().
    }
    return std::nullopt;
}

void Application::terminate(int status)
{
    status_ = status;
    RunLoop::main().stop();
}

int Application::run(int argc, char** argv, const std::function<std::shared_ptr<ApplicationDelegate>()>& makeDelegate)
{
    Application& app = shared();
    std::vector<std::string> arguments(argv, argv + argc);
    if (auto error = app.applyOptions(arguments)) {
        std::fprintf(stderr, "%s: %s\n", argc > 0 ? argv[0] : "pelorareader", error->c_str());
        return 2;
    }
    app.delegate_ = makeDelegate();
    if (!app.delegate_)
        return 1;
    if (!app.delegate_->applicationDidFinishLaunchingWithOptions(app, {}))
        return 1;
    app.delegate_->applicationDidBecomeActive(app);
    // Declared outside the `if` so that the timer handle lives until the loop has ended.
    Timer exitTimer;
    if (app.exitAfter_)
        exitTimer = RunLoop::main().scheduleTimer(*app.exitAfter_, false, [&app] { app.terminate(0); });
    RunLoop::main().run();
    app.delegate_->applicationWillTerminate(app);
    return app.status_;
}

}  // namespace platform
