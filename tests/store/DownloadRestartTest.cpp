/*
 * Runs downloads that are cut off by a kill, then checks what is left on disk and in the store and
 * that the issue can still be completed. The two processes share the sandbox home, the database in
 * it and the test's server, so the parent sees the helper's progress just by looking at files. A
 * test starts the server, kills the helper when a condition on those files holds, checks the
 * remains and then resumes in its own process. The last test needs no helper: it lays out leftover
 * folders by hand and creates a service.
 */
#include "platform/core/Dispatch.h"
#include "platform/core/Files.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "store/DataRoot.h"
#include "store/DownloadService.h"
#include "store/MagezineDao.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/SampleCatalogueServer.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// posix_spawn takes this so that the helper inherits the environment of the test.
extern char** environ;

using namespace platform;

namespace {

// A download runs in a helper process that the test kills with SIGKILL, as
// a crash or the system would; this process then starts again as the app
// does and resumes the issue.
class DownloadRestartTest : public testsupport::PlatformTest {
protected:
    // The order matters: background work ends first, then what it posted to the main loop runs,
    // and the server goes after both.
    void TearDown() override
    {
        waitForGlobalQueue();
        RunLoop::main().runPending();
        server_.reset();
        PlatformTest::TearDown();
    }

    // Has to run before server() or runAndKill(), which use server_ without a null check.
    void startServer(size_t padding)
    {
        catalogue::ServerOptions options;
        options.packagePadding = padding;
        server_ = std::make_unique<testsupport::SampleCatalogueServer>(options);
        MagezineDao();  // the data folder, as start-up makes it
    }
    catalogue::CatalogueServer& server() { return server_->server(); }

    // Runs the helper on this test's home and kills it once `killWhen`
    // says so. Answers whether it was killed (false: it ended first).
    bool runAndKill(unsigned sid, const std::function<bool()>& killWhen)
    {
        // posix_spawn wants writable char pointers, so the arguments are held in named strings
        // that outlive the call.
        std::string program = STORE_DOWNLOAD_HELPER;
        std::string home = Sandbox::home();
        std::string id = std::to_string(sid);
        std::string url = server().packageUrl(int(sid));
        char* argv[] = {program.data(), home.data(), id.data(), url.data(), nullptr};
        pid_t pid = 0;
        if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
            ADD_FAILURE() << "cannot start " << program;
            return false;
        }
        for (;;) {
            int status = 0;
            // With WNOHANG the call gives 0 while the helper runs and its pid once it has ended,
            // which also reaps it.
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return false;
            // The blocking wait after the kill makes sure the helper writes nothing more before
            // the caller looks at the files. A helper that ends between the two checks still
            // counts as killed, so a caller may have to look at the stored state as well.
            if (killWhen()) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return true;
            }
            // A short pause, because the unpacking that one test waits for may be over quickly.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    static std::vector<std::string> unpackFolders(unsigned sid)
    {
        std::vector<std::string> found;
        // For sid 2012 the prefix is "2012.unpack-", so the folder "2012" and the unpack folders
        // of other issues do not match.
        std::string prefix = std::to_string(sid) + ".unpack-";
        for (auto& name : files::listDirectory(DataRoot::applicationFolder()).value_or(std::vector<std::string>())) {
            if (name.rfind(prefix, 0) == 0)
                found.push_back(name);
        }
        return found;
    }

    // Start-up again (every unfinished download becomes paused), then the
    // user resumes the issue; it must end complete.
    void resumeToACompleteIssue(unsigned sid)
    {
        MagezineDao store;
        for (auto& row : store.getAllDownloadStatusNotDone())
            store.updateTheStateWithSid(row->sid, MagezineSaveModel::Paused);
        // 2 is the paused state, 1 below is downloaded.
        EXPECT_EQ(store.HasTheBookDownloadWithSid(sid), 2);

        auto service = std::make_shared<DownloadService>();
        int finished = 0;
        auto subscription =
            NotificationCenter::defaultCenter().addObserver("downloadFinished", [&](auto&) { ++finished; });
        service->addDownloadTask(store.getTheMagezineWithSid(sid));
        // A failed ASSERT leaves this function but not the test that called it.
        ASSERT_TRUE(runUntil([&] { return finished > 0; }, 120));
        // Lets late work run before counting, so that a second finish for the same download would
        // show up.
        waitForGlobalQueue();
        RunLoop::main().runPending();
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(store.HasTheBookDownloadWithSid(sid), 1);
        EXPECT_EQ(files::readFile(DataRoot::packagePath(sid)), *server().packageBytes(int(sid)));
        EXPECT_EQ(storetest::differencesFromPackage(DataRoot::packagePath(sid), DataRoot::issueFolder(sid)), "");
        EXPECT_FALSE(files::exists(DataRoot::partialFilePath(sid)));
        EXPECT_TRUE(unpackFolders(sid).empty());
    }

    std::unique_ptr<testsupport::SampleCatalogueServer> server_;
};

TEST_F(DownloadRestartTest, KilledMidDownloadResumesFromThePartialFile)
{
    const unsigned sid = 2011;
    startServer(3 << 20);
    server().switches().setPackageBandwidth(1 << 20);
    size_t size = server().packageBytes(int(sid))->size();
    std::string partial = DataRoot::partialFilePath(sid);
    // Waits for a third of the package, so there is something to resume and still much to fetch.
    ASSERT_TRUE(runAndKill(sid, [&] { return files::fileSize(partial).value_or(0) > size / 3; }));
    // The killed process could store neither a pause nor a failure, so the row still has the
    // running state 0.
    EXPECT_EQ(MagezineDao().HasTheBookDownloadWithSid(sid), 0);
    EXPECT_FALSE(files::exists(DataRoot::packagePath(sid)));
    uint64_t kept = files::fileSize(partial).value_or(0);
    EXPECT_GT(kept, size / 3);

    server().switches().setPackageBandwidth(0);
    resumeToACompleteIssue(sid);
    auto last = server_->log().last("/pelorareader/package/" + std::to_string(sid) + ".zip");
    ASSERT_TRUE(last && last->header("Range"));
    // "bytes=" has six characters: from "bytes=1500000-" substr(6) leaves "1500000-", and stoull
    // stops at the dash. A smaller offset than the kept size would mean that bytes were fetched
    // twice.
    EXPECT_GE(std::stoull(last->header("Range")->substr(6)), kept);
}

TEST_F(DownloadRestartTest, KilledMidUnpackLeavesNoIssueThatCountsAsDownloaded)
{
    startServer(24 << 20);
    // The kill lands while the package is being unpacked unless the helper
    // was quicker than this process; then the next issue tries again.
    bool killedMidUnpack = false;
    for (unsigned sid : {2012u, 2013u, 2021u, 2022u, 2023u}) {
        bool killed = runAndKill(sid, [&] {
            auto folders = unpackFolders(sid);
            if (folders.empty())
                return false;
            // A folder with something in it shows that unpacking is under way, not merely about to
            // start.
            auto inside = files::listDirectory(files::join(DataRoot::applicationFolder(), folders.front()));
            return inside && !inside->empty();
        });
        // State 1 after a kill means the issue was completed just before the signal landed, so
        // this round proves nothing.
        if (!killed || MagezineDao().HasTheBookDownloadWithSid(sid) == 1)
            continue;
        killedMidUnpack = true;
        EXPECT_EQ(MagezineDao().HasTheBookDownloadWithSid(sid), 0);
        EXPECT_FALSE(files::exists(DataRoot::issueFolder(sid)));
        // The half-filled folder stays after the kill; resumeToACompleteIssue() then expects it to
        // be gone.
        EXPECT_FALSE(unpackFolders(sid).empty());
        resumeToACompleteIssue(sid);
        break;
    }
    EXPECT_TRUE(killedMidUnpack);
}

TEST_F(DownloadRestartTest, TheFirstServiceSweepsWhatKilledUnpackingsLeft)
{
    MagezineDao();  // makes the folder
    std::string folder = DataRoot::applicationFolder();
    // The nested "pages" makes one leftover non-empty, so removing it takes a recursive delete.
    // "notes.unpack-1" has the marker but no number in front.
    for (const char* name : {"2011.unpack-Ab12Cd", "2012.unpack-x/pages", "2012", "notes.unpack-1"})
        files::createDirectories(files::join(folder, name));
    auto service = std::make_shared<DownloadService>();
    // Checked without running the loop, so the sweep has to be done by the time the constructor
    // returns.
    EXPECT_FALSE(files::exists(files::join(folder, "2011.unpack-Ab12Cd")));
    EXPECT_FALSE(files::exists(files::join(folder, "2012.unpack-x")));
    // Issues and what the app did not make stay.
    EXPECT_TRUE(files::exists(files::join(folder, "2012")));
    EXPECT_TRUE(files::exists(files::join(folder, "notes.unpack-1")));
}

}  // namespace
