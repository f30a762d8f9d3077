// The app as a user starts it: its own process, headless, against the sample
// catalogue server, ended by --exit-after or by a signal.
#include "platform/core/Files.h"
#include "tests/support/SampleCatalogueServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

using namespace platform;

namespace {

class ProcessTest : public ::testing::Test {
protected:
    // Starts the app on its own home; the frames of its headless window go to frames().
    pid_t start(std::vector<std::string> extra)
    {
        std::vector<std::string> args = {PELORA_APP_PROGRAM, "--home", home_.path(),
            "--set", "catalogue_base_url=" + server_.baseUrl(), "--set", "window_backend=headless",
            "--set", "headless_frames=" + frames(), "--set", "reachability=online", "--set", "sound_output=off"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (::posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            ADD_FAILURE() << "cannot start " << args[0];
            return -1;
        }
        return pid;
    }

    // The exit status, or none when it has not ended within `seconds`
    // (then it is killed).
    static std::optional<int> waitForExit(pid_t pid, double seconds = 120)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    static bool waitFor(const std::function<bool()>& done, double seconds = 120)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    std::string frames() const { return home_.file("frames"); }
    size_t frameCount() const { return files::listDirectory(frames()).value_or(std::vector<std::string>()).size(); }
    size_t startRecords() { return server_.log().count("/record/access/iphone"); }

    testsupport::TempDir home_;
    testsupport::SampleCatalogueServer server_;
};

TEST_F(ProcessTest, RunsItsStartUpShowsItsWindowAndEndsAfterTheGivenTime)
{
    pid_t pid = start({"--exit-after", "3"});
    ASSERT_GT(pid, 0);
    auto status = waitForExit(pid);
    ASSERT_TRUE(status) << "the app did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_GE(startRecords(), 1u);
    EXPECT_GE(frameCount(), 1u);
    EXPECT_TRUE(files::exists(files::join(home_.path(), "Documents/Application/PeloraReader.db")));
}

TEST_F(ProcessTest, EndsCleanlyOnSigtermAndSigint)
{
    for (int signal : {SIGTERM, SIGINT}) {
        size_t recordsBefore = startRecords();
        pid_t pid = start({});
        ASSERT_GT(pid, 0);
        // Started for real: the window is drawn and the start is recorded.
        ASSERT_TRUE(waitFor([&] { return frameCount() >= 1 && startRecords() > recordsBefore; })) << signal;
        ::kill(pid, signal);
        auto status = waitForExit(pid);
        ASSERT_TRUE(status) << "the app did not end on signal " << signal;
        EXPECT_EQ(*status, 0) << signal;
    }
}

}  // namespace
