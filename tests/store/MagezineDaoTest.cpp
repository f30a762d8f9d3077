/*
 * Checks how MagezineDao keeps the shelf of issues: the values of a new row, the order of its
 * lists, its updates and deletes, and its behaviour while the database is locked. Rows are added
 * through one store object and often read through another, so the database file is what they
 * share. Where the stored form matters, or a lock is needed, a test opens its own raw connection
 * to the same file. The lists are compared whole, so a test relies on starting with an empty
 * shelf.
 */
#include "platform/core/Files.h"
#include "store/DataRoot.h"
#include "store/MagezineDao.h"
#include "tests/store/StoreTestSupport.h"

#include <atomic>
#include <thread>

using namespace platform;

namespace {

class MagezineDaoTest : public testsupport::PlatformTest {
protected:
    // Without a name the model is named after its sid, so 42 gives "期刊 42". The state, progress
    // and date are not set here, which lets the tests see what a new row starts with.
    static std::shared_ptr<MagezineSaveModel> issue(unsigned sid, const std::string& name = "")
    {
        auto model = std::make_shared<MagezineSaveModel>();
        model->sid = sid;
        model->name = name.empty() ? "期刊 " + std::to_string(sid) : name;
        model->logoPath = "http://127.0.0.1/cover/" + std::to_string(sid) + ".jpg";
        model->fileUrl = "http://127.0.0.1/package/" + std::to_string(sid) + ".zip";
        return model;
    }
    static bool add(unsigned sid, const std::string& name = "")
    {
        return MagezineDao().addMagezineWithMagezinSaveModel(issue(sid, name));
    }
    static std::vector<unsigned> sids(const std::vector<std::shared_ptr<MagezineSaveModel>>& models)
    {
        std::vector<unsigned> result;
        for (auto& model : models)
            result.push_back(model->sid);
        return result;
    }
};

TEST_F(MagezineDaoTest, ANewRowStartsDownloadingUnreadNeverOpenedWithNothingReceived)
{
    ASSERT_TRUE(add(42, "读者 2013 第1期"));
    auto row = MagezineDao().getTheMagezineWithSid(42);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->sid, 42u);
    EXPECT_EQ(row->name, "读者 2013 第1期");
    EXPECT_EQ(row->logoPath, "http://127.0.0.1/cover/42.jpg");
    EXPECT_EQ(row->fileUrl, "http://127.0.0.1/package/42.zip");
    EXPECT_FALSE(row->filePath);
    EXPECT_FALSE(row->dateString);
    EXPECT_EQ(row->downloadState, 0u);
    EXPECT_EQ(row->downloadPercent, 0.0);
    EXPECT_EQ(row->readState, 0);

    // Numbers bound as text are stored as numbers by the columns' types.
    storetest::RawDatabase raw(DataRoot::databasePath());
    // typeof gives the text 'null' for a NULL value, so the joined string stays whole; joining the
    // NULL columns themselves would make the entire result NULL.
    EXPECT_EQ(raw.value("select typeof(sid) || ',' || typeof(downloadState) || ',' || typeof(contentLength) || ',' || "
                        "typeof(percentDown) || ',' || typeof(readState) || ',' || typeof(filePath) || ',' || "
                        "typeof(dateString) from Magezine"),
        "integer,integer,real,real,integer,null,null");
}

TEST_F(MagezineDaoTest, AbsentIssueIsNoneAndFour)
{
    MagezineDao store;
    EXPECT_FALSE(store.getTheMagezineWithSid(9));
    // 4 is the answer for an issue without a row, apart from the states 0 to 3 that these tests
    // store.
    EXPECT_EQ(store.HasTheBookDownloadWithSid(9), 4);
    EXPECT_TRUE(store.updateTheStateWithSid(9, 2));  // runs, changes nothing
    EXPECT_EQ(store.HasTheBookDownloadWithSid(9), 4);
    store.deleteMagezineWithSid(9);
}

TEST_F(MagezineDaoTest, TextsAreStoredAsGivenWhateverTheyHold)
{
    // Pasted into a statement, the quote would end the text literal and the DELETE would empty the
    // table. The name must come back unchanged and both rows must remain.
    const std::string hostile = "x', 1); DELETE FROM Magezine; --\"";
    ASSERT_TRUE(add(1, "first"));
    ASSERT_TRUE(add(2, hostile));
    MagezineDao store;
    EXPECT_EQ(store.getTheMagezineWithSid(2)->name, hostile);
    EXPECT_EQ(store.getAllTheMagezine().size(), 2u);
}

TEST_F(MagezineDaoTest, ShelfListsMostRecentlyInsertedFirstAndAReDownloadComesFirst)
{
    for (unsigned sid : {10u, 20u, 30u})
        ASSERT_TRUE(add(sid));
    MagezineDao store;
    EXPECT_EQ(sids(store.getAllTheMagezine()), (std::vector<unsigned> {30, 20, 10}));
    // Adding issue 10 again puts it ahead of 30 and 20, so the order follows insertion and not
    // sid.
    store.deleteMagezineWithSid(10);
    ASSERT_TRUE(add(10));
    EXPECT_EQ(sids(store.getAllTheMagezine()), (std::vector<unsigned> {10, 30, 20}));
}

TEST_F(MagezineDaoTest, NotDoneListsEveryStateButDownloaded)
{
    MagezineDao store;
    for (unsigned state : {0u, 1u, 2u, 3u, 1u}) {
        // The sid comes from the number of rows so far, giving 100 to 104. Issues 101 and 104 get
        // state 1 and drop out, and the rest are listed oldest first, the reverse of the shelf's
        // order.
        unsigned sid = 100 + unsigned(store.getAllTheMagezine().size());
        ASSERT_TRUE(store.addMagezineWithMagezinSaveModel(issue(sid)));
        ASSERT_TRUE(store.updateTheStateWithSid(sid, state));
    }
    auto notDone = store.getAllDownloadStatusNotDone();
    EXPECT_EQ(sids(notDone), (std::vector<unsigned> {100, 102, 103}));
    for (auto& model : notDone)
        EXPECT_NE(model->downloadState, 1u);
}

TEST_F(MagezineDaoTest, FirstThreeAreTheLatestOpenedWhateverTheArgument)
{
    MagezineDao store;
    struct Opened {
        unsigned sid;
        std::optional<double> when;
    };
    // By opening time the order is 5 (4000), 3 (3000.25), 4 (2000), 1 (1000.5). Issue 1 is fourth
    // and is cut off, and issue 2 has no time and must not appear.
    for (auto o : {Opened {1, 1000.5}, Opened {2, std::nullopt}, Opened {3, 3000.25}, Opened {4, 2000.0},
             Opened {5, 4000.0}}) {
        ASSERT_TRUE(store.addMagezineWithMagezinSaveModel(issue(o.sid)));
        if (o.when) {
            ASSERT_TRUE(store.updateTheStateWithSid(o.sid, o.when, 1));
        }
    }
    for (unsigned argument : {0u, 1u, 4u})
        EXPECT_EQ(sids(store.getTheFirstThreeByDownloadState(argument)), (std::vector<unsigned> {5, 3, 4}));

    auto opened = store.getTheMagezineWithSid(3);
    EXPECT_EQ(opened->dateString, 3000.25);
    EXPECT_EQ(opened->readState, 1);
    EXPECT_FALSE(store.getTheMagezineWithSid(2)->dateString);
}

TEST_F(MagezineDaoTest, UpdatesStoreTheirNumbersWithTheirFormats)
{
    ASSERT_TRUE(add(5));
    MagezineDao store;
    ASSERT_TRUE(store.updateTheStateWithSid(5, 3));
    ASSERT_TRUE(store.updateContentLength(1234567.0, 5));
    ASSERT_TRUE(store.updatePercentDown(0.1234567, 5));
    EXPECT_EQ(store.HasTheBookDownloadWithSid(5), 3);
    auto row = store.getTheMagezineWithSid(5);
    EXPECT_EQ(row->downloadState, 3u);
    EXPECT_DOUBLE_EQ(row->downloadPercent, 0.123457);  // six decimals
    storetest::RawDatabase raw(DataRoot::databasePath());
    // The column holds a real, so SQLite turns the value into text with a decimal point.
    EXPECT_EQ(raw.value("select contentLength from Magezine where sid = 5"), "1234567.0");
}

TEST_F(MagezineDaoTest, DuplicateRowsReadTheFirstAndChangeTogether)
{
    // The same sid may be added twice. A lookup then returns the earlier row, while an update or a
    // delete acts on both.
    ASSERT_TRUE(add(8, "first"));
    ASSERT_TRUE(add(8, "second"));
    MagezineDao store;
    EXPECT_EQ(store.getTheMagezineWithSid(8)->name, "first");
    ASSERT_TRUE(store.updateTheStateWithSid(8, 2));
    for (auto& row : store.getAllTheMagezine())
        EXPECT_EQ(row->downloadState, 2u);
    store.deleteMagezineWithSid(8);
    EXPECT_TRUE(store.getAllTheMagezine().empty());
}

TEST_F(MagezineDaoTest, ABusyDatabaseIsWaitedForWhileItFrees)
{
    ASSERT_TRUE(add(3));
    storetest::RawDatabase other(DataRoot::databasePath());
    // The exclusive transaction keeps the store's connection from using the database until COMMIT.
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
    std::atomic<bool> started {false};
    std::thread writer([&] {
        started = true;
        MagezineDao store;
        EXPECT_TRUE(store.updateTheStateWithSid(3, 1));
    });
    // Waits until the writer thread is running, then holds the lock a further 100 ms, so that the
    // update has time to run into it and wait.
    while (!started)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(other.exec("COMMIT"));
    // The join comes before the final check, which would otherwise race with the update.
    writer.join();
    EXPECT_EQ(MagezineDao().HasTheBookDownloadWithSid(3), 1);
}

TEST_F(MagezineDaoTest, ADatabaseBusyForTooLongFailsTheOperation)
{
    ASSERT_TRUE(add(3));
    MagezineDao store;
    storetest::RawDatabase other(DataRoot::databasePath());
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
    // The lock is held by this same thread, so it cannot be freed during the call; the store has
    // to give up waiting and report failure.
    EXPECT_FALSE(store.updateTheStateWithSid(3, 1));
    // A failed read gives the same 4 as a missing row. After the COMMIT the state is still 0, so
    // the refused update left no trace.
    EXPECT_EQ(store.HasTheBookDownloadWithSid(3), 4);  // nothing readable while locked
    ASSERT_TRUE(other.exec("COMMIT"));
    EXPECT_EQ(store.HasTheBookDownloadWithSid(3), 0);
}

}  // namespace
