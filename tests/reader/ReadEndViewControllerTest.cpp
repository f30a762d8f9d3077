/*
 * Checks the shelf page shown from the reader: how stored issues fill rows of three, when the list
 * is read again, and what taps, long presses and the back button do. Tests write records through
 * MagezineDao, then open the page and read the slots of its cells from the table. The page does
 * not notice a record being stored; it reads the store when opened and again on certain
 * notifications, so the order of shelving, opening and posting decides what it shows.
 */
#include "platform/core/NotificationCenter.h"
#include "platform/media/RemoteImageView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "reader/PicPageStackViewController.h"
#include "reader/ReadEndViewController.h"
#include "store/DownloadService.h"
#include "store/MagezineDao.h"
#include "storefront/BookShelfViewCell.h"
#include "tests/reader/ReaderTestSupport.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Model = std::shared_ptr<MagezineSaveModel>;

class ReadEndTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        launch();
    }
    void TearDown() override
    {
        // Alerts are listed by a static call and not held by the fixture, so they are closed here.
        // The cancel button is used so that an open delete question is not answered with a yes.
        for (auto& alert : platform::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
        AppTest::TearDown();
    }

    // Builds the model without storing it. The download test needs it in hand, to pass the same
    // object to the store and to the download service.
    Model catalogueIssue(unsigned sid, const std::string& name) const
    {
        auto model = std::make_shared<MagezineSaveModel>();
        model->sid = sid;
        model->name = name;
        model->logoPath = server_->baseUrl() + "/pictures/cover/" + std::to_string(sid) + ".jpg";
        model->fileUrl = server_->baseUrl() + "/pelorareader/package/" + std::to_string(sid) + ".zip";
        return model;
    }
    // On the shelf in that state and progress.
    void shelve(unsigned sid, uint32_t state = 1, double percent = 1.0)
    {
        // The record is added first, because the state and progress are then updated by id. The
        // defaults give an issue that a tap opens for reading.
        MagezineDao dao;
        ASSERT_TRUE(dao.addMagezineWithMagezinSaveModel(catalogueIssue(sid, "第" + std::to_string(sid) + "期")));
        dao.updateTheStateWithSid(sid, state);
        dao.updatePercentDown(percent, static_cast<int>(sid));
    }

    std::shared_ptr<ReadEndViewController> open()
    {
        auto page = platform::ViewController::create<ReadEndViewController>("ReadEndViewController");
        navigation().pushViewController(page, true);
        advance(0.5);
        EXPECT_EQ(topViewController(), page);
        EXPECT_FALSE(page->viewLoadError()) << *page->viewLoadError();
        return page;
    }
    static BookShelfViewCell& rowCell(ReadEndViewController& page, int row)
    {
        // The table gives a cell only for a row on screen, so callers should ask for visible rows.
        auto cell = page.myTable()->cellForRowAtIndexPath({0, row});
        EXPECT_TRUE(cell) << "row " << row << " is not on screen";
        return dynamic_cast<BookShelfViewCell&>(*cell);
    }
    // The issue ids the slots show, row by row; 0 for an empty slot.
    static std::vector<unsigned> slots(ReadEndViewController& page)
    {
        std::vector<unsigned> shown;
        // The result has three values for each row, whatever the number of issues: seven issues
        // give three rows and nine values, the last two 0. Ids used in tests must therefore not be
        // 0.
        for (int row = 0; row < page.myTable()->numberOfRowsInSection(0); ++row) {
            auto& cell = rowCell(page, row);
            for (int slot = 1; slot <= 3; ++slot) {
                const auto& issue = cell.issueInSlot(slot);
                shown.push_back(issue ? issue->sid : 0);
            }
        }
        return shown;
    }
};

TEST_F(ReadEndTest, SevenIssuesStandThreeToARowNewestFirst)
{
    // Stored oldest first, so the descending order on the page cannot come from the order of
    // insertion.
    for (unsigned sid = 1001; sid <= 1007; ++sid)
        shelve(sid);
    auto page = open();
    EXPECT_FALSE(navigation().isNavigationBarHidden());
    ASSERT_EQ(page->arrayAll().size(), 7u);
    // Seven issues at three to a row need two full rows and a third holding only 1001.
    EXPECT_EQ(page->myTable()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(page->myTable()->rectForRowAtIndexPath({0, 2}).height(), 129);
    EXPECT_EQ(slots(*page), (std::vector<unsigned>{1007, 1006, 1005, 1004, 1003, 1002, 1001, 0, 0}));
    auto& last = rowCell(*page, 2);
    EXPECT_FALSE(last.bookView1->isHidden());
    EXPECT_TRUE(last.bookView2->isHidden());
    EXPECT_TRUE(last.bookView3->isHidden());
    EXPECT_EQ(last.bookName1->text(), "第1001期");
    EXPECT_EQ(last.selectionStyle(), platform::TableViewCell::SelectionStyle::None);

    // Only a back button on the bar.
    ASSERT_TRUE(page->navigationItem().leftBarButtonItem());
    EXPECT_EQ(page->navigationItem().leftBarButtonItem()->customView()->frame().size, (platform::Size{44, 44}));
    EXPECT_FALSE(page->navigationItem().rightBarButtonItem());
    // The cell is fetched anew on each poll, and the picture is waited for so that the saved image
    // shows a loaded cover.
    ASSERT_TRUE(waitFor([&] { return !rowCell(*page, 0).bookLogo1->isLoading(); }));
    settle();
    render();
    keepPng("readend-shelf");
    uint32_t bar = pixel(300, 40);
    EXPECT_GT(bar & 0xFF, (bar >> 16) & 0xFF) << std::hex << bar;
}

TEST_F(ReadEndTest, AnEmptyShelfGivesAnEmptyTable)
{
    auto page = open();
    EXPECT_TRUE(page->arrayAll().empty());
    EXPECT_EQ(page->myTable()->numberOfRowsInSection(0), 0);
    render();
    keepPng("readend-empty");
}

TEST_F(ReadEndTest, TheShelfIsReadAgainOnEachOfItsNotifications)
{
    auto page = open();
    unsigned sid = 2000;
    for (const char* name : ReadEndViewController::RefreshNotifications) {
        SCOPED_TRACE(name);
        shelve(++sid);
        // Counted after shelving, so the one extra issue can come only from the post. Ids keep
        // rising, which puts the newest at the front.
        size_t before = page->arrayAll().size();
        platform::NotificationCenter::defaultCenter().post(name);
        EXPECT_EQ(page->arrayAll().size(), before + 1);
        EXPECT_EQ(slots(*page).front(), sid);
    }
    // Others change nothing until the next of those.
    for (const char* name : {"downloadStart", "downloadFailed", "stopDownLoad", "updateFavoriteView"}) {
        SCOPED_TRACE(name);
        shelve(++sid);
        size_t before = page->arrayAll().size();
        platform::NotificationCenter::defaultCenter().post(name);
        EXPECT_EQ(page->arrayAll().size(), before);
    }
    // None reaches a page that is gone.
    std::weak_ptr<ReadEndViewController> weak = page;
    navigation().popViewControllerAnimated(false);
    page.reset();
    // With the page popped and the local pointer dropped, an expired weak pointer shows that
    // nothing else, its notification observers included, keeps the page alive.
    advance(0.5);
    EXPECT_TRUE(weak.expired());
    platform::NotificationCenter::defaultCenter().post("updateBookShel");
}

TEST_F(ReadEndTest, ADownloadFinishingWhileShownTurnsItsSlotToFinished)
{
    shelve(1001);
    auto model = catalogueIssue(1021, "型格周刊 2013年第30期");
    // Stored without a state or progress, unlike a shelved issue, so the slot starts covered at
    // 0%. Its higher id puts it before 1001, in the first slot.
    ASSERT_TRUE(MagezineDao().addMagezineWithMagezinSaveModel(model));
    auto page = open();
    auto& cell = rowCell(*page, 0);
    ASSERT_EQ(cell.nm1()->sid, 1021u);
    EXPECT_FALSE(cell.bookViewCover1->isHidden());
    EXPECT_EQ(cell.percentLabel1->text(), "0%");

    // Slows the package down so that the wait below can catch the download part-way, above 0.2 but
    // not finished.
    server_->switches().setPackageBandwidth(60000);
    app().mDownloadService()->addDownloadTask(model);
    ASSERT_TRUE(waitFor([&] {
        const auto& shown = rowCell(*page, 0).nm1();
        // An empty slot has no model, so the pointer is tested before its progress is read.
        return shown && shown->downloadPercent > 0.2;
    }));
    EXPECT_FALSE(rowCell(*page, 0).bookViewCover1->isHidden());
    EXPECT_NE(rowCell(*page, 0).percentLabel1->text(), "0%");
    render();
    keepPng("readend-downloading");

    // With the limit set back to 0 the rest is expected to arrive. No notification is posted by
    // hand; the page has to follow the download service by itself.
    server_->switches().setPackageBandwidth(0);
    ASSERT_TRUE(waitFor([&] {
        const auto& shown = rowCell(*page, 0).nm1();
        return shown && shown->downloadState == MagezineSaveModel::Downloaded;
    }, 60));
    auto& finished = rowCell(*page, 0);
    EXPECT_TRUE(finished.bookViewCover1->isHidden());
    EXPECT_FALSE(finished.readStateImg1->isHidden());  // unread
    EXPECT_EQ(slots(*page), (std::vector<unsigned>{1021, 1001, 0}));
}

TEST_F(ReadEndTest, DeletingAnIssueMovesTheFollowingUpOneSlot)
{
    for (unsigned sid = 1001; sid <= 1004; ++sid)
        shelve(sid);
    auto page = open();
    // Four issues take two rows, with two empty slots at the end.
    ASSERT_EQ(slots(*page), (std::vector<unsigned>{1004, 1003, 1002, 1001, 0, 0}));
    // The second slot of the first row holds 1003, the issue the question must name.
    input().longPress(platform::SyntheticInput::centreOf(*rowCell(*page, 0).bookView2));
    ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(platform::AlertView::visibleAlerts()[0]->message(), "您确定删除 第1003期 吗？");
    ASSERT_TRUE(input().tapAlertButton(BookShelfViewCell::DeleteConfirmIndex));
    advance(0.5);
    // 1002 and 1001 each move up a slot, and the three left fit in one row, so the second row
    // goes.
    EXPECT_EQ(slots(*page), (std::vector<unsigned>{1004, 1002, 1001}));
    EXPECT_FALSE(MagezineDao().getTheMagezineWithSid(1003));
}

TEST_F(ReadEndTest, ATapOnADownloadedIssueOpensIt)
{
    shelve(1001);
    // The shelf takes its issues from the store but the reader needs files on disk, so both are
    // prepared.
    readertest::writeIssue(1001, {{"1", "一", ""}});
    auto page = open();
    input().tap(*rowCell(*page, 0).bookView1);
    advance(0.5);
    auto stack = top<PicPageStackViewController>();
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->aid(), 1001u);
    EXPECT_EQ(MagezineDao().getTheMagezineWithSid(1001)->readState, 1);
}

TEST_F(ReadEndTest, BackLeavesTheReaderForTheMainScreen)
{
    readertest::writeIssue(1001, {{"1", "一", ""}});
    auto root = navigation().viewControllers().front();
    // Two screens are put between the first one and this page, so a back button that went up just
    // one level would fail the test.
    navigation().pushViewController(
        platform::ViewController::create<PicPageStackViewController>("PicPageStackViewController", 1001u, std::string("一")),
        false);
    navigation().pushViewController(platform::ViewController::create<platform::ViewController>(), false);
    // Only a weak pointer is kept. The temporary returned by open ends with this statement,
    // leaving the navigation as the page's holder, so it must expire once popped.
    std::weak_ptr<ReadEndViewController> weak = open();
    tap(22, 42);
    advance(0.5);
    EXPECT_EQ(topViewController(), root);
    EXPECT_EQ(navigation().viewControllers().size(), 1u);
    EXPECT_FALSE(navigation().isNavigationBarHidden());
    EXPECT_TRUE(weak.expired());
}

}  // namespace
