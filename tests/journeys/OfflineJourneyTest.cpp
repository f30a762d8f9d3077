// Offline and back: with the catalogue server gone mid-journey the screens
// answer from the response cache and a download fails cleanly; with the
// server back it resumes where it stopped and ends byte for byte as the
// server has it. And an app killed (SIGKILL) mid-download: started again,
// it shows the issue paused, and continues it.
#include "platform/core/Files.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "service/InterfaceCache.h"
#include "service/MySingleton.h"
#include "store/DataRoot.h"
#include "store/MagezineSaveModel.h"
#include "storefront/BookShelfViewCell.h"
#include "storefront/CustomButton.h"
#include "storefront/DownLoadInformView.h"
#include "storefront/MagezineDetailViewController.h"
#include "storefront/MainCategoryView.h"
#include "storefront/MainViewController.h"
#include "storefront/MyBookShelfView.h"
#include "storefront/SubCategoryListView.h"
#include "storefront/SubCategoryViewController.h"
#include "tests/journeys/JourneyTest.h"
#include "tests/storefront/ShelfTestSupport.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace journey {
namespace {

namespace files = platform::files;

constexpr const char* kCategory = "生活";
constexpr std::size_t kSlowPackage = 60000;
constexpr const char* kPackages = "/pelorareader/package/";
constexpr int kShelfPage = 3;
// What the killed app's process is told: the home it shares with this
// test and the server this test runs.
constexpr const char* kChildHome = "PELORA_JOURNEY_CHILD_HOME";
constexpr const char* kChildServer = "PELORA_JOURNEY_CHILD_SERVER";
constexpr const char* kChildTest = "KilledAppChild.DownloadsUntilKilled";

bool shows(const platform::Button& button, const std::string& picture)
{
    return shelftest::samePicture(
        button.imageForState(platform::ControlStateNormal).get(), shelftest::bundlePicture(picture).get());
}

// The byte offset a package request asked to start from, 0 for the whole.
std::size_t rangeStart(const catalogue::LoggedRequest& request)
{
    auto range = request.header("Range");
    if (!range || range->rfind("bytes=", 0) != 0)
        return 0;
    return std::strtoull(range->c_str() + 6, nullptr, 10);
}

class OfflineJourney : public JourneyTest {
protected:
    std::size_t partialBytes(unsigned sid) const
    {
        std::error_code error;
        auto size = std::filesystem::file_size(DataRoot::path("/Application/" + std::to_string(sid) + ".temp"), error);
        return error ? 0 : static_cast<std::size_t>(size);
    }
    std::shared_ptr<SubCategoryViewController> openCategory()
    {
        goToPage(1);
        auto categories = std::dynamic_pointer_cast<MainCategoryView>(mainScreen()->page(1));
        EXPECT_TRUE(waitFor([&] { return categories && !categories->arrayTotal().empty(); }));
        touchText(kCategory);
        auto category = top<SubCategoryViewController>();
        EXPECT_TRUE(category);
        if (category) {
            EXPECT_TRUE(waitFor([&] {
                const auto& titles = category->subCategoryListView();
                return titles && !titles->isLoading() && !titles->arrayTotal().empty();
            }));
        }
        return category;
    }
    BookShelfViewCell* firstShelfRow()
    {
        auto shelf = std::dynamic_pointer_cast<MyBookShelfView>(mainScreen()->page(kShelfPage));
        window().layoutTree();
        auto rows = shelf->myTable()->indexPathsForVisibleRows();
        return rows.empty() ? nullptr
                            : dynamic_cast<BookShelfViewCell*>(shelf->myTable()->cellForRowAtIndexPath(rows.front()).get());
    }
    std::shared_ptr<DownLoadInformView> overlay()
    {
        for (auto& view : navigation().view()->subviews())
            if (auto found = std::dynamic_pointer_cast<DownLoadInformView>(view))
                return found;
        return nullptr;
    }
};

TEST_F(OfflineJourney, OfflineAndBack)
{
    startAndWait();
    // Browsed while online: the home page, a category, an issue's detail.
    auto category = openCategory();
    ASSERT_TRUE(category);
    const size_t titles = category->subCategoryListView()->arrayTotal().size();
    back();
    goToPage(MainViewController::HomePage);
    auto detail = openCoverDetail();
    ASSERT_TRUE(detail);
    const unsigned sid = detail->magId();
    const std::string intro = detail->magezineIntro()->text();

    // A download under way when the server goes.
    server_->switches().setPackageBandwidth(kSlowPackage);
    touch(*detail->downReadButton());
    ASSERT_TRUE(waitFor([&] { return partialBytes(sid) > 0; }));
    server_->stop();
    ASSERT_TRUE(waitFor([&] { return downloadState(sid) == MagezineSaveModel::Failed; }));
    const std::size_t kept = partialBytes(sid);
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, packageBytes(sid).size());
    EXPECT_FALSE(files::exists(packageFile(sid)));
    EXPECT_TRUE(shows(*detail->downReadButton(), "download_again"));
    shot("download-failed-offline");
    back();

    // The screens opened again answer from the response cache.
    category = openCategory();
    ASSERT_TRUE(category);
    EXPECT_EQ(category->subCategoryListView()->arrayTotal().size(), titles);
    EXPECT_TRUE(visibleText("栖居"));
    shot("offline-category");
    back();
    goToPage(MainViewController::HomePage);
    detail = openCoverDetail();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->magezineIntro()->text(), intro);
    EXPECT_TRUE(shows(*detail->downReadButton(), "download_again"));
    shot("offline-detail");

    // The server back: the download goes on from where it stopped.
    ASSERT_TRUE(server_->restart());
    touch(*detail->downReadButton());
    ASSERT_TRUE(waitFor([&] { return downloadState(sid) == MagezineSaveModel::Downloaded && downloadPercent(sid) == 1.0; }, 30));
    settle(0.1);
    auto resumed = server_->log().last(kPackages);
    ASSERT_TRUE(resumed);
    EXPECT_GT(rangeStart(*resumed), 0u);
    EXPECT_LE(rangeStart(*resumed), kept);
    EXPECT_EQ(files::readFile(packageFile(sid)), packageBytes(sid));
    EXPECT_TRUE(shows(*detail->downReadButton(), "read_btn"));
    shot("downloaded-after-return");
}

// The app in a process of its own, the home and server this test gives
// it: it starts a download, which runs until the process is killed.
class KilledAppChild : public JourneyTest {};

TEST_F(KilledAppChild, DownloadsUntilKilled)
{
    const char* home = std::getenv(kChildHome);
    const char* server = std::getenv(kChildServer);
    if (!home || !server)
        GTEST_SKIP() << "run by the killed-app journey only";
    platform::Sandbox::setHome(home);
    InterfaceCache::sharedCache()->setStoragePath(
        files::join(platform::Sandbox::cachesDirectory(), InterfaceCache::folderName));
    platform::Settings::shared().set("catalogue_base_url", server);
    MySingleton::sharedSingleton().reset();
    startAndWait();
    auto detail = openCoverDetail();
    ASSERT_TRUE(detail);
    touch(*detail->downReadButton());
    // Until the end.
    waitFor([] { return false; }, 120);
}

TEST_F(OfflineJourney, KilledMidDownload)
{
    server_->switches().setPackageBandwidth(kSlowPackage);
    const unsigned sid = 1008;  // the first recommended cover
    // The child's temporary folders go with this test's.
    testsupport::ChildProcess app({"/proc/self/exe", std::string("--gtest_filter=") + kChildTest},
        {std::string(kChildHome) + "=" + platform::Sandbox::home(), std::string(kChildServer) + "=" + server_->baseUrl(),
            "TMPDIR=" + sandbox_->path()},
        sandbox_->file("child.log"));
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(testsupport::pollUntil([&] { return partialBytes(sid) > kSlowPackage; }, 60))
        << files::readFile(sandbox_->file("child.log")).value_or("");
    EXPECT_EQ(downloadState(sid), MagezineSaveModel::Downloading);
    app.signal(SIGKILL);
    EXPECT_EQ(app.waitForExit(), 128 + SIGKILL);
    const std::size_t kept = partialBytes(sid);
    ASSERT_GT(kept, 0u);

    // Started again: the issue is paused on the shelf, with what it had.
    startAndWait();
    EXPECT_EQ(downloadState(sid), MagezineSaveModel::Paused);
    goToPage(kShelfPage);
    BookShelfViewCell* row = firstShelfRow();
    ASSERT_TRUE(row && row->nm1());
    EXPECT_EQ(row->nm1()->sid, sid);
    EXPECT_TRUE(platform::views::isVisible(*row->bookViewCover1));
    shot("restarted-paused");

    // Continued from the shelf, it ends as the server has it.
    touch(*row->bookViewCover1);
    auto panel = overlay();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->mLable()->text(), "已经暂停下载");
    server_->switches().setPackageBandwidth(0);
    touch(*panel->downStateBtn());
    ASSERT_TRUE(waitFor([&] { return downloadState(sid) == MagezineSaveModel::Downloaded && downloadPercent(sid) == 1.0; }, 30));
    settle(0.1);
    auto resumed = server_->log().last(kPackages);
    ASSERT_TRUE(resumed);
    EXPECT_GT(rangeStart(*resumed), 0u);
    EXPECT_EQ(files::readFile(packageFile(sid)), packageBytes(sid));
    row = firstShelfRow();
    EXPECT_FALSE(platform::views::isVisible(*row->bookViewCover1));
    shot("restarted-finished");
}

}  // namespace
}  // namespace journey
