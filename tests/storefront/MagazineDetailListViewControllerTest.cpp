/*
 * Follows the screens that list a title's issues, one opened by title and one by barcode, from the
 * first request to the last page, with their header, fold and download buttons. The helpers take
 * either screen as an IssueListViewController: row 0 is the header with the current issue, and the
 * rows below are back issues. Building the last row asks for the next page while more are
 * expected. Some tests let the test server answer; others hold its replies back and hand built
 * pages straight to the screen's success method. Download notifications redraw the buttons and are
 * counted by a note log.
 */
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/media/RemoteImageView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "store/MagezineDao.h"
#include "storefront/BarSearchDetailViewController.h"
#include "storefront/CustomButton.h"
#include "storefront/DownLoadInformView.h"
#include "storefront/IntroductionFold.h"
#include "storefront/MagazineDetailListHistoryViewCell.h"
#include "storefront/MagazineDetailListViewCell.h"
#include "storefront/MagazineDetailListViewController.h"
#include "tests/storefront/ShelfTestSupport.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace platform;

namespace {

// A prefix: counting on it alone covers every page asked for, while a title and a page number
// after it pick out a single request.
constexpr const char* kIssuesPath = "/pelorareader/magazine2/magazines/";
constexpr const char* kBarcodePath = "/pelorareader/magazine2/d1code/";
// The sample title with eight issues (the current one and seven back
// issues, five to a page) and the one with a single issue, whose barcode is
// an ISBN-13.
constexpr uint32_t kEightIssues = 101;
constexpr uint32_t kOneIssue = 502;
constexpr const char* kIsbn = "9787512345676";

// Compares the button's normal picture with the bundle's picture of that name, which is how the
// tests read the state a button shows.
bool shows(const Button& button, const std::string& name)
{
    return shelftest::samePicture(button.imageForState(ControlStateNormal).get(), shelftest::bundlePicture(name).get());
}

// Having an image is not enough: the placeholder is one as well, so it has to have been replaced.
bool showsLoadedPicture(const RemoteImageView* view)
{
    return view && view->image() && view->image() != view->placeholderImage() && !view->isLoading();
}

// A page as the catalogue answers it: the current issue (none when `top` is
// false) and `backIssues` back issues numbered from `firstBack`.
std::shared_ptr<MagezineDetailModel> page(bool top, int backIssues, uint32_t firstBack = 9000, std::string intro = "简介")
{
    auto model = std::make_shared<MagezineDetailModel>();
    if (top) {
        model->sid = 8999;
        model->name = "样刊";
        model->period = "最新一期";
        model->intro = std::move(intro);
        model->downLoadUrl = "http://127.0.0.1:1/package/8999.zip";
    }
    if (backIssues > 0) {
        // Stays unset for zero back issues, which differs from an empty list; the screen has to
        // turn it into an empty list.
        model->historyArray.emplace();
        for (int i = 0; i < backIssues; ++i) {
            auto issue = std::make_shared<MagezineDetailModel>();
            issue->sid = firstBack + static_cast<uint32_t>(i);
            issue->period = "第" + std::to_string(issue->sid) + "期";
            issue->downLoadUrl = "http://127.0.0.1:1/package/" + std::to_string(issue->sid) + ".zip";
            model->historyArray->push_back(issue);
        }
    }
    return model;
}

class IssueListTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        launch();
        // The log starts after the launch, so it holds no notes from the start-up, and TearDown
        // lets it go before the app.
        notes_ = std::make_unique<shelftest::NoteLog>();
    }
    void TearDown() override
    {
        notes_.reset();
        AppTest::TearDown();
    }

    // Pushes a screen and waits out the push animation; the layout pass then builds the cells that
    // the helpers below look up.
    template <class Screen, class... Args>
    std::shared_ptr<Screen> push(const char* nib, Args... args)
    {
        auto screen = ViewController::create<Screen>(nib, args...);
        navigation().pushViewController(screen, true);
        advance(0.5);
        window().layoutTree();
        return screen;
    }
    // Pass false for wait when the replies are held back, or the wait for the model runs out and
    // fails the test.
    std::shared_ptr<MagazineDetailListViewController> openList(uint32_t magId, const std::string& name, bool wait = true)
    {
        auto screen = push<MagazineDetailListViewController>("MagazineDetailListViewController", magId, name);
        if (wait) {
            EXPECT_TRUE(waitFor([&] { return screen->magazineDetailModel() != nullptr; }));
        }
        window().layoutTree();
        return screen;
    }
    // Counts the header too: 5 back issues give 6 rows.
    static int rows(IssueListViewController& screen) { return screen.mtableView()->numberOfRowsInSection(0); }
    void scrollTo(IssueListViewController& screen, bool bottom)
    {
        auto& table = *screen.mtableView();
        table.setContentOffset(bottom ? table.maximumContentOffset() : table.minimumContentOffset());
        window().layoutTree();
    }
    static MagazineDetailListViewCell* header(IssueListViewController& screen)
    {
        // Null while the header is scrolled out of view, which the fold test relies on. A reload
        // can put another cell in place, so look it up again afterwards.
        return dynamic_cast<MagazineDetailListViewCell*>(screen.mtableView()->cellForRowAtIndexPath({0, 0}).get());
    }
    static MagazineDetailListHistoryViewCell* row(IssueListViewController& screen, int r)
    {
        return dynamic_cast<MagazineDetailListHistoryViewCell*>(screen.mtableView()->cellForRowAtIndexPath({0, r}).get());
    }
    // Shows row `r` near the top of the table.
    void reveal(IssueListViewController& screen, int r)
    {
        screen.mtableView()->scrollToRowAtIndexPath({0, r}, TableView::ScrollPosition::Top, false);
        window().layoutTree();
    }
    size_t requests(const std::string& path) const { return server_->log().count(path); }
    // What follows the last slash is the page number of the request made most recently.
    std::string pageAsked(const MagazineDetailListViewController& screen) const
    {
        const auto& url = screen.mMagazinesInterface()->interfaceUrl();
        return url.substr(url.rfind('/') + 1);
    }

    std::unique_ptr<shelftest::NoteLog> notes_;
};

// Eight issues make 7 back issues. The first page brings 5, so there are 6 rows; the second brings
// the other 2 and makes 8.
TEST_F(IssueListTest, ATitlesIssuesShowTheCurrentOneOnTopAndPageInTheBackIssues)
{
    auto screen = openList(kEightIssues, "霓裳志");
    EXPECT_TRUE(views::withText(*navigation().view(), "霓裳志"));
    EXPECT_EQ(requests(kIssuesPath), 1u);
    EXPECT_EQ(requests(std::string(kIssuesPath) + "101/1"), 1u);
    EXPECT_EQ(screen->totalItemsAmount(), 7);
    EXPECT_EQ(screen->historyCount(), 5u);
    EXPECT_EQ(rows(*screen), 6);
    // The page to ask for next, not the one shown; it moves to 3 as soon as page 2 is asked for.
    EXPECT_EQ(screen->pageNum(), 2);
    EXPECT_TRUE(screen->hasMorePage());
    EXPECT_FALSE(screen->isGettingNextPage());

    auto* top = header(*screen);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->frame().height(), 300);
    EXPECT_EQ(top->titleLabel->text(), "霓裳志");
    EXPECT_EQ(top->dateLabel->text(), "2013年第8期");
    EXPECT_EQ(top->viewDetailImageView->imageURL(), server_->baseUrl() + "/pictures/detail/1008.jpg");
    EXPECT_FALSE(top->downloadBtn->isHidden());
    EXPECT_EQ(top->downloadBtn->buttonModel()->sid, 1008u);
    auto* first = row(*screen, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frame().height(), 98);
    EXPECT_EQ(first->titleLabel->text(), "霓裳志");
    EXPECT_EQ(first->dateLabel->text(), "2013年第7期");
    EXPECT_EQ(first->coverImageView->imageURL(), server_->baseUrl() + "/pictures/cover/1007.jpg");
    EXPECT_EQ(first->readBtn->buttonModel()->sid, 1007u);
    EXPECT_EQ(first->readBtn->buttonModel()->name, "霓裳志");
    EXPECT_TRUE(shows(*first->readBtn, "download_btn"));
    ASSERT_TRUE(waitFor([&] {
        return showsLoadedPicture(top->viewDetailImageView.get()) && showsLoadedPicture(first->coverImageView.get());
    }));
    render();
    keepPng("issue-list");
    // A notification rebuilds the rows without bringing back their placeholders.
    NotificationCenter::defaultCenter().post("downloadFailed");
    window().layoutTree();
    EXPECT_TRUE(showsLoadedPicture(header(*screen)->viewDetailImageView.get()));
    EXPECT_TRUE(showsLoadedPicture(row(*screen, 1)->coverImageView.get()));

    // The last row asks for the next page, once.
    scrollTo(*screen, true);
    EXPECT_TRUE(screen->isGettingNextPage());
    EXPECT_EQ(screen->pageNum(), 3);
    ASSERT_TRUE(waitFor([&] { return rows(*screen) == 8; }));
    EXPECT_EQ(requests(std::string(kIssuesPath) + "101/2"), 1u);
    EXPECT_FALSE(screen->hasMorePage());
    // The last row comes into view again with all 7 loaded, so the count of requests must stay at
    // 2.
    scrollTo(*screen, true);
    settle();
    EXPECT_EQ(requests(kIssuesPath), 2u);
    auto* last = row(*screen, 7);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->dateLabel->text(), "2013年第1期");
    ASSERT_TRUE(waitFor([&] { return showsLoadedPicture(last->coverImageView.get()); }));
    render();
    keepPng("issue-list-bottom");
}

// Hands each screen a series of answers and checks after each whether another page is asked for.
// With a total of 25 and pages of 10, 10 and 4, pages 2 and 3 are asked for and the 24th back
// issue ends it. A reply whose page-num equals the next page ends it too, here after 10 of 24. An
// empty page does not: with 5 of 7 loaded, page 3 is still asked for.
TEST_F(IssueListTest, PagingFollowsTheCountsAndThePageNumbersOfTheAnswers)
{
    // The real first page never comes: the test answers every page itself.
    server_->switches().setDelay(60, kIssuesPath);
    struct Answer {
        int backIssues;
        uint32_t pageNum;           // the reply's page-num
        const char* askedAfter;     // the page asked for once the last row is built; "" for none
    };
    struct Case {
        const char* name;
        bool top;
        uint32_t total;
        std::vector<Answer> answers;
        int totalItems;
    };
    const Case cases[] = {
        {"total 0", false, 0, {{0, 1, ""}}, 0},
        {"total 1", true, 1, {{0, 1, ""}}, 0},
        {"total 25 in pages of 10", true, 25, {{10, 1, "2"}, {10, 2, "3"}, {4, 3, ""}}, 24},
        {"page-num equal to the next page", true, 25, {{10, 2, ""}}, 24},
        {"a page without back issues", true, 8, {{5, 1, "2"}, {0, 2, "3"}, {2, 3, ""}}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = openList(kEightIssues, "霓裳志", false);
        uint32_t next = 9000;
        for (const auto& answer : c.answers) {
            // A new request replaces this object, so comparing it afterwards tells whether one was
            // made.
            auto asked = screen->mMagazinesInterface();
            screen->getMagazinesSuccess(page(c.top, answer.backIssues, next), c.total, answer.pageNum);
            // Keeps the sids running on from page to page; next - 9000 is the number of back
            // issues given so far.
            next += static_cast<uint32_t>(answer.backIssues);
            // One less than the total, for the current issue, but 0 for a total of 0 and not -1.
            EXPECT_EQ(screen->totalItemsAmount(), c.totalItems);
            // A last row already on screen asks at once; another, once it is built.
            scrollTo(*screen, true);
            if (*answer.askedAfter) {
                EXPECT_NE(screen->mMagazinesInterface(), asked);
                EXPECT_EQ(pageAsked(*screen), answer.askedAfter);
                EXPECT_TRUE(screen->isGettingNextPage());
            } else {
                EXPECT_EQ(screen->mMagazinesInterface(), asked);
                EXPECT_FALSE(screen->hasMorePage());
            }
        }
        EXPECT_EQ(rows(*screen), 1 + static_cast<int>(next - 9000));
        ASSERT_TRUE(screen->magazineDetailModel()->historyArray);
        EXPECT_EQ(screen->magazineDetailModel()->historyArray->size(), next - 9000);
        navigation().popViewControllerAnimated(false);
        advance(0.5);
    }
}

// Asking for page 2 moves pageNum on to 3; the failure has to put it back to 2, or the next
// request would skip the missing page.
TEST_F(IssueListTest, AFailedPageIsAskedForAgainAndNotSkipped)
{
    const std::string second = std::string(kIssuesPath) + "101/2";
    server_->switches().setFailureWithBody(true, second);
    auto screen = openList(kEightIssues, "霓裳志");
    scrollTo(*screen, true);
    ASSERT_TRUE(waitFor([&] { return requests(second) == 1 && !screen->isGettingNextPage(); }));
    EXPECT_EQ(rows(*screen), 6);
    EXPECT_TRUE(screen->hasMorePage());
    EXPECT_EQ(screen->pageNum(), 2);

    // The next time the last row is built, the same page is asked for.
    server_->switches().setFailureWithBody(false, second);
    // Going up first takes the last row out of view, so that coming down builds it again and
    // triggers the retry.
    scrollTo(*screen, false);
    scrollTo(*screen, true);
    ASSERT_TRUE(waitFor([&] { return rows(*screen) == 8; }));
    EXPECT_EQ(requests(second), 2u);
    EXPECT_EQ(requests(std::string(kIssuesPath) + "101/3"), 0u);
    EXPECT_FALSE(screen->hasMorePage());
}

TEST_F(IssueListTest, TheLastRowBuiltAgainWhileItsPageIsOnItsWayAsksForNothingMore)
{
    auto screen = openList(kEightIssues, "霓裳志");
    // The delay keeps page 2 on its way through the whole loop, which brings the last row into
    // view three times. One request for each of the two pages makes 2.
    server_->switches().setDelay(1.0, std::string(kIssuesPath) + "101/2");
    for (bool bottom : {true, false, true, false, true})
        scrollTo(*screen, bottom);
    ASSERT_TRUE(waitFor([&] { return rows(*screen) == 8; }));
    EXPECT_EQ(requests(kIssuesPath), 2u);
}

TEST_F(IssueListTest, ATitleWithOneIssueShowsOnlyItsHeader)
{
    auto screen = openList(kOneIssue, "墨香书评");
    EXPECT_EQ(rows(*screen), 1);
    EXPECT_EQ(screen->totalItemsAmount(), 0);
    EXPECT_FALSE(screen->hasMorePage());
    // No back issues is an empty list, not a missing one.
    ASSERT_TRUE(screen->magazineDetailModel()->historyArray);
    EXPECT_TRUE(screen->magazineDetailModel()->historyArray->empty());
    EXPECT_EQ(header(*screen)->titleLabel->text(), "墨香书评");
    settle();
    EXPECT_EQ(requests(kIssuesPath), 1u);
}

TEST_F(IssueListTest, BeforeTheFirstAnswerTheHeaderShowsNoIssueAndItsButtonNothing)
{
    // Keeps the server's own answer away, so the header can be seen without a model.
    server_->switches().setDelay(60, kIssuesPath);
    auto screen = openList(kEightIssues, "霓裳志", false);
    EXPECT_EQ(rows(*screen), 1);
    auto* top = header(*screen);
    ASSERT_TRUE(top);
    EXPECT_TRUE(top->downloadBtn->isHidden());
    // The notification redraws the header's button with no issue behind it; it must stay hidden.
    NotificationCenter::defaultCenter().post("downloadStart");
    window().layoutTree();
    EXPECT_TRUE(header(*screen)->downloadBtn->isHidden());
    EXPECT_FALSE(header(*screen)->downloadBtn->buttonModel());
    // A current issue without a package offers nothing either; its back issues do.
    auto answer = page(true, 1);
    answer->downLoadUrl.reset();
    // Total 2 is the current issue and one back issue. The missing package hides the header's
    // button and leaves row 1 alone.
    screen->getMagazinesSuccess(answer, 2, 1);
    window().layoutTree();
    EXPECT_TRUE(header(*screen)->downloadBtn->isHidden());
    EXPECT_FALSE(row(*screen, 1)->readBtn->isHidden());
}

// The screen and not the cell keeps the fold: it is opened with the header in view, must survive a
// notification with the header out of view, and is closed while the header is out of view again.
TEST_F(IssueListTest, TheHeadersFoldIsTheScreensWhereverItsCellIs)
{
    auto screen = openList(kEightIssues, "霓裳志");
    auto* top = header(*screen);
    ASSERT_TRUE(top);
    auto& mark = *top->introExpensiveBtn;
    // Reloads give the mark its action again: still one.
    screen->refreshButton();
    screen->refreshButton();
    window().layoutTree();
    // The same cell must come back, or the count below would say nothing about actions added by
    // repeated reloads.
    ASSERT_EQ(header(*screen), top);
    EXPECT_EQ(mark.actionCount(ControlEventTouchUpInside), 1u);

    const double unfolded = IntroductionFold::unfoldedHeight(*top->magezineIntro);
    ASSERT_GT(unfolded, IntroductionFold::kFoldedHeight);
    tapView(mark);
    window().layoutTree();
    EXPECT_EQ(top->magezineIntro->frame().height(), unfolded);
    EXPECT_EQ(mark.frame().y(), top->magezineIntro->frame().y() + unfolded + IntroductionFold::kMarkGap);
    // The row ends at the mark's lower edge, cut down to a whole point.
    EXPECT_EQ(screen->detailCellHeight(), static_cast<int>(std::floor(mark.frame().maxY())));
    EXPECT_EQ(screen->mtableView()->rectForRowAtIndexPath({0, 0}).height(), screen->detailCellHeight());
    EXPECT_TRUE(shows(mark, "collapse"));
    render();
    keepPng("issue-list-unfolded");

    // Off screen the header keeps its fold, and folds from the screen's state.
    scrollTo(*screen, true);
    ASSERT_FALSE(header(*screen));
    NotificationCenter::defaultCenter().post("stopDownLoad");
    scrollTo(*screen, false);
    top = header(*screen);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->magezineIntro->frame().height(), unfolded);
    EXPECT_TRUE(shows(*top->introExpensiveBtn, "collapse"));

    // Row 3 at the top puts the header out of view, so the action has to work on the screen's
    // state; the header takes it up when it is shown again.
    reveal(*screen, 3);
    ASSERT_FALSE(header(*screen));
    screen->introExpensiveBtnAction(*top->introExpensiveBtn);
    advance(0.5);
    EXPECT_EQ(screen->detailCellHeight(), 300);
    scrollTo(*screen, false);
    top = header(*screen);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->magezineIntro->frame().height(), IntroductionFold::kFoldedHeight);
    EXPECT_EQ(top->introExpensiveBtn->frame().maxY(), 300);
    EXPECT_TRUE(shows(*top->introExpensiveBtn, "expansion"));
    EXPECT_EQ(top->introExpensiveBtn->actionCount(ControlEventTouchUpInside), 1u);
}

// An empty introduction leaves the header at 300 with the expansion picture. A short one gets the
// collapse picture and its measured height on the first tap and keeps both on the second and
// third, where a long one would fold.
TEST_F(IssueListTest, AShortIntroductionNeverFoldsAndAnEmptyOneDoesNothing)
{
    server_->switches().setDelay(60, kIssuesPath);
    auto screen = openList(kEightIssues, "霓裳志", false);
    screen->getMagazinesSuccess(page(true, 0, 9000, ""), 1, 1);
    window().layoutTree();
    tapView(*header(*screen)->introExpensiveBtn);
    EXPECT_EQ(screen->detailCellHeight(), 300);
    EXPECT_TRUE(shows(*header(*screen)->introExpensiveBtn, "expansion"));

    navigation().popViewControllerAnimated(false);
    screen = openList(kEightIssues, "霓裳志", false);
    screen->getMagazinesSuccess(page(true, 0, 9000, "短简介"), 1, 1);
    window().layoutTree();
    for (int tap = 0; tap < 3; ++tap) {
        auto* top = header(*screen);
        tapView(*top->introExpensiveBtn);
        window().layoutTree();
        // Fetched again, since the row may have been given another cell.
        top = header(*screen);
        double measured = IntroductionFold::unfoldedHeight(*top->magezineIntro);
        ASSERT_LE(measured, IntroductionFold::kFoldedHeight);
        EXPECT_EQ(top->magezineIntro->frame().height(), measured);
        EXPECT_TRUE(shows(*top->introExpensiveBtn, "collapse"));
    }
}

// Takes row 1 through downloading, paused, continued and cancelled, row 2 into failure and row 0
// to finished, and reads the buttons' pictures after the notifications. A change in one issue must
// not alter the picture of another.
TEST_F(IssueListTest, EveryRowsButtonFollowsTheDownloadNotifications)
{
    // Slow enough that row 1 is still downloading when it is paused, continued and cancelled.
    server_->switches().setPackageBandwidth(20000);
    auto screen = openList(kEightIssues, "霓裳志");
    // The button of row r, scrolled into view.
    auto button = [&](int r) -> CustomButton& {
        // Other rows can leave the view here, so fetch a button again after asking for another
        // row.
        screen->mtableView()->scrollRectToVisible(screen->mtableView()->rectForRowAtIndexPath({0, r}), false);
        window().layoutTree();
        return r == 0 ? *header(*screen)->downloadBtn : *row(*screen, r)->readBtn;
    };
    // Overlays lie directly in the navigation view; null means that none is up.
    auto overlay = [&]() -> std::shared_ptr<DownLoadInformView> {
        for (auto& view : navigation().view()->subviews())
            if (auto found = std::dynamic_pointer_cast<DownLoadInformView>(view))
                return found;
        return nullptr;
    };

    // Row 1 (1007) downloads: it turns to the downloading form, the others stay.
    tapView(button(1));
    EXPECT_EQ(notes_->count("downloadStart"), 1);
    EXPECT_TRUE(shows(button(1), "download_status"));
    EXPECT_TRUE(shows(button(0), "download_btn"));
    EXPECT_TRUE(shows(button(2), "download_btn"));

    // Paused from its overlay, then continued.
    tapView(button(1));
    // A tap on a downloading issue opens the overlay instead of acting at once, while a tap on a
    // paused one, below, continues the download without it.
    ASSERT_TRUE(overlay());
    tapView(*overlay()->downStateBtn());
    EXPECT_EQ(notes_->count("stopDownLoad"), 1);
    EXPECT_TRUE(shows(button(1), "download_continue"));
    tapView(button(1));
    EXPECT_EQ(notes_->count("downloadStart"), 2);
    EXPECT_TRUE(shows(button(1), "download_status"));

    // Cancelled: off the shelf again.
    tapView(button(1));
    ASSERT_TRUE(overlay());
    tapView(*overlay()->canceLoadBtn());
    EXPECT_EQ(notes_->count("removeDownLoad"), 1);
    EXPECT_TRUE(shows(button(1), "download_btn"));

    // A package that is not one fails.
    server_->switches().setPackageNotZip(true);
    tapView(button(2));
    ASSERT_TRUE(waitFor([&] { return notes_->count("downloadFailed") == 1; }, 30));
    EXPECT_TRUE(shows(button(2), "download_again"));
    server_->switches().setPackageNotZip(false);

    // And the current issue downloads and reads.
    server_->switches().setPackageBandwidth(0);
    tapView(button(0));
    ASSERT_TRUE(waitFor([&] { return notes_->count("downloadFinished") == 1; }, 30));
    EXPECT_TRUE(shows(button(0), "read_btn"));
    // Row 2 keeps its failure while row 0 finishes.
    EXPECT_TRUE(shows(button(2), "download_again"));
    render();
    keepPng("issue-list-buttons");
}

// The reply takes a second and the screen is popped and gone after half of one. The block drops
// the test's pointer, so an expired weak pointer shows that neither the pending request nor the
// navigation stack holds the screen.
TEST_F(IssueListTest, LeavingTheListWhileAPageIsOnItsWayLeavesNothingBehind)
{
    server_->switches().setDelay(1.0, kIssuesPath);
    std::weak_ptr<MagazineDetailListViewController> weak;
    {
        auto screen = openList(kEightIssues, "霓裳志", false);
        weak = screen;
        navigation().popViewControllerAnimated(true);
        advance(0.5);
    }
    EXPECT_TRUE(weak.expired());
    NotificationCenter::defaultCenter().post("downloadFinished");
    // Waits past the one-second delay, so that the late answer finds no screen.
    settle(1.5);
    EXPECT_EQ(navigation().viewControllers().size(), 1u);
}

// --- The barcode list ------------------------------------------------------------

TEST_F(IssueListTest, AnIsbnOpensTheBarcodeListOfItsTitle)
{
    auto screen = push<BarSearchDetailViewController>("BarSearchDetailViewController", std::string(kIsbn));
    ASSERT_TRUE(waitFor([&] { return screen->magazineDetailModel() != nullptr; }));
    window().layoutTree();
    EXPECT_TRUE(views::withText(*navigation().view(), "条码扫描"));
    EXPECT_EQ(requests(std::string(kBarcodePath) + kIsbn + "/1"), 1u);
    // Hidden because the code found a title; its single issue leaves the header as the only row.
    EXPECT_TRUE(screen->remindView()->isHidden());
    EXPECT_EQ(rows(*screen), 1);
    auto* top = header(*screen);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->titleLabel->text(), "墨香书评");
    EXPECT_FALSE(top->downloadBtn->isHidden());
    ASSERT_TRUE(waitFor([&] { return showsLoadedPicture(top->viewCoverImageView.get()); }));
    render();
    keepPng("barcode-list");
}

// The same paging as in the issue list, five back issues and then two, reached by barcode. A
// failure on page 2 must not bring up the remind view, which would cover issues already found.
TEST_F(IssueListTest, ABarcodeListPagesLikeAnIssueList)
{
    const std::string code = "9771002003016";
    auto screen = push<BarSearchDetailViewController>("BarSearchDetailViewController", code);
    ASSERT_TRUE(waitFor([&] { return rows(*screen) == 6; }));
    EXPECT_EQ(header(*screen)->titleLabel->text(), "霓裳志");
    // A later page that fails leaves the issues found in view, and is asked for again.
    const std::string second = std::string(kBarcodePath) + code + "/2";
    server_->switches().setFailureWithBody(true, second);
    scrollTo(*screen, true);
    ASSERT_TRUE(waitFor([&] { return requests(second) == 1 && !screen->isGettingNextPage(); }));
    EXPECT_TRUE(screen->remindView()->isHidden());
    server_->switches().setFailureWithBody(false, second);
    scrollTo(*screen, false);
    scrollTo(*screen, true);
    ASSERT_TRUE(waitFor([&] { return rows(*screen) == 8; }));
    EXPECT_EQ(requests(second), 2u);
}

// The header row stays even without a model, so the row count is 1 and not 0. A later answer with
// two back issues hides the remind view and makes 3 rows.
TEST_F(IssueListTest, ABarcodeThatFindsNothingSaysSoUntilAnAnswerComes)
{
    auto screen = push<BarSearchDetailViewController>("BarSearchDetailViewController", std::string("9780000000002"));
    ASSERT_TRUE(waitFor([&] { return !screen->remindView()->isHidden(); }));
    EXPECT_FALSE(screen->magazineDetailModel());
    EXPECT_FALSE(screen->isGettingNextPage());
    EXPECT_EQ(rows(*screen), 1);
    render();
    keepPng("barcode-not-found");
    screen->getBarBookSucceed(page(true, 2), 3, 1);
    EXPECT_TRUE(screen->remindView()->isHidden());
    EXPECT_EQ(rows(*screen), 3);
}

}  // namespace
