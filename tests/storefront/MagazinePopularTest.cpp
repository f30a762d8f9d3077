/*
 * Drives the magazine ranking screen inside a running test app and checks its table, its cells and
 * the screens reached from it. Most tests go through openRanking, which taps the home page's
 * button, waits for the server's entries and lays the window out, so cells can be read straight
 * afterwards. The test server's switches delay or fail chosen paths, and its log shows how often
 * the ranking was asked for. Shelf rows stored by a test and posted notifications decide what the
 * row buttons show. A second, parameterised suite repeats the opening at two screen sizes to check
 * the table's height.
 */
#include "platform/core/Settings.h"
#include "platform/media/RemoteImageView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "store/DownloadService.h"
#include "store/MagezineSaveModel.h"
#include "storefront/CustomButton.h"
#include "storefront/MagazinePopularCell.h"
#include "storefront/MagazinePopularView.h"
#include "storefront/MagazinePopularViewController.h"
#include "storefront/MagezineDetailViewController.h"
#include "tests/storefront/ShelfTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace shelftest;
using platform::ControlStateNormal;
using platform::IndexPath;
using platform::Point;
using platform::Rect;

namespace {

constexpr const char* kRankingPath = "/pelorareader/magazine2/popular";
// Used as the path to slow down in the button test, so that package downloads hang while the
// ranking itself, under another path, still answers quickly.
constexpr const char* kPackages = "/pelorareader/package/";
// The ranking of the sample catalogue, best first.
const std::vector<unsigned> kRanking = {1008, 3014, 3013, 6013, 1006, 5013, 4013, 2013, 3011, 5011};

// Lays the window's tree out first, so the visible rows are worked out from the current entries
// and scroll position. The pointers don't own the cells, so use them before the table changes
// again.
std::vector<MagazinePopularCell*> visibleCells(MagazinePopularView& table)
{
    std::vector<MagazinePopularCell*> cells;
    table.window()->layoutTree();
    for (auto& path : table.indexPathsForVisibleRows())
        cells.push_back(dynamic_cast<MagazinePopularCell*>(table.cellForRowAtIndexPath(path).get()));
    return cells;
}

// Gives null when the row has no cell or one of another type, which is why callers assert on it
// before the first use. The tests fetch the cell again after a tap, a scroll or a notification
// instead of keeping an earlier pointer, since the table may have rebuilt it.
MagazinePopularCell* cellOfRow(MagazinePopularView& table, int row)
{
    table.window()->layoutTree();
    return dynamic_cast<MagazinePopularCell*>(table.cellForRowAtIndexPath(IndexPath::forRow(row, 0)).get());
}

// Whether the button shows the picture of that name.
bool shows(const CustomButton& button, const std::string& picture)
{
    // Whatever owners the two calls return live until the end of this expression, so the raw
    // pointers stay valid during the comparison.
    return samePicture(button.imageForState(ControlStateNormal).get(), bundlePicture(picture).get());
}

// Meant to be polled through waitFor. A cover that stopped loading but still shows its placeholder
// counts as not loaded, so a failed picture makes the wait run out. With no visible rows the
// answer is true at once, so the entries must be there first.
bool coversLoaded(MagazinePopularView& table)
{
    for (auto* cell : visibleCells(table)) {
        auto& cover = *cell->magImageview;
        if (cover.isLoading() || cover.image() == cover.placeholderImage())
            return false;
    }
    return true;
}

// The ranking opened the way a reader opens it: the home page's button.
template <class Base> class RankingFixture : public Base {
protected:
    // Returns null when the button or the screen isn't found. ASSERT macros work only in functions
    // returning void, so failures here are reported with EXPECT and the caller asserts on the
    // result.
    std::shared_ptr<MagazinePopularViewController> openRanking()
    {
        auto& mainView = *this->navigation().viewControllers().front()->view();
        auto* button = platform::views::withText(mainView, "杂志排行");
        EXPECT_TRUE(button);
        if (!button)
            return nullptr;
        this->tapView(*button);
        // The template keyword is needed because top belongs to a base that depends on Base;
        // without it the compiler would read the < as a comparison.
        auto screen = this->template top<MagazinePopularViewController>();
        if (!screen || !screen->popularView())
            return nullptr;
        // A wait that runs out marks the test as failed but still returns the screen, so a caller
        // may go on with fewer entries.
        EXPECT_TRUE(this->waitFor([&] { return screen->popularView()->myArray().size() == kRanking.size(); }));
        this->window().layoutTree();
        return screen;
    }
    // A window point inside a row, at `x` of the row.
    static Point rowPoint(MagazinePopularView& table, int row, double x)
    {
        // The rectangle is in the table's own coordinates. Row 2 covers y 230 to 345, so its
        // middle is 287.5 before the conversion to the window.
        Rect r = table.rectForRowAtIndexPath(IndexPath::forRow(row, 0));
        return table.convertPointToView({x, r.midY()}, nullptr);
    }
};

class RankingTest : public RankingFixture<ShelfTest> {};

TEST_F(RankingTest, ListsTheRankingInTheServersOrderWithRankNumbersAndButtons)
{
    auto screen = openRanking();
    ASSERT_TRUE(screen);
    const auto& left = screen->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(left && left->customView());
    EXPECT_TRUE(platform::views::withText(*left->customView(), "杂志排行"));
    auto& table = *screen->popularView();
    EXPECT_EQ(table.superview(), screen->view().get());
    EXPECT_EQ(table.frame(), Rect(0, 0, 320, 416));
    EXPECT_EQ(table.separatorStyle(), platform::TableView::SeparatorStyle::None);
    EXPECT_TRUE(table.backgroundColor().isPattern());
    EXPECT_FALSE(table.backgroundView());

    ASSERT_EQ(table.myArray().size(), kRanking.size());
    for (size_t i = 0; i < kRanking.size(); ++i) {
        EXPECT_EQ(table.myArray()[i]->sid, kRanking[i]) << i;
        // Rows are 115 high without gaps: row 9 starts at 1035 and the ten rows take 1150, far
        // more than the table's 416, hence the scrolling further down.
        EXPECT_EQ(table.rectForRowAtIndexPath(IndexPath::forRow(int(i), 0)), Rect(0, 115.0 * i, 320, 115)) << i;
    }

    auto* first = cellOfRow(table, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->reuseIdentifier(), "magCell");
    EXPECT_EQ(first->numLable->text(), "1");
    EXPECT_EQ(first->model()->sid, 1008u);
    // The labels are compared with the cell's own model; the sid check above is what ties that
    // model to the first catalogue entry.
    EXPECT_EQ(first->nameLable->text(), *first->model()->name);
    EXPECT_EQ(first->periodLable->text(), *first->model()->period);
    EXPECT_EQ(first->dateLable->text(), *first->model()->date);
    EXPECT_EQ(first->magImageview->imageURL(), *first->model()->imageCover);
    // Not on the shelf: the download form, with a model made for the first download.
    const auto& issue = first->downBtn->buttonModel();
    ASSERT_TRUE(issue);
    EXPECT_EQ(issue->sid, 1008u);
    EXPECT_EQ(issue->name, first->model()->name);
    EXPECT_EQ(issue->logoPath, first->model()->imageCover);
    EXPECT_EQ(issue->fileUrl, first->model()->downLoadUrl);
    EXPECT_EQ(issue->downloadState, MagezineSaveModel::NotOnShelf);
    EXPECT_TRUE(shows(*first->downBtn, "download_btn"));

    // Waiting for the covers keeps placeholders out of the saved picture.
    ASSERT_TRUE(waitFor([&] { return coversLoaded(table); }));
    render();
    keepPng("ranking");

    // The tenth row shows 10, once scrolled to.
    table.scrollToRowAtIndexPath(IndexPath::forRow(9, 0), platform::TableView::ScrollPosition::Bottom, false);
    auto* tenth = cellOfRow(table, 9);
    ASSERT_TRUE(tenth);
    EXPECT_EQ(tenth->numLable->text(), "10");
    EXPECT_EQ(tenth->model()->sid, 5011u);
    ASSERT_TRUE(waitFor([&] { return coversLoaded(table); }));
    render();
    keepPng("ranking-bottom");
    // Scrolling and laying out again reused the entries already fetched.
    EXPECT_EQ(server_->log().count(kRankingPath), 1u);
}

TEST_F(RankingTest, RankNumbersComeFromTheRowWhateverTheEntriesHold)
{
    auto table = platform::View::create<MagazinePopularView>({0, 0, 320, 416});
    mainScreenView().addSubview(table);
    // The same entry twelve times, all with an id of 0: only the row counts.
    std::vector<MagazinePopularView::Model> entries(12, std::make_shared<MagazinePopularModel>());
    // Hands the entries straight to the table's answer handler, so the test doesn't depend on what
    // the server would send.
    table->getMagazineDownloadPopularSuccessed(entries);
    EXPECT_EQ(table->numberOfRowsInSection(0), 12);
    struct Case {
        int row;
        const char* rank;
    };
    for (const Case& c : {Case{0, "1"}, Case{1, "2"}, Case{9, "10"}, Case{11, "12"}}) {
        // Twelve rows don't fit in the table, so the row is scrolled into view before its cell is
        // asked for.
        table->scrollToRowAtIndexPath(IndexPath::forRow(c.row, 0), platform::TableView::ScrollPosition::Middle, false);
        auto* cell = cellOfRow(*table, c.row);
        ASSERT_TRUE(cell) << c.row;
        EXPECT_EQ(cell->numLable->text(), c.rank);
        EXPECT_EQ(table->tableViewHeightForRowAtIndexPath(*table, IndexPath::forRow(c.row, 0)), 115.0);
    }
    // An answer with nothing in it changes nothing.
    table->getMagazineDownloadPopularSuccessed({});
    EXPECT_EQ(table->numberOfRowsInSection(0), 12);
    table->removeFromSuperview();
}

TEST_F(RankingTest, ButtonsFollowTheStoredDownloadStateWithoutLeavingTheScreen)
{
    // Stored before the screen opens, so the buttons find it when they are first built. 3014 is
    // second in the ranking and therefore row 1.
    shelve(3014, MagezineSaveModel::Downloaded, 1.0);
    // Downloads stay under way while the test looks at them.
    server_->switches().setDelay(30, kPackages);
    auto screen = openRanking();
    ASSERT_TRUE(screen);
    auto& table = *screen->popularView();

    // Already on the shelf: the read form.
    auto* second = cellOfRow(table, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->downBtn->buttonModel()->downloadState, MagezineSaveModel::Downloaded);
    EXPECT_TRUE(shows(*second->downBtn, "read_btn"));

    // A download started from the first row shows as downloading at once.
    auto* first = cellOfRow(table, 0);
    ASSERT_TRUE(first && shows(*first->downBtn, "download_btn"));
    tapView(*first->downBtn);
    EXPECT_EQ(notes_->count("downloadStart"), 1);
    EXPECT_EQ(top<MagazinePopularViewController>(), screen);
    first = cellOfRow(table, 0);
    EXPECT_EQ(first->downBtn->buttonModel()->downloadState, MagezineSaveModel::Downloading);
    EXPECT_TRUE(shows(*first->downBtn, "download_status"));
    // The tap also stored a shelf row for the issue; the cancellation below hands that row to the
    // download service.
    EXPECT_TRUE(row(1008));
    render();
    keepPng("ranking-downloading");

    // Cancelled from the download overlay: the download form again.
    app().mDownloadService()->removeTask(row(1008));
    EXPECT_EQ(notes_->count("removeDownLoad"), 1);
    first = cellOfRow(table, 0);
    EXPECT_EQ(first->downBtn->buttonModel()->downloadState, MagezineSaveModel::NotOnShelf);
    EXPECT_TRUE(shows(*first->downBtn, "download_btn"));

    // Each of the five notifications rebuilds the buttons from the store.
    for (const char* name : MagazinePopularView::ChangeNotifications) {
        SCOPED_TRACE(name);
        auto before = cellOfRow(table, 1)->downBtn->buttonModel();
        platform::NotificationCenter::defaultCenter().post(name);
        auto after = cellOfRow(table, 1)->downBtn->buttonModel();
        // Compares the models themselves, not their contents: the state is Downloaded both times,
        // so only a new model proves that the button was rebuilt.
        EXPECT_NE(before, after);
        EXPECT_EQ(after->downloadState, MagezineSaveModel::Downloaded);
    }
    // Progress is not followed here.
    auto before = cellOfRow(table, 1)->downBtn->buttonModel();
    platform::NotificationCenter::defaultCenter().post("DownloadProcessing");
    EXPECT_EQ(cellOfRow(table, 1)->downBtn->buttonModel(), before);
}

TEST_F(RankingTest, TouchingARowOpensItsIssuesDetail)
{
    auto screen = openRanking();
    ASSERT_TRUE(screen);
    auto& table = *screen->popularView();
    // Row 2 is the third entry, 3013, and 160 is the middle of the 320 wide row.
    Point at = rowPoint(table, 2, 160);
    tap(at.x, at.y);
    auto detail = top<MagezineDetailViewController>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->magId(), 3013u);
    EXPECT_EQ(navigation().viewControllers().size(), 3u);
    // The button of a row is the button's, not the row's.
    navigation().popViewControllerAnimated(false);
    advance(0.5);
    ASSERT_EQ(top<MagazinePopularViewController>(), screen);
    shelve(3014, MagezineSaveModel::Downloaded, 1.0);
    // Storing the row after the screen opened isn't enough; the notification makes the table
    // rebuild its buttons from the store before the tap.
    platform::NotificationCenter::defaultCenter().post("downloadFinished");
    tapView(*cellOfRow(table, 1)->downBtn);
    EXPECT_FALSE(top<MagezineDetailViewController>());
    // The home page, the ranking and one new screen, which the line above shows isn't the detail.
    EXPECT_EQ(navigation().viewControllers().size(), 3u);
}

TEST_F(RankingTest, AFailedRankingLeavesAnEmptyTableAndNoMessage)
{
    server_->switches().setServerError(true, kRankingPath);
    auto* button = platform::views::withText(mainScreenView(), "杂志排行");
    ASSERT_TRUE(button);
    tapView(*button);
    auto screen = top<MagazinePopularViewController>();
    ASSERT_TRUE(screen && screen->popularView());
    // An empty table looks the same before and after the failure, so the server's log is what
    // tells that the request was made. Settling afterwards gives the failure time to be handled.
    ASSERT_TRUE(waitFor([&] { return server_->log().count(kRankingPath) > 0; }));
    settle();
    EXPECT_TRUE(screen->popularView()->myArray().empty());
    EXPECT_EQ(screen->popularView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
    // Asked once: no retry.
    advance(30);
    settle();
    EXPECT_EQ(server_->log().count(kRankingPath), 1u);
    render();
    keepPng("ranking-failed");
}

TEST_F(RankingTest, ATableGoneBeforeItsAnswerHearsNothing)
{
    server_->switches().setDelay(0.5, kRankingPath);
    std::weak_ptr<MagazinePopularView> gone;
    {
        auto table = platform::View::create<MagazinePopularView>({0, 0, 320, 416});
        gone = table;
        // Creating the table is enough to start its request. This makes sure the answer is still
        // pending when the scope ends and the table is released.
        EXPECT_TRUE(table->magazineDownloadPopularRequest()->hasCallsInFlight());
    }
    // Fails if the pending request or the notification registration kept the table alive.
    EXPECT_TRUE(gone.expired());
    // Neither the answer nor a notification reaches it.
    platform::NotificationCenter::defaultCenter().post("downloadStart");
    // Waits past the 0.5 delay, so the answer falls due after the table is gone. No check follows:
    // the test passes by getting through this.
    settle(1.0);
}

struct ScreenCase {
    const char* screen;
    double tableHeight;
};
// Found by googletest through the parameter's type, so a failing case is reported by its screen
// name instead of its raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.screen; }

// Based on AppTest because these tests call launch themselves, once the screen size is set.
class RankingScreenTest : public RankingFixture<testsupport::AppTest>, public testing::WithParamInterface<ScreenCase> {};

TEST_P(RankingScreenTest, TheTableLeavesOutTheStatusBarAndTheNavigationBar)
{
    // Has to come before launch, so that the app starts with this screen size.
    platform::Settings::shared().set("screen", GetParam().screen);
    launch();
    auto screen = openRanking();
    ASSERT_TRUE(screen && screen->popularView());
    EXPECT_EQ(screen->popularView()->frame(), Rect(0, 0, 320, GetParam().tableHeight));
    EXPECT_EQ(MagazinePopularViewController::tableFrame(), Rect(0, 0, 320, GetParam().tableHeight));
    // It fills the screen under the bar.
    EXPECT_EQ(screen->view()->frame().height(), GetParam().tableHeight);
    ASSERT_TRUE(waitFor([&] { return coversLoaded(*screen->popularView()); }));
    render();
    keepPng(std::string("ranking-") + GetParam().screen);
}

// The table is 64 shorter than the screen in both cases: 480 - 64 = 416 and 568 - 64 = 504. The
// generator makes names such as screen320x480; they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Screens, RankingScreenTest,
    testing::Values(ScreenCase{"320x480", 416}, ScreenCase{"320x568", 504}),
    [](const testing::TestParamInfo<ScreenCase>& info) { return std::string("screen") + info.param.screen; });

}  // namespace
