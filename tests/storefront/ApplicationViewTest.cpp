/*
 * Runs the leftmost page of the main screen, a table of recommended apps, against a test server
 * whose request log and fault switches the tests use. showApps() taps its way to the page,
 * flickUp() brings the table to rest, and pagesAsked() reads back from the log which pages were
 * requested. The paging tests follow that loop from rest to request to longer list, also with slow
 * and failing answers. The others cover a row's download button and its link check, a cell left
 * without an app, and a page released while its first call is still unanswered.
 */
#include "platform/core/UrlOpener.h"
#include "platform/media/RemoteImageView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "storefront/ApplicationCell.h"
#include "storefront/ApplicationView.h"
#include "storefront/MainViewController.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::IndexPath;
using platform::Point;
using platform::Rect;

namespace {

constexpr const char* kAppsPath = "/software/recommend_for/p_iphone";
constexpr const char* kRecordPath = "/software/download_record";
// Pages hold six, so the list comes as 6, 6 and 2: two full pages, then a short one that ends it.
constexpr uint32_t kSampleApps = 14;
// Window points: the strip under the bars, and the apps' table under it.
constexpr double kStripY = 64 + 15;
constexpr double kLeftNeighbourTabX = 40;
constexpr double kTableX = 160;

// Each test calls launch() itself, so that delays, server errors and the link handler can be set
// before the first request goes out.
class ApplicationViewTest : public testsupport::AppTest {
protected:
    void TearDown() override
    {
        // The download test's handler holds a reference to a vector local to that test, so it has
        // to go before another test opens a link.
        platform::UrlOpener::setHandler(nullptr);
        AppTest::TearDown();
    }

    // Relies on the main screen being the bottom of the navigation stack. The result is null if
    // another controller is there, and the callers here use it unchecked.
    std::shared_ptr<MainViewController> main() const
    {
        return std::dynamic_pointer_cast<MainViewController>(navigation().viewControllers().front());
    }
    // The leftmost page, shown the way a reader gets there: two taps on the tab left of the current one.
    std::shared_ptr<ApplicationView> showApps()
    {
        tap(kLeftNeighbourTabX, kStripY);
        tap(kLeftNeighbourTabX, kStripY);
        // Checks that the two taps were enough: offset 0 is the left edge of the strip of pages,
        // where page(0) lies.
        EXPECT_EQ(main()->DetailScrollView()->contentOffset(), (Point{0, 0}));
        auto page = std::dynamic_pointer_cast<ApplicationView>(main()->page(0));
        if (page)
            window().layoutTree();
        // Null when page 0 is not an ApplicationView, which is why the tests assert on it before
        // going on.
        return page;
    }
    // The pages asked for, in order. The first call of a run goes out before
    // any login and is sent again once logged in: unless `everyRequest`, it
    // is counted once.
    std::vector<uint32_t> pagesAsked(bool everyRequest = false) const
    {
        std::vector<uint32_t> pages;
        for (const auto& entry : server_->log().entries(kAppsPath)) {
            // A call sent before login carries the text "(null)" as its session. Skipping it
            // leaves its repeat after login, so a normal start reads as {0} and not {0, 0}.
            if (!everyRequest && entry.param("phpsessid") == "(null)")
                continue;
            EXPECT_EQ(entry.param("page-size"), "6");
            // A request without a page number becomes 999, which matches no expected list, so the
            // comparison fails and shows it.
            pages.push_back(static_cast<uint32_t>(std::stoul(entry.param("page-no").value_or("999"))));
        }
        return pages;
    }
    // A quick upward flick on the table (its content moves up), let come to rest.
    void flickUp(ApplicationView& page, double distance = 200)
    {
        Rect table = page.myTable()->convertRectToView(page.myTable()->bounds(), nullptr);
        // Starts 20 points above the table's lower edge, so the whole stroke lies on the table:
        // 200 points in 0.1 s, fast enough to leave it gliding.
        double bottom = table.maxY() - 20;
        input().drag({kTableX, bottom}, {kTableX, bottom - distance}, 0.1);
        // Time for the glide and any spring back to end. A page is asked for when the table rests,
        // so callers can look for the request straight after this.
        advance(4);
        EXPECT_FALSE(page.myTable()->isDecelerating());
    }
    ApplicationCell* cellOfRow(ApplicationView& page, int row)
    {
        // Rows that have just arrived get their cells in layout, so it has to run before a cell is
        // looked up. The result is a plain pointer that does not keep the cell alive, and is null
        // if there is no such cell.
        window().layoutTree();
        return dynamic_cast<ApplicationCell*>(page.myTable()->cellForRowAtIndexPath(IndexPath::forRow(row, 0)).get());
    }
    bool iconsLoaded(ApplicationView& page)
    {
        window().layoutTree();
        // Looks at the cells on screen only. With none on screen the answer is true, so callers
        // first wait until the apps are held.
        for (auto& cell : page.myTable()->visibleCells()) {
            auto* row = dynamic_cast<ApplicationCell*>(cell.get());
            if (!row || row->appImageview->isLoading() || !row->appImageview->image())
                return false;
        }
        return true;
    }
};

TEST_F(ApplicationViewTest, TheLeftmostPageShowsTheFirstSixApps)
{
    launch();
    auto page = showApps();
    ASSERT_TRUE(page);
    // The count of apps held is the sign that an answer has been taken in; the checks below depend
    // on it.
    ASSERT_TRUE(waitFor([&] { return page->myArray().size() == 6; }));
    // The total comes with the first page, so the page knows from the start that 14 apps exist
    // while it holds 6.
    EXPECT_EQ(page->numCount(), kSampleApps);
    EXPECT_EQ(page->pageNum(), 0u);
    EXPECT_EQ(page->pageSize(), 6u);
    EXPECT_EQ(pagesAsked(), std::vector<uint32_t>{0});
    EXPECT_TRUE(page->backgroundColor().isPattern());

    auto& table = *page->myTable();
    EXPECT_EQ(table.frame(), Rect(0, 0, 320, 384));
    EXPECT_EQ(table.separatorStyle(), platform::TableView::SeparatorStyle::None);
    EXPECT_FALSE(table.backgroundView());
    EXPECT_EQ(table.numberOfSections(), 1);
    EXPECT_EQ(table.numberOfRowsInSection(0), 6);
    // Rows are 62 points high: the sixth starts at 5 * 62 = 310 and ends at 372, short of the
    // table's 384.
    EXPECT_EQ(table.rectForRowAtIndexPath(IndexPath::forRow(5, 0)), Rect(0, 310, 320, 62));

    auto* first = cellOfRow(*page, 0);
    ASSERT_TRUE(first && first->nm());
    EXPECT_EQ(first->reuseIdentifier(), "cellIdentifier");
    EXPECT_EQ(first->accessoryType(), platform::TableViewCell::AccessoryType::None);
    EXPECT_EQ(first->nm()->sid, 1u);
    EXPECT_EQ(first->titleLable->text(), "口袋天气");
    EXPECT_EQ(first->intrLable->text(), "十五天天气预报，出门前看一眼");
    // The icon's address is the server's base address with the picture's path added.
    EXPECT_EQ(first->appImageview->imageURL(), server_->baseUrl() + "/pictures/icon/1.png");
    EXPECT_FALSE(first->titleLable->isHidden());

    ASSERT_TRUE(waitFor([&] { return iconsLoaded(*page); }));
    render();
    keepPng("apps");
}

TEST_F(ApplicationViewTest, RestsAtTheEndAskForOnePageAtATimeUntilAllAppsAreHeld)
{
    // Answers take a moment, so that rests while a page is on its way can be seen.
    server_->switches().setDelay(0.4, kAppsPath);
    launch();
    auto page = showApps();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return page->myArray().size() == 6; }));

    // Six rows are shorter than the table: a flick that comes to rest asks for page 1.
    flickUp(*page);
    EXPECT_TRUE(page->isRequestingPage());
    // The page number moves on when the request starts, not when its answer arrives; the list
    // still holds six apps here.
    EXPECT_EQ(page->pageNum(), 1u);
    ASSERT_TRUE(waitFor([&] { return pagesAsked().size() == 2; }));
    EXPECT_EQ(pagesAsked(), (std::vector<uint32_t>{0, 1}));
    // Rests while it is on its way ask for nothing more.
    flickUp(*page);
    flickUp(*page);
    ASSERT_TRUE(waitFor([&] { return page->myArray().size() == 12; }));
    // Gives a surplus request time to reach the server's log before the log is compared.
    settle();
    EXPECT_EQ(pagesAsked(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(page->pageNum(), 1u);

    // A rest within the list asks for nothing.
    auto& table = *page->myTable();
    // Twelve rows make 744 points in a table of 384, which leaves 360 to scroll. From the top, the
    // slow stroke of 60 points in 0.2 s stops well before that end.
    table.setContentOffset({0, 0});
    input().drag({kTableX, 400}, {kTableX, 340}, 0.2);
    EXPECT_TRUE(table.isDecelerating());
    advance(4);
    EXPECT_FALSE(ApplicationView::restsAtEnd(table));
    EXPECT_GT(table.contentOffset().y, 0);
    settle();
    EXPECT_EQ(pagesAsked(), (std::vector<uint32_t>{0, 1}));

    // Twelve held of fourteen: a rest at the end asks for page 2.
    flickUp(*page, 300);
    EXPECT_TRUE(ApplicationView::restsAtEnd(table));
    // The exact end is expected, so the spring back from any overshoot must be over by now.
    EXPECT_EQ(table.contentOffset().y, table.maximumContentOffset().y);
    ASSERT_TRUE(waitFor([&] { return pagesAsked().size() == 3; }));
    EXPECT_EQ(pagesAsked(), (std::vector<uint32_t>{0, 1, 2}));
    ASSERT_TRUE(waitFor([&] { return page->myArray().size() == kSampleApps; }));
    // The last app is number 14, so the short third page was added after the other twelve.
    EXPECT_EQ(page->myArray().back()->sid, 14u);
    EXPECT_EQ(table.numberOfRowsInSection(0), 14);

    // All held: no further page.
    flickUp(*page, 300);
    settle();
    EXPECT_EQ(pagesAsked(), (std::vector<uint32_t>{0, 1, 2}));
    ASSERT_TRUE(waitFor([&] { return iconsLoaded(*page); }));
    render();
    keepPng("apps-all");
}

TEST_F(ApplicationViewTest, AFailedPageIsAskedAgainAtTheNextRestAtTheEnd)
{
    // A server error is not a missing session: the failed first call is not sent again.
    server_->switches().setServerError(true, kAppsPath);
    launch();
    auto page = showApps();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return server_->log().count(kAppsPath) == 1; }));
    // The log shows that the call reached the server, not that the page has heard of the failure,
    // so the end of the request is awaited separately.
    ASSERT_TRUE(waitFor([&] { return !page->isRequestingPage(); }));
    EXPECT_TRUE(page->myArray().empty());
    EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
    // Not by itself.
    advance(30);
    settle();
    // Every request is counted here: the failed call went out before login, and the default count
    // would leave it out and give an empty list.
    EXPECT_EQ(pagesAsked(true), std::vector<uint32_t>{0});
    render();
    keepPng("apps-failed");

    // The first page, when the empty list is flicked.
    server_->switches().setServerError(false, kAppsPath);
    flickUp(*page);
    ASSERT_TRUE(waitFor([&] { return page->myArray().size() == 6; }));
    EXPECT_EQ(pagesAsked(true), (std::vector<uint32_t>{0, 0}));

    // A later page that fails is asked again, not skipped.
    server_->switches().setServerError(true, kAppsPath);
    flickUp(*page);
    // Waits for the failure to be taken in as well; a flick made while the page is still
    // requesting would ask for nothing.
    ASSERT_TRUE(waitFor([&] { return pagesAsked(true).size() == 3 && !page->isRequestingPage(); }));
    EXPECT_EQ(page->myArray().size(), 6u);
    server_->switches().setServerError(false, kAppsPath);
    flickUp(*page);
    ASSERT_TRUE(waitFor([&] { return page->myArray().size() == 12; }));
    EXPECT_EQ(pagesAsked(true), (std::vector<uint32_t>{0, 0, 1, 1}));
    // Index 6 is the first app of page 1. Number 7 there shows that the failed attempt neither
    // skipped a page nor added one twice.
    EXPECT_EQ(page->myArray()[6]->sid, 7u);
}

TEST_F(ApplicationViewTest, TheDownloadButtonRecordsTheAppAndOpensItsLinkOutside)
{
    std::vector<std::string> opened;
    // Stands in for the system's opener: the address is noted, and true reports it as opened.
    platform::UrlOpener::setHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    launch();
    auto page = showApps();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return page->myArray().size() == 6; }));
    auto* third = cellOfRow(*page, 2);
    ASSERT_TRUE(third && third->nm());
    tapView(*third->downBtn);
    // Checked without waiting, so the link must open on the tap itself and not on the answer to
    // the record.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], server_->baseUrl() + "/pages/app-3.html");
    EXPECT_EQ(opened[0], *third->nm()->downLoad);
    ASSERT_TRUE(waitFor([&] { return server_->log().count(kRecordPath) == 1; }));
    EXPECT_EQ(server_->log().last(kRecordPath)->param("id"), "3");
    // Nobody keeps the record: it goes by itself once answered.
    ASSERT_TRUE(waitFor([&] { return third->lastRecord().expired(); }));
    EXPECT_EQ(server_->log().count(kRecordPath), 1u);
    EXPECT_EQ(navigation().viewControllers().size(), 1u);

    // A link that is not a web address is recorded but not opened.
    third->nm()->downLoad = "file:///etc/passwd";
    tapView(*third->downBtn);
    // The second record shows that this tap was handled, so the unchanged count of opened links
    // below means a refusal and not a lost tap.
    ASSERT_TRUE(waitFor([&] { return server_->log().count(kRecordPath) == 2; }));
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_TRUE(waitFor([&] { return third->lastRecord().expired(); }));
}

// Needs no running app, since the check is a static function of the link's text alone.
TEST(ApplicationCellLinkTest, OnlyAbsoluteWebAddressesAreOpened)
{
    struct Case {
        const char* link;
        bool opened;
    };
    // The accepted links have an http or https scheme in either letter case, then "//" and a host.
    // Each refused one lacks a part of that or holds a space or line break, even when the rest is
    // well formed.
    const Case cases[] = {
        {"http://127.0.0.1:8080/pages/app-1.html", true},
        {"https://apps.example.com/app/id123?from=pelora#top", true},
        {"HTTPS://Apps.Example.com/x", true},
        {"http://example.com", true},
        {"", false},
        {"example.com/app", false},
        {"//example.com/app", false},
        {"/pages/app-1.html", false},
        {"http://", false},
        {"http:///etc/passwd", false},
        {"http:example.com", false},
        {"ftp://example.com/app.ipa", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"tel:10086", false},
        {"itms-apps://itunes.apple.com/app/id1", false},
        {"http://example.com/a b", false},
        {" http://example.com/", false},
        {"http://example.com/\n--help", false},
        {"-http://example.com", false},
    };
    // The link is printed in quotes so that an empty one, or one with a leading space, can be
    // recognised in the output.
    for (const Case& c : cases)
        EXPECT_EQ(ApplicationCell::isOpenableAppLink(c.link), c.opened) << '"' << c.link << '"';
}

TEST_F(ApplicationViewTest, ACellWithoutAnAppHidesItsIconAndTexts)
{
    launch();
    auto loaded = platform::InterfaceFile::load(ApplicationCell::InterfaceName, nullptr);
    ASSERT_TRUE(loaded) << loaded.error();
    auto cell = loaded.first<ApplicationCell>();
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->frame().height(), ApplicationCell::RowHeight);
    auto app = std::make_shared<AppRecommendModel>();
    app->name = "随手译";
    app->sIntro = "拍照即译，离线可用";
    cell->setNm(app);
    EXPECT_FALSE(cell->titleLable->isHidden());
    EXPECT_FALSE(cell->intrLable->isHidden());
    EXPECT_FALSE(cell->appImageview->isHidden());
    // Cleared after it has been filled, so the hiding is shown to work on a cell that had its
    // texts and icon visible.
    cell->setNm(nullptr);
    EXPECT_FALSE(cell->nm());
    EXPECT_TRUE(cell->titleLable->isHidden());
    EXPECT_TRUE(cell->intrLable->isHidden());
    EXPECT_TRUE(cell->appImageview->isHidden());
    // Its button then does nothing.
    cell->buttonAction(*cell->downBtn);
    settle();
    EXPECT_EQ(server_->log().count(kRecordPath), 0u);
}

TEST_F(ApplicationViewTest, APageGoneBeforeItsAnswerHearsNothing)
{
    server_->switches().setDelay(0.3, kAppsPath);
    launch();
    auto loaded = platform::InterfaceFile::load(ApplicationView::InterfaceName, main().get());
    ASSERT_TRUE(loaded) << loaded.error();
    // Only a weak pointer is kept, which leaves `loaded` as the page's owner.
    std::weak_ptr<ApplicationView> gone = loaded.first<ApplicationView>();
    auto request = gone.lock()->appRecommendRequest();
    // Loading the page is enough to start its first call; it was never put on screen.
    ASSERT_TRUE(request && request->hasCallsInFlight());
    // Drops the page while the answer is held back for 0.3 s. The request lives on through the
    // test's own pointer.
    loaded = {};
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(request->delegate());
    // Longer than the 0.3 s delay, so the answer comes in during this wait and finds no delegate.
    settle(0.8);
}

}  // namespace
