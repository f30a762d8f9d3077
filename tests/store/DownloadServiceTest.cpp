/*
 * Drives the download service against a local server and compares its notifications, the stored
 * state and the files on disk. Adding a task announces a start; the main loop then carries the
 * transfer, unpacking happens on the global queue, and its result comes back through the main loop
 * as a finish or a failure. The fixture ties these together: a recorder keeps the notifications,
 * waiting helpers run the loop until the wanted one arrives, and settle() drains what is left.
 * Tests shape a transfer by setting the server's switches before adding the task, and change them
 * again before a retry.
 */
#include "platform/core/Dispatch.h"
#include "platform/core/Files.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "store/DataRoot.h"
#include "store/DownloadService.h"
#include "store/MagezineDao.h"
#include "tests/store/PackageBuilder.h"
#include "tests/store/PackageServer.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/SampleCatalogueServer.h"

#include <httplib.h>

#include <any>
#include <filesystem>
#include <map>

using namespace platform;
using storetest::PackageEntry;

namespace {

// Every notification of the service, in order.
class Recorder {
public:
    // The object is kept as a bare address, just to compare it with the service. The model is null
    // when the notification carried none.
    struct Note {
        std::string name;
        const void* object;
        std::shared_ptr<MagezineSaveModel> model;
    };
    Recorder()
    {
        for (const char* name : {"downloadStart", "downloadFinished", "downloadFailed", "stopDownLoad",
                 "removeDownLoad", "DownloadProcessing"}) {
            // The callback writes through this, so the recorder must stay where it is while
            // subscribed.
            subscriptions_.push_back(NotificationCenter::defaultCenter().addObserver(name, [this](auto& note) {
                // The lookup gives a pointer, null when the key is missing. The template keyword
                // is needed because note has a deduced type here.
                auto* model = note.template value<std::shared_ptr<MagezineSaveModel>>("MagezineSaveModel");
                notes.push_back({note.name, note.object, model ? *model : nullptr});
            }));
        }
    }
    // A sid of 0 counts the notes of all issues, also those without a model. With a sid, a note
    // without a model is left out, so a finish for an issue that has no row can be found only by
    // counting without one.
    int count(const std::string& name, unsigned sid = 0) const
    {
        int n = 0;
        for (auto& note : notes)
            n += note.name == name && (sid == 0 || (note.model && note.model->sid == sid));
        return n;
    }
    // The pointer leads into notes, so it is good until the next notification is recorded or the
    // vector is cleared. Null when nothing by that name was recorded.
    const Note* last(const std::string& name) const
    {
        for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
            if (it->name == name)
                return &*it;
        }
        return nullptr;
    }
    std::vector<Note> notes;

private:
    // Declared after notes, so the subscriptions are destroyed before the vector their callbacks
    // fill.
    std::vector<Subscription> subscriptions_;
};

// The service with a look-in right after it has taken a finished transfer,
// which is while the package is being unpacked.
class ProbedService : public DownloadService {
public:
    // May be left empty; calling an empty std::function would throw, hence the check below.
    std::function<void()> afterFinished;
    void requestFinished(HttpRequest& request) override
    {
        // The base runs first, so the hook already sees the issue marked as unpacking and can add,
        // pause or remove it at that moment.
        DownloadService::requestFinished(request);
        if (afterFinished)
            afterFinished();
    }
};

// The tests compare state() with plain numbers: 0 for a download under way, 1 downloaded, 2
// paused, 3 failed and 4 for an issue without a row.
class DownloadServiceTest : public testsupport::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        MagezineDao();  // start-up opens a store first, which makes the folder
        service_ = std::make_shared<ProbedService>();
    }
    // The service goes first, then settle() drains the work it left behind, and the server stays
    // up until that is done.
    void TearDown() override
    {
        service_.reset();
        settle();
        server_.reset();
        PlatformTest::TearDown();
    }

    // Tests that need no transfer skip this; server() and the helpers built on it must not be used
    // then.
    void startServer(size_t padding = 0)
    {
        catalogue::ServerOptions options;
        options.packagePadding = padding;
        server_ = std::make_unique<testsupport::SampleCatalogueServer>(options);
    }
    catalogue::CatalogueServer& server() { return server_->server(); }
    static std::string packagePath(unsigned sid) { return "/pelorareader/package/" + std::to_string(sid) + ".zip"; }
    std::string served(unsigned sid) { return *server().packageBytes(int(sid)); }
    size_t packageRequests(unsigned sid) { return server_->log().count(packagePath(sid)); }
    // The validator the server gives the package now.
    std::string etagOf(unsigned sid)
    {
        // Asks for a single byte, so the package itself is not transferred. The path is the same
        // as a download's, so a test that wants the download's own log entry reads it before
        // calling this.
        httplib::Client client(server().baseUrl());
        auto reply = client.Get(packagePath(sid), {{"Range", "bytes=0-0"}});
        return reply ? reply->get_header_value("ETag") : "";
    }

    // A shelf row as the download button makes it.
    static std::shared_ptr<MagezineSaveModel> shelve(unsigned sid, const std::string& url)
    {
        // The caller keeps this object while the service works with the row read back from the
        // store, so the two can differ in state later.
        auto model = std::make_shared<MagezineSaveModel>();
        model->sid = sid;
        model->name = "期刊 " + std::to_string(sid);
        model->fileUrl = url;
        model->downloadState = MagezineSaveModel::NotOnShelf;
        EXPECT_TRUE(MagezineDao().addMagezineWithMagezinSaveModel(model));
        return model;
    }
    std::shared_ptr<MagezineSaveModel> shelve(unsigned sid) { return shelve(sid, server().packageUrl(int(sid))); }

    static int state(unsigned sid) { return MagezineDao().HasTheBookDownloadWithSid(sid); }
    static bool waitFor(const std::function<bool()>& done, double seconds = 60) { return runUntil(done, seconds); }
    bool waitForEnd(unsigned sid)
    {
        // Counts over the whole recording, so an end noted for an earlier try satisfies it at
        // once. A retry has to wait with downloadToFinish() or clear the notes first.
        return waitFor([&] { return recorder_.count("downloadFinished", sid) + recorder_.count("downloadFailed", sid) > 0; });
    }
    // Lets the unpacking and what it posts back run to their end.
    static void settle()
    {
        // The queue has to be drained before the loop: unpacking posts its result to the main
        // loop, and in the other order that result would stay unprocessed.
        waitForGlobalQueue();
        RunLoop::main().runPending();
    }
    // Adds the issue's task and runs until its download has ended, finished
    // or failed, and what that posts back has run.
    [[nodiscard]] bool downloadToEnd(const std::shared_ptr<MagezineSaveModel>& model)
    {
        // Right for the first try of an issue. A true result says just that the download ended, so
        // the caller still checks how.
        unsigned sid = model->sid;
        service_->addDownloadTask(model);
        bool ended = waitForEnd(sid);
        settle();
        return ended;
    }
    // The same until it has finished.
    [[nodiscard]] bool downloadToFinish(const std::shared_ptr<MagezineSaveModel>& model)
    {
        unsigned sid = model->sid;
        service_->addDownloadTask(model);
        // Looks at finishes alone, because the failure of an earlier try is still in the recorder.
        // If the retry fails too, this waits out the 60 seconds and answers false.
        bool finished = waitFor([&] { return recorder_.count("downloadFinished", sid) > 0; });
        settle();
        return finished;
    }
    // Names in the data folder other than the database's.
    static std::vector<std::string> issueFiles()
    {
        std::vector<std::string> names;
        for (auto& name : files::listDirectory(DataRoot::applicationFolder()).value_or(std::vector<std::string>())) {
            // Matches by prefix, so files whose names begin with the database's name are left out
            // along with it.
            if (name.rfind("PeloraReader.db", 0) != 0)
                names.push_back(name);
        }
        return names;
    }
    // The issue as it should be: the server's package, unpacked whole.
    void expectComplete(unsigned sid)
    {
        // The package is compared with what the server holds at the time of the call, so after a
        // change of revision this expects the new one. The partial file and its validator must
        // both be gone, or a later download could try to resume from them.
        EXPECT_EQ(state(sid), 1) << sid;
        EXPECT_EQ(files::readFile(DataRoot::packagePath(sid)), served(sid)) << sid;
        EXPECT_EQ(storetest::differencesFromPackage(DataRoot::packagePath(sid), DataRoot::issueFolder(sid)), "") << sid;
        EXPECT_FALSE(files::exists(DataRoot::partialFilePath(sid))) << sid;
        EXPECT_FALSE(files::exists(HttpRequest::resumeValidatorPath(DataRoot::partialFilePath(sid)))) << sid;
    }

    std::unique_ptr<testsupport::SampleCatalogueServer> server_;
    std::shared_ptr<ProbedService> service_;
    // As a member it subscribes before SetUp() creates the service and still listens while
    // TearDown() settles.
    Recorder recorder_;
};

TEST_F(DownloadServiceTest, AFullDownloadEndsInOneFinishWithTheIssueInPlace)
{
    startServer();
    auto button = shelve(1001);
    service_->addDownloadTask(button);
    // The loop has not run yet: the start is announced inside addDownloadTask(), and the row
    // already reads 0.
    ASSERT_EQ(recorder_.count("downloadStart"), 1);
    // The start carries the caller's own model object, which lets a button recognise its issue.
    EXPECT_EQ(recorder_.last("downloadStart")->model, button);
    EXPECT_EQ(recorder_.last("downloadStart")->object, service_.get());
    EXPECT_EQ(state(1001), 0);

    ASSERT_TRUE(waitForEnd(1001));
    settle();
    EXPECT_EQ(recorder_.count("downloadFinished"), 1);
    EXPECT_EQ(recorder_.count("downloadFailed"), 0);
    auto* finished = recorder_.last("downloadFinished");
    EXPECT_EQ(finished->object, service_.get());
    ASSERT_TRUE(finished->model);
    EXPECT_EQ(finished->model->sid, 1001u);
    EXPECT_EQ(finished->model->downloadState, 1u);
    EXPECT_EQ(finished->model->downloadPercent, 1.0);
    EXPECT_GE(recorder_.count("DownloadProcessing", 1001), 1);

    expectComplete(1001);
    EXPECT_TRUE(files::exists(DataRoot::issueFolder(1001) + "/articlelist/1001.xml"));
    EXPECT_TRUE(files::exists(DataRoot::issueFolder(1001) + "/articlemisc/cover/1001.jpg"));
    // Nothing but the folder and the package may remain: no partial file, validator or unpack
    // folder.
    EXPECT_EQ(issueFiles(), (std::vector<std::string> {"1001", "1001.zip"}));
    storetest::RawDatabase raw(DataRoot::databasePath());
    // The column holds a real number, so a length of 5000 reads back as "5000.0".
    EXPECT_EQ(raw.value("select contentLength from Magezine where sid = 1001"),
        std::to_string(served(1001).size()) + ".0");
    EXPECT_EQ(raw.value("select percentDown from Magezine where sid = 1001"), "1.0");
}

TEST_F(DownloadServiceTest, AddingNothingADownloadedOrAQueuedIssueDoesNothing)
{
    startServer(1 << 20);
    // Slow enough for the first task to be still running while the same issue is added again.
    server().switches().setPackageBandwidth(200000);
    auto queued = shelve(1001);
    auto done = shelve(1002);
    // Only the row is changed; the caller's model still says NotOnShelf. The refusal below
    // therefore comes from the stored state.
    ASSERT_TRUE(MagezineDao().updateTheStateWithSid(1002, 1));

    service_->addDownloadTask(nullptr);
    service_->addDownloadTask(done);
    EXPECT_TRUE(recorder_.notes.empty());
    service_->addDownloadTask(queued);
    service_->addDownloadTask(queued);
    // A different object with the same sid, so the check for a queued issue cannot rest on the
    // identity of the model.
    service_->addDownloadTask(MagezineDao().getTheMagezineWithSid(1001));
    EXPECT_EQ(recorder_.count("downloadStart"), 1);
    EXPECT_EQ(service_->networkQueue()->requestsCount(), 1u);
    // Waits for the request to reach the server, otherwise the count of 1 below could be read too
    // early.
    ASSERT_TRUE(waitFor([&] { return packageRequests(1001) > 0; }));
    service_->stopTask(queued);
    EXPECT_EQ(packageRequests(1001), 1u);
    EXPECT_EQ(packageRequests(1002), 0u);
}

TEST_F(DownloadServiceTest, PauseKeepsThePartialFileAndResumeFetchesOnlyTheRest)
{
    startServer(3 << 20);
    server().switches().setPackageBandwidth(1 << 20);
    std::string package = served(1003);
    auto button = shelve(1003);
    service_->addDownloadTask(button);
    std::string partial = DataRoot::partialFilePath(1003);
    // Pauses with over a quarter of the package on disk, so the resumed request has a real offset
    // to show.
    ASSERT_TRUE(waitFor([&] { return files::fileSize(partial).value_or(0) > package.size() / 4; }));

    service_->stopTask(button);
    EXPECT_EQ(state(1003), 2);
    EXPECT_EQ(recorder_.count("stopDownLoad"), 1);
    // The request leaves the queue within stopTask(), before the loop runs again.
    EXPECT_EQ(service_->networkQueue()->requestsCount(), 0u);
    settle();
    uint64_t kept = files::fileSize(partial).value_or(0);
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, package.size());
    // A pause is neither a failure nor a finish, even after everything pending has run.
    EXPECT_EQ(recorder_.count("downloadFailed") + recorder_.count("downloadFinished"), 0);
    // The progress is stored in the row, so a paused issue can still show how far it came.
    double pausedAt = MagezineDao().getTheMagezineWithSid(1003)->downloadPercent;
    EXPECT_GT(pausedAt, 0.0);

    server().switches().setPackageBandwidth(0);
    // Waiting for any end is enough here, since the pause recorded none.
    ASSERT_TRUE(downloadToEnd(button));
    EXPECT_EQ(recorder_.count("downloadFinished"), 1);
    expectComplete(1003);
    auto requests = server_->log().entries(packagePath(1003));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].header("Range"));
    ASSERT_TRUE(requests[1].header("Range"));
    // Cuts the six characters of "bytes=" off; from "bytes=900000-" this reads 900000.
    uint64_t offset = std::stoull(requests[1].header("Range")->substr(6));
    EXPECT_GE(offset, package.size() / 4);
    // What the reply announced: the rest of the package only.
    storetest::RawDatabase raw(DataRoot::databasePath());
    // With a package of 3200000 bytes and an offset of 900000 the stored length is "2300000.0",
    // not the full size.
    EXPECT_EQ(raw.value("select contentLength from Magezine where sid = 1003"),
        std::to_string(package.size() - offset) + ".0");
}

TEST_F(DownloadServiceTest, AtMostFourRunAtOnceAndAFailureLeavesTheOthersRunning)
{
    startServer(1 << 20);
    server().switches().setPackageBandwidth(4 << 20);
    std::vector<unsigned> good {1001, 1002, 1003, 1004, 1005, 1006};
    for (unsigned sid : good)
        service_->addDownloadTask(shelve(sid));
    service_->addDownloadTask(shelve(99999));  // no such issue: 404
    // A start is announced when a task is added, not when its transfer begins, so all seven are
    // there although fewer may run at once.
    EXPECT_EQ(recorder_.count("downloadStart"), 7);

    size_t mostRunning = 0;
    // The condition doubles as a sampler: each time the loop evaluates it, it counts the executing
    // requests and keeps the highest number.
    ASSERT_TRUE(waitFor([&] {
        size_t running = 0;
        for (auto& request : service_->networkQueue()->operations())
            running += request->isExecuting();
        mostRunning = std::max(mostRunning, running);
        // Six finishes and one failure make 7. Had the failure stopped the queue, the sum would
        // never be reached.
        return recorder_.count("downloadFinished") + recorder_.count("downloadFailed") == 7;
    }));
    settle();
    // Equality checks both sides: the limit is not exceeded, and it is really used.
    EXPECT_EQ(mostRunning, size_t(DownloadService::MaxConcurrentDownloads));
    EXPECT_EQ(recorder_.count("downloadFailed"), 1);
    EXPECT_EQ(recorder_.count("downloadFailed", 99999), 1);
    EXPECT_EQ(state(99999), 3);
    for (unsigned sid : good) {
        EXPECT_EQ(recorder_.count("downloadFinished", sid), 1) << sid;
        expectComplete(sid);
    }
}

TEST_F(DownloadServiceTest, DownloadFailedCarriesTheFailedDownloadsOwnModel)
{
    startServer();
    // Rows on the shelf: the downloads work with the rows read back, not with the callers' models.
    std::map<unsigned, std::shared_ptr<MagezineSaveModel>> callers {{99998, shelve(99998)}, {99999, shelve(99999)}};
    for (auto& [sid, model] : callers)
        service_->addDownloadTask(model);
    std::map<unsigned, std::shared_ptr<MagezineSaveModel>> own;
    // Read before the loop runs, while both requests are still in the queue and can be matched to
    // their models.
    for (auto& request : service_->networkQueue()->operations()) {
        auto model = std::any_cast<std::shared_ptr<MagezineSaveModel>>(request->userInfo().at("MagezineSaveModel"));
        own[model->sid] = model;
    }
    ASSERT_EQ(own.size(), 2u);
    // Both failures have to be in before comparing, since a mix-up of models between two downloads
    // would not show with one.
    ASSERT_TRUE(waitFor([&] { return recorder_.count("downloadFailed") == 2; }));
    for (const auto& note : recorder_.notes) {
        if (note.name == "downloadStart") {
            // Starts carry the caller's object, while failures below carry the one from the
            // request.
            EXPECT_EQ(note.model, callers.at(note.model->sid));
            continue;
        }
        if (note.name != "downloadFailed")
            continue;
        ASSERT_TRUE(note.model);
        EXPECT_EQ(note.object, service_.get());
        EXPECT_EQ(note.model, own.at(note.model->sid)) << note.model->sid;
        // Also proves that the service did not simply hand back the model it was given.
        EXPECT_NE(note.model, callers.at(note.model->sid)) << note.model->sid;
        EXPECT_EQ(note.model->downloadState, MagezineSaveModel::Failed);
        EXPECT_EQ(state(note.model->sid), int(MagezineSaveModel::Failed));
    }
}

TEST_F(DownloadServiceTest, RemovalCleansEveryFileAndRow)
{
    startServer(1 << 20);
    auto done = shelve(1001);
    ASSERT_TRUE(downloadToEnd(done));
    // The package and the unpacked folder.
    ASSERT_EQ(issueFiles().size(), 2u);
    service_->removeTask(done);
    EXPECT_EQ(recorder_.count("removeDownLoad"), 1);
    EXPECT_EQ(state(1001), 4);
    EXPECT_TRUE(issueFiles().empty());

    // Keeps the second download in transfer long enough to be removed half-way.
    server().switches().setPackageBandwidth(300000);
    auto running = shelve(1002);
    service_->addDownloadTask(running);
    ASSERT_TRUE(waitFor([&] { return files::fileSize(DataRoot::partialFilePath(1002)).value_or(0) > 0; }));
    service_->removeTask(running);
    // Lets work still pending from the cancelled transfer run, so that a file it wrote back late
    // would be noticed.
    settle();
    EXPECT_EQ(state(1002), 4);
    EXPECT_TRUE(issueFiles().empty());
    // Removing a running download must not look like a failure to listeners.
    EXPECT_EQ(recorder_.count("downloadFailed"), 0);

    auto never = std::make_shared<MagezineSaveModel>();
    never->sid = 1003;
    service_->removeTask(never);
    service_->removeTask(nullptr);
    // Issue 1003 has neither row nor files and is still announced as removed, while null is
    // ignored: two earlier removals and this one make 3.
    EXPECT_EQ(recorder_.count("removeDownLoad"), 3);
}

TEST_F(DownloadServiceTest, BadPackagesEndFailedWithNothingWrittenOutside)
{
    startServer();
    storetest::PackageServer odd;
    auto hostile = storetest::issueEntries(71);
    // The other entries form an ordinary issue, so this one alone must make the package fail.
    // Unpacked naively it would land three folders above the target.
    hostile.push_back({"../../../escaped.txt", "outside"});
    std::string hostileFile = sandbox_->file("hostile.zip");
    ASSERT_TRUE(storetest::writePackage(hostileFile, hostile));
    odd.serve("/hostile.zip", files::readFile(hostileFile).value_or(""));
    std::string whole = served(1004);
    // A zip keeps its directory at the end of the file, so cutting off the last third takes the
    // directory with it.
    odd.serve("/truncated.zip", whole.substr(0, whole.size() * 2 / 3));

    struct Case {
        const char* what;
        unsigned sid;
        std::string url;
        // Run after the switches are reset for the case, so it is stored as a function instead of
        // being applied while the table is built. Empty when the package itself is at fault.
        std::function<void()> fault;
    };
    std::vector<Case> cases {
        {"entries climbing out", 71, odd.url("/hostile.zip"), {}},
        {"a zip cut short", 72, odd.url("/truncated.zip"), {}},
        {"no such package (404)", 99999, server().packageUrl(99999), {}},
        {"a page instead of a zip", 1005, server().packageUrl(1005), [&] { server().switches().setPackageNotZip(true); }},
        {"a server error (500)", 1006, server().packageUrl(1006),
            [&] { server().switches().setServerError(true, "/pelorareader/package/"); }},
    };
    for (auto& c : cases) {
        // Clears the fault of the case before, which would otherwise hit this one too.
        server().switches().reset();
        if (c.fault)
            c.fault();
        ASSERT_TRUE(downloadToEnd(shelve(c.sid, c.url))) << c.what;
        EXPECT_EQ(state(c.sid), 3) << c.what;
        EXPECT_EQ(recorder_.count("downloadFinished", c.sid), 0) << c.what;
        EXPECT_EQ(recorder_.count("downloadFailed", c.sid), 1) << c.what;
        auto* failed = recorder_.last("downloadFailed");
        EXPECT_EQ(failed->object, service_.get()) << c.what;
        EXPECT_EQ(failed->model->downloadState, 3u) << c.what;
        EXPECT_FALSE(files::exists(DataRoot::issueFolder(c.sid))) << c.what;
        // The package or partial file is gone as well, so a retry does not build on bad data.
        EXPECT_TRUE(issueFiles().empty()) << c.what;
    }
    // Searches the whole sandbox and not just the data folder, because the entry aims above it.
    for (auto& item : std::filesystem::recursive_directory_iterator(sandbox_->path()))
        EXPECT_NE(item.path().filename(), "escaped.txt") << item.path();
}

TEST_F(DownloadServiceTest, ADroppedConnectionFailsKeepingThePartialAndTheNextTryResumes)
{
    startServer(1 << 20);
    // The server cuts the connection after this many bytes of the package.
    server().switches().setDropPackageAfter(300000);
    auto model = shelve(1007);
    ASSERT_TRUE(downloadToEnd(model));
    EXPECT_EQ(state(1007), 3);
    EXPECT_EQ(recorder_.count("downloadFailed", 1007), 1);
    // A broken transfer keeps what arrived, unlike a package that fails its check, whose data is
    // deleted.
    EXPECT_EQ(files::fileSize(DataRoot::partialFilePath(1007)), 300000u);

    server().switches().setDropPackageAfter(std::nullopt);
    // The failure of the first try is still recorded, so this waits for the finish.
    ASSERT_TRUE(downloadToFinish(model));
    expectComplete(1007);
    // Offsets count from 0: the 300000 bytes on disk are 0 to 299999, and the next one wanted is
    // 300000.
    EXPECT_EQ(server_->log().last(packagePath(1007))->header("Range"), "bytes=300000-");
}

TEST_F(DownloadServiceTest, APackageChangedOnTheServerBetweenTwoTriesComesWhole)
{
    startServer(1 << 20);
    server().switches().setDropPackageAfter(300000);
    auto model = shelve(1007);
    ASSERT_TRUE(downloadToEnd(model));
    EXPECT_FALSE(server_->log().last(packagePath(1007))->header("If-Range")) << "the first try resumes nothing";
    std::string tag = etagOf(1007);
    // The ETag is kept in a file next to the partial one, so it is still there for a later try.
    EXPECT_EQ(files::readFile(HttpRequest::resumeValidatorPath(DataRoot::partialFilePath(1007))), tag);

    server().switches().setDropPackageAfter(std::nullopt);
    // From here the 300000 bytes on disk belong to an outdated package.
    server().switches().setPackageRevision(1);
    ASSERT_TRUE(downloadToFinish(model));
    EXPECT_EQ(recorder_.count("downloadFailed", 1007), 1);  // the first try only
    auto resumed = server_->log().last(packagePath(1007));
    EXPECT_EQ(resumed->header("Range"), "bytes=300000-");
    // By the HTTP rules a server honours the range only if this tag still matches and otherwise
    // sends the whole package. Without it, old and new bytes would be joined.
    EXPECT_EQ(resumed->header("If-Range"), tag);
    expectComplete(1007);
    EXPECT_TRUE(files::exists(DataRoot::issueFolder(1007) + "/revision.txt"));
}

TEST_F(DownloadServiceTest, APartialThatIsTheWholePackageEndsDownloaded)
{
    startServer();
    auto model = shelve(1008);
    // Stands for a transfer that was complete but never moved on to unpacking.
    ASSERT_TRUE(files::writeFileAtomically(DataRoot::partialFilePath(1008), served(1008)));
    ASSERT_TRUE(downloadToEnd(model));
    EXPECT_EQ(recorder_.count("downloadFinished", 1008), 1);
    auto asked = server_->log().last(packagePath(1008));
    // The offset lies one past the end: in a package of 5000 bytes the last one is 4999, so
    // "bytes=5000-" has nothing left to deliver. The service must take that as complete, not as an
    // error.
    EXPECT_EQ(asked->header("Range"), "bytes=" + std::to_string(served(1008).size()) + "-");
    expectComplete(1008);
}

TEST_F(DownloadServiceTest, APackageThatFailsItsCheckIsDownloadedWholeNextTime)
{
    // A partial of the first revision with no validator to send: the rest
    // of the second revision is spliced onto it, and the package is bad.
    startServer();
    auto model = shelve(1008);
    std::string first = served(1008);
    // Only the partial file is written, without a validator beside it, so the request cannot carry
    // If-Range and the server has no way to notice the change.
    ASSERT_TRUE(files::writeFileAtomically(DataRoot::partialFilePath(1008), first.substr(0, first.size() / 2)));
    server().switches().setPackageRevision(1);
    ASSERT_TRUE(downloadToEnd(model));
    EXPECT_EQ(state(1008), 3);
    EXPECT_EQ(recorder_.count("downloadFailed", 1008), 1);
    // The spliced data has to go; if it stayed, the next try would resume from it and fail again.
    EXPECT_TRUE(issueFiles().empty());

    ASSERT_TRUE(downloadToFinish(model));
    // No Range means that the package was fetched from its first byte.
    EXPECT_FALSE(server_->log().last(packagePath(1008))->header("Range"));
    expectComplete(1008);
}

TEST_F(DownloadServiceTest, AFailedIssueCanBeTriedAgain)
{
    startServer();
    server().switches().setPackageNotZip(true);
    auto model = shelve(1008);
    ASSERT_TRUE(downloadToEnd(model));
    ASSERT_EQ(state(1008), 3);
    server().switches().setPackageNotZip(false);
    // State 3 does not bar an issue from being added, as state 1 does. The recorder still holds
    // the failure, hence the wait for a finish.
    ASSERT_TRUE(downloadToFinish(model));
    expectComplete(1008);
}

TEST_F(DownloadServiceTest, WhileUnpackingAddingStartsNothingAndPausingKeepsItDownloaded)
{
    startServer(2 << 20);
    auto model = shelve(1021);
    // Runs on the way out of requestFinished(), after the transfer has left its request but before
    // the issue counts as downloaded. A failed ASSERT in here ends the lambda, not the test.
    service_->afterFinished = [&] {
        ASSERT_TRUE(service_->isUnpacking(1021));
        service_->addDownloadTask(model);
        service_->stopTask(model);
    };
    ASSERT_TRUE(downloadToEnd(model));
    EXPECT_EQ(recorder_.count("downloadStart"), 1);
    // The pause is announced although there is no transfer to stop, and it must not overwrite the
    // downloaded state that follows.
    EXPECT_EQ(recorder_.count("stopDownLoad"), 1);
    EXPECT_EQ(recorder_.count("downloadFinished"), 1);
    // The add during unpacking sent no second request.
    EXPECT_EQ(packageRequests(1021), 1u);
    expectComplete(1021);

    // Paused once downloaded: it stays downloaded.
    service_->stopTask(model);
    EXPECT_EQ(state(1021), 1);
    EXPECT_EQ(recorder_.count("stopDownLoad"), 2);
}

TEST_F(DownloadServiceTest, RemovingWhileUnpackingLeavesNothingBehind)
{
    // A large package, so that unpacking is still busy when the hook removes the issue.
    startServer(8 << 20);
    auto model = shelve(1022);
    service_->afterFinished = [&] {
        ASSERT_TRUE(service_->isUnpacking(1022));
        service_->removeTask(model);
        // The mark is dropped within removeTask(), even if the background work has not ended yet.
        EXPECT_FALSE(service_->isUnpacking(1022));
    };
    service_->addDownloadTask(model);
    // Waits for the removal, since no finish or failure is going to come.
    ASSERT_TRUE(waitFor([&] { return recorder_.count("removeDownLoad") > 0; }));
    // Lets the abandoned unpacking run out; whatever it wrote must be cleared away and its result
    // must not be announced.
    settle();
    EXPECT_EQ(state(1022), 4);
    EXPECT_EQ(recorder_.count("downloadFinished") + recorder_.count("downloadFailed"), 0);
    EXPECT_TRUE(issueFiles().empty());

    // The issue can be downloaded again at once.
    service_->afterFinished = nullptr;
    // Shelving works again because the removal deleted the row. The hook had to be cleared first,
    // or it would remove this download too.
    ASSERT_TRUE(downloadToFinish(shelve(1022)));
    expectComplete(1022);
}

TEST_F(DownloadServiceTest, PausingWithoutATransferStillStoresPausedAndAnnouncesIt)
{
    // The address is never contacted, because no task is added; the row is all that stopTask() has
    // to work with.
    auto model = shelve(91, "http://127.0.0.1:1/none.zip");
    service_->stopTask(model);
    EXPECT_EQ(state(91), 2);
    EXPECT_EQ(recorder_.count("stopDownLoad"), 1);
    service_->stopTask(nullptr);
    // Still 1: a null model stores and announces nothing.
    EXPECT_EQ(recorder_.count("stopDownLoad"), 1);
}

TEST_F(DownloadServiceTest, AnIssueWithoutRowDownloadsWithAFreshModel)
{
    startServer();
    auto model = std::make_shared<MagezineSaveModel>();
    model->sid = 1023;
    model->fileUrl = server().packageUrl(1023);
    model->downloadState = MagezineSaveModel::NotOnShelf;
    service_->addDownloadTask(model);
    // Without a row the finish carries no model.
    ASSERT_TRUE(waitFor([&] { return recorder_.count("downloadFinished") + recorder_.count("downloadFailed") > 0; }));
    settle();
    EXPECT_EQ(recorder_.count("downloadFinished"), 1);
    // The download does not create a row, so the store keeps answering 4 and expectComplete(),
    // which wants 1, cannot be used here.
    EXPECT_EQ(state(1023), 4);
    // The files are put in place all the same.
    EXPECT_EQ(storetest::differencesFromPackage(DataRoot::packagePath(1023), DataRoot::issueFolder(1023)), "");
    auto* finished = recorder_.last("downloadFinished");
    ASSERT_TRUE(finished);
    EXPECT_FALSE(finished->model);  // no row to read again
}

TEST_F(DownloadServiceTest, AnUnusablePackageAddressFails)
{
    for (const char* url : {"", "not a url", "ftp://127.0.0.1/1.zip"}) {
        auto model = shelve(93, url);
        service_->addDownloadTask(model);
        // Even an address that cannot be requested ends in a notification, so listeners need no
        // separate path for it.
        ASSERT_TRUE(waitForEnd(93)) << url;
        EXPECT_EQ(state(93), 3) << url;
        // The rounds share sid 93. The row is deleted so that shelve() can add it again, and the
        // notes are cleared because waitForEnd() would otherwise be satisfied by the failure of
        // the round before.
        MagezineDao().deleteMagezineWithSid(93);
        recorder_.notes.clear();
    }
}

}  // namespace
