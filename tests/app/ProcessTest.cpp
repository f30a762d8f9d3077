// The app as a user starts it: its own process, headless, against the sample
// catalogue server, ended by --exit-after or by a signal.
#include "platform/core/Files.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SampleCatalogueServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

class ProcessTest : public ::testing::Test {
protected:
    // Starts the app on its own home; the frames of its headless window go to frames().
    std::unique_ptr<testsupport::ChildProcess> start(std::vector<std::string> extra)
    {
        std::vector<std::string> args = {PELORA_APP_PROGRAM, "--home", home_.path(),
            "--set", "catalogue_base_url=" + server_.baseUrl(), "--set", "window_backend=headless",
            "--set", "headless_frames=" + frames(), "--set", "reachability=online", "--set", "sound_output=off"};
        args.insert(args.end(), extra.begin(), extra.end());
        return std::make_unique<testsupport::ChildProcess>(args);
    }

    std::string frames() const { return home_.file("frames"); }
    size_t frameCount() const { return files::listDirectory(frames()).value_or(std::vector<std::string>()).size(); }
    size_t startRecords() { return server_.log().count("/record/access/iphone"); }

    testsupport::TempDir home_;
    testsupport::SampleCatalogueServer server_;
};

TEST_F(ProcessTest, RunsItsStartUpShowsItsWindowAndEndsAfterTheGivenTime)
{
    auto app = start({"--exit-after", "3"});
    ASSERT_TRUE(app->started());
    auto status = app->waitForExit();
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
        auto app = start({});
        ASSERT_TRUE(app->started());
        // Started for real: the window is drawn and the start is recorded.
        ASSERT_TRUE(testsupport::pollUntil([&] { return frameCount() >= 1 && startRecords() > recordsBefore; }))
            << signal;
        app->signal(signal);
        auto status = app->waitForExit();
        ASSERT_TRUE(status) << "the app did not end on signal " << signal;
        EXPECT_EQ(*status, 0) << signal;
    }
}

}  // namespace
