/*
 * Drives the application object in two ways. One test runs a full launch through run() with
 * made-up arguments and a recording delegate, then checks the exit status, the callback order and
 * the options' effects. The other hands argument lists straight to applyOptions without launching.
 */
#include "platform/core/Application.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "tests/support/TestSupport.h"

using namespace platform;

namespace {

class ApplicationTest : public testsupport::PlatformTest {};

class RecordingDelegate : public ApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(Application& app, const UserInfo&) override
    {
        calls.push_back("launch");
        // Ending is put off by 0.01 s so that launching can finish and "active" be recorded first;
        // the 3 comes back as the result of run().
        RunLoop::main().performAfter(0.01, [&app] { app.terminate(3); });
        return true;
    }
    void applicationDidBecomeActive(Application&) override { calls.push_back("active"); }
    void applicationWillTerminate(Application&) override { calls.push_back("terminate"); }
    std::vector<std::string> calls;
};

TEST_F(ApplicationTest, RunLaunchesTheDelegateAndEndsWithTheStatusGiven)
{
    std::string home = sandbox_->file("chosen-home");
    std::vector<std::string> args = {"pelorareader", "--home", home, "--set", "screen=320x568"};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must neither change nor go away before
    // run() returns.
    for (auto& a : args)
        argv.push_back(a.data());
    std::shared_ptr<RecordingDelegate> delegate;
    int status = Application::run(int(argv.size()), argv.data(), [&] {
        delegate = std::make_shared<RecordingDelegate>();
        return delegate;
    });
    EXPECT_EQ(status, 3);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"launch", "active", "terminate"}));
    EXPECT_EQ(Sandbox::home(), home);
    EXPECT_EQ(Settings::shared().get("screen"), "320x568");
}

TEST_F(ApplicationTest, BadOptionsAreRefusedWithAReason)
{
    auto& app = Application::shared();
    // A true result means an argument was refused; false means they were taken.
    EXPECT_TRUE(app.applyOptions({"x", "--home"}));
    EXPECT_TRUE(app.applyOptions({"x", "--set", "novalue"}));
    EXPECT_TRUE(app.applyOptions({"x", "--exit-after", "soon"}));
    EXPECT_FALSE(app.applyOptions({"x", "--exit-after", "2.5"}));
    EXPECT_EQ(app.exitAfter(), 2.5);
}

}  // namespace
