/*
 * Exercises the shelf page and its three-slot cells by way of the store, posted notifications and
 * synthetic touches, and compares what is on screen with what is stored. Tests put rows in the
 * store with shelve, mount the page, act on it, then read slots back through lookOf, order through
 * sids and stored rows through row. The page draws from the list it last read, so a test that
 * changes the store must post a refreshing notification before it expects the page to follow. The
 * deletion fixture adds files and favourites to the rows, and the last test takes one issue
 * through a whole download against the test server.
 */
#include "platform/core/Files.h"
#include "platform/media/RemoteImageView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "reader/PicPageStackViewController.h"
#include "store/DataRoot.h"
#include "store/FavouriteDao.h"
#include "store/MagezineDao.h"
#include "storefront/BookShelfViewCell.h"
#include "storefront/CustomButton.h"
#include "storefront/DownLoadInformView.h"
#include "storefront/MyBookShelfHeadView.h"
#include "storefront/MyBookShelfView.h"
#include "tests/storefront/ShelfTestSupport.h"

#include <gmock/gmock.h>

using namespace shelftest;
using ::testing::ElementsAre;

namespace {

// One day in seconds, taken from dateNow to say how long ago an issue was opened.
constexpr double kDay = 86400;

// A null model comes out as 0, so a row can be compared in one line: a last row holding just 1001
// reads 1001, 0, 0.
std::vector<unsigned> sids(const std::vector<Model>& models)
{
    std::vector<unsigned> out;
    for (auto& m : models)
        out.push_back(m ? m->sid : 0);
    return out;
}

// What one slot shows: only the parts on screen count.
struct SlotLook {
    // The defaults describe an empty slot, so a plain SlotLook{} is what lookOf has to give for a
    // slot without an issue.
    bool shown = false;
    bool overlay = false;
    // Read from the view while the overlay shows; under a hidden overlay it stays false, whatever
    // the view's own setting.
    bool overlayTakesTouches = false;
    bool badge = false;
    // Text and progress count while the overlay shows. What a hidden overlay still holds from an
    // earlier issue is not a difference.
    std::string percent;
    double progress = 0;
    // Filled while the slot itself shows, for the same reason: an emptied slot may keep its old
    // name and cover as long as it is hidden.
    std::string name;
    std::string cover;
    bool operator==(const SlotLook&) const = default;
};

// GoogleTest prints both looks through this operator when they differ. It must stand in the
// namespace of SlotLook to be found; otherwise a failure would print as raw bytes.
std::ostream& operator<<(std::ostream& out, const SlotLook& l)
{
    return out << "{shown " << l.shown << ", overlay " << l.overlay << "/" << l.overlayTakesTouches << ", badge "
               << l.badge << ", " << l.percent << " " << l.progress << ", " << l.name << ", " << l.cover << "}";
}

// Reads a slot from the views themselves and not from the cell's model, so it catches a fill that
// stored the issue but left a view behind.
SlotLook lookOf(const BookShelfViewCell& cell, int slot)
{
    // Chooses among the three parallel members by slot number. Anything other than 1 or 2 reads
    // slot 3, so callers must stay within 1 to 3.
    auto pick = [slot](auto& a, auto& b, auto& c) { return slot == 1 ? a.get() : slot == 2 ? b.get() : c.get(); };
    auto* view = pick(cell.bookView1, cell.bookView2, cell.bookView3);
    auto* cover = pick(cell.bookViewCover1, cell.bookViewCover2, cell.bookViewCover3);
    auto* badge = pick(cell.readStateImg1, cell.readStateImg2, cell.readStateImg3);
    auto* badgeText = pick(cell.readStateLabel1, cell.readStateLabel2, cell.readStateLabel3);
    SlotLook look;
    look.shown = !view->isHidden();
    look.overlay = !cover->isHidden();
    look.badge = !badge->isHidden();
    // The badge's picture and its text are separate views that must hide together. SlotLook keeps
    // the picture's state alone, so a mismatch has to be reported here.
    EXPECT_EQ(badge->isHidden(), badgeText->isHidden());
    if (look.overlay) {
        look.overlayTakesTouches = cover->isUserInteractionEnabled();
        look.percent = pick(cell.percentLabel1, cell.percentLabel2, cell.percentLabel3)->text();
        look.progress = pick(cell.slider1, cell.slider2, cell.slider3)->progress();
    }
    if (look.shown) {
        look.name = pick(cell.bookName1, cell.bookName2, cell.bookName3)->text();
        look.cover = pick(cell.bookLogo1, cell.bookLogo2, cell.bookLogo3)->imageURL();
    }
    return look;
}

// The check on the load does not end the test, so each caller asserts the returned pointer before
// using it.
std::shared_ptr<BookShelfViewCell> loadCell()
{
    auto loaded = platform::InterfaceFile::load(BookShelfViewCell::InterfaceName, nullptr);
    EXPECT_TRUE(loaded) << loaded.error();
    return loaded.first<BookShelfViewCell>();
}

using BookShelfTest = ShelfTest;

// Seven kinds of content give 49 changes from one to another for each slot, a kind followed by
// itself included. The first fill checks a fresh cell, the second that nothing of the earlier
// issue stays on a reused one.
TEST_F(BookShelfTest, ASlotShowsWhatItsIssueIsAndAReusedCellShowsTheSame)
{
    auto model = [](uint32_t state, double percent, int readState) {
        auto m = std::make_shared<MagezineSaveModel>();
        // State, percentage and read flag all go into the sid, so that name and cover differ
        // between kinds and a left-over one shows. The unread issue gets 1000 + 10 + 10 + 0 = 1020
        // and the read one 1021.
        m->sid = 1000 + state * 10 + static_cast<unsigned>(percent * 10) + static_cast<unsigned>(readState);
        m->name = "第" + std::to_string(m->sid) + "期";
        // The address is compared as text alone; the test does not wait for a picture.
        m->logoPath = "http://127.0.0.1:9/pictures/cover/" + std::to_string(m->sid) + ".jpg";
        m->downloadState = state;
        m->downloadPercent = percent;
        m->readState = readState;
        return m;
    };
    struct Kind {
        const char* what;
        Model issue;
        SlotLook look;
    };
    // The overlay flag is passed twice because an overlay that shows must also take touches.
    // Without an overlay the expected progress is 0, which is what lookOf leaves there, even
    // though the model says 1.0.
    auto shown = [](const Model& m, bool overlay, bool badge, std::string percent = {}) {
        return SlotLook{true, overlay, overlay, badge, std::move(percent), overlay ? m->downloadPercent : 0, *m->name,
            *m->logoPath};
    };
    Model downloading = model(MagezineSaveModel::Downloading, 0.35, 0);
    Model bytesIn = model(MagezineSaveModel::Downloading, 1.0, 0);
    Model paused = model(MagezineSaveModel::Paused, 0.42, 0);
    // The text rounds to 100% while the progress bar keeps 0.999, so the two are checked
    // separately.
    Model failed = model(MagezineSaveModel::Failed, 0.999, 0);
    Model unread = model(MagezineSaveModel::Downloaded, 1.0, 0);
    Model read = model(MagezineSaveModel::Downloaded, 1.0, 1);
    const std::vector<Kind> kinds = {
        {"empty", nullptr, SlotLook{}},
        {"downloading", downloading, shown(downloading, true, false, "35%")},
        // Every byte in, still to be unpacked: not complete yet.
        {"bytes in", bytesIn, shown(bytesIn, true, false, "100%")},
        {"paused", paused, shown(paused, true, false, "42%")},
        {"failed", failed, shown(failed, true, false, "100%")},
        {"unread", unread, shown(unread, false, true)},
        {"read", read, shown(read, false, false)},
    };
    for (int slot = 1; slot <= BookShelfViewCell::SlotCount; ++slot) {
        for (const auto& from : kinds) {
            for (const auto& to : kinds) {
                SCOPED_TRACE(std::to_string(slot) + ": " + from.what + " -> " + to.what);
                // A new cell for each pair, so that whatever is left over after the second fill
                // can come from the first one alone.
                auto cell = loadCell();
                ASSERT_TRUE(cell);
                cell->fill(slot, from.issue);
                EXPECT_EQ(lookOf(*cell, slot), from.look);
                cell->fill(slot, to.issue);
                EXPECT_EQ(lookOf(*cell, slot), to.look);
                // Compares pointers: the slot hands back the very model it was given, and null
                // after being emptied.
                EXPECT_EQ(cell->issueInSlot(slot), to.issue);
            }
        }
    }
}

// Fractions are not cut off: 0.999 makes 99.9 and reads 100%. A slot can therefore say 100% before
// the last byte is in, and completeness has to be judged by the state instead.
TEST_F(BookShelfTest, PercentagesAreWholeNumbers)
{
    EXPECT_EQ(BookShelfViewCell::percentText(0), "0%");
    EXPECT_EQ(BookShelfViewCell::percentText(0.35), "35%");
    EXPECT_EQ(BookShelfViewCell::percentText(0.999), "100%");
    EXPECT_EQ(BookShelfViewCell::percentText(1.0), "100%");
}

// Four issues take two rows. The one shelved last stands first, so the rows read 1004, 1003, 1002
// and then 1001 with two empty slots.
TEST_F(BookShelfTest, IssuesStandThreeToARowNewestFirst)
{
    for (unsigned sid : {1001u, 1002u, 1003u, 1004u})
        shelve(sid, MagezineSaveModel::Downloaded, 1.0, 1);
    auto shelf = mountShelf();
    ASSERT_TRUE(shelf);
    EXPECT_EQ(shelf->myTable()->tag(), MyBookShelfView::TableTag);
    EXPECT_EQ(shelf->myTable()->tableHeaderView(), shelf->headView());
    // This is the view for a shelf without issues, so it must be out of the way as soon as there
    // is one.
    EXPECT_TRUE(shelf->viewTable()->isHidden());
    ASSERT_EQ(shelf->myTable()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(shelf->myTable()->rectForRowAtIndexPath({0, 1}).height(), 129);
    auto cells = shelfCells();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_THAT(sids({cells[0]->nm1(), cells[0]->nm2(), cells[0]->nm3()}), ElementsAre(1004, 1003, 1002));
    EXPECT_THAT(sids({cells[1]->nm1(), cells[1]->nm2(), cells[1]->nm3()}), ElementsAre(1001, 0, 0));
    // In a partly filled row the unused slots are hidden, not drawn as blank books.
    EXPECT_TRUE(lookOf(*cells[1], 1).shown);
    EXPECT_FALSE(lookOf(*cells[1], 2).shown);
    EXPECT_FALSE(lookOf(*cells[1], 3).shown);
    EXPECT_EQ(cells[0]->selectionStyle(), platform::TableViewCell::SelectionStyle::None);
}

// The page has two empty views that follow different lists: viewTable goes by the issues on the
// shelf, the header's coverView by the issues that have been opened. A first download therefore
// removes one and leaves the other.
TEST_F(BookShelfTest, AnEmptyShelfShowsItsEmptyViews)
{
    auto shelf = mountShelf();
    ASSERT_TRUE(shelf);
    EXPECT_FALSE(shelf->viewTable()->isHidden());
    EXPECT_EQ(shelf->myTable()->numberOfRowsInSection(0), 0);
    ASSERT_TRUE(shelf->headView());
    EXPECT_FALSE(shelf->headView()->coverView()->isHidden());
    EXPECT_EQ(shelf->headView()->historyTable()->numberOfRowsInSection(0), 0);
    render();
    keepPng("bookshelf-empty");

    // The first download shows at the next progress notification.
    shelve(1001, MagezineSaveModel::Downloading, 0.05);
    // The checks follow without any wait, so the page has to read the store again before post
    // returns.
    platform::NotificationCenter::defaultCenter().post("DownloadProcessing");
    EXPECT_TRUE(shelf->viewTable()->isHidden());
    EXPECT_EQ(shelf->myTable()->numberOfRowsInSection(0), 1);
    // The new issue has not been opened, so the header still has nothing to list.
    EXPECT_FALSE(shelf->headView()->coverView()->isHidden());
}

// The header sorts by opening time, latest first, and stops at three. Ages of 1, 2 and 3 days give
// 1002, 1005, 1004; 1001 at 5 days falls off the end, and 1003 has no opening time to sort by.
TEST_F(BookShelfTest, TheHeaderShowsTheThreeIssuesOpenedLast)
{
    double now = platform::currentClock().dateNow();
    shelve(1001, MagezineSaveModel::Downloaded, 1.0, 1, now - 5 * kDay);
    shelve(1002, MagezineSaveModel::Downloaded, 1.0, 1, now - 1 * kDay);
    shelve(1003, MagezineSaveModel::Downloaded, 1.0, 0);  // never opened
    shelve(1004, MagezineSaveModel::Downloaded, 1.0, 1, now - 3 * kDay);
    shelve(1005, MagezineSaveModel::Downloaded, 1.0, 1, now - 2 * kDay);
    auto shelf = mountShelf();
    ASSERT_TRUE(shelf);
    auto& head = *shelf->headView();
    EXPECT_THAT(sids(head.arrayHistory()), ElementsAre(1002, 1005, 1004));
    EXPECT_TRUE(head.coverView()->isHidden());
    ASSERT_EQ(head.historyTable()->numberOfRowsInSection(0), 1);
    // The header's table uses the same cell type as the shelf, so its three issues fill the slots
    // of a single row.
    auto cell = std::dynamic_pointer_cast<BookShelfViewCell>(head.historyTable()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_THAT(sids({cell->nm1(), cell->nm2(), cell->nm3()}), ElementsAre(1002, 1005, 1004));
    // The header's issues are opened by tapping them, which needs a cell that takes touches.
    EXPECT_TRUE(cell->isUserInteractionEnabled());
}

// Follows one opening all the way: the stored row gets its read flag and opening time at the tap,
// while the shelf and header catch up when the notification arrives. The sequence is then repeated
// from the header's own cell.
TEST_F(BookShelfTest, OpeningADownloadedIssueMarksItReadAndPushesItsPageStack)
{
    double now = platform::currentClock().dateNow();
    shelve(1001, MagezineSaveModel::Downloaded, 1.0, 1, now - kDay);
    shelve(1002, MagezineSaveModel::Downloaded, 1.0, 0);
    auto shelf = mountShelf();
    auto cells = shelfCells();
    ASSERT_EQ(cells.size(), 1u);
    ASSERT_EQ(cells[0]->nm1()->sid, 1002u);
    EXPECT_TRUE(lookOf(*cells[0], 1).badge);

    auto at = slotPoint(*cells[0], 1);
    tap(at.x, at.y);
    auto pages = top<PicPageStackViewController>();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->aid(), 1002u);
    EXPECT_EQ(pages->name(), "第1002期");
    EXPECT_EQ(row(1002)->readState, 1);
    ASSERT_TRUE(row(1002)->dateString);
    // The stamp lies half a second behind the test clock as it stands now, so it is the time of
    // the touch and not of this check.
    EXPECT_DOUBLE_EQ(*row(1002)->dateString, platform::currentClock().dateNow() - 0.5);

    // The page stack tells the shelf, which shows the issue read and first in the header.
    platform::NotificationCenter::defaultCenter().post("changeHistoryTable");
    // Popped without animation, so that the shelf is the top screen again for the tap further
    // down.
    navigation().popViewControllerAnimated(false);
    // These are plain pointers taken before the refresh, so the cells are fetched anew instead of
    // being reused.
    cells = shelfCells();
    EXPECT_FALSE(lookOf(*cells[0], 1).badge);
    // 1002 was opened a moment ago and 1001 a day ago, hence this order.
    EXPECT_THAT(sids(shelf->headView()->arrayHistory()), ElementsAre(1002, 1001));

    // The header's issues open the same way.
    window().layoutTree();
    auto recent = std::dynamic_pointer_cast<BookShelfViewCell>(
        shelf->headView()->historyTable()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(recent);
    // Slot 2 of the header is 1001, the older of the two openings.
    at = slotPoint(*recent, 2);
    tap(at.x, at.y);
    pages = top<PicPageStackViewController>();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->aid(), 1001u);
}

// Whether an issue opens is decided by its state, not its percentage: at 1.0 but still Downloading
// it gets the overlay. The overlay is given the row as stored at the moment of the tap, which may
// be newer than what the slot shows.
TEST_F(BookShelfTest, ATapOnAnUnfinishedIssueOpensTheDownloadOverlayWithTheStoredRow)
{
    shelve(1001, MagezineSaveModel::Downloading, 1.0);  // every byte in, not unpacked
    auto shelf = mountShelf();
    auto cells = shelfCells();
    ASSERT_EQ(cells.size(), 1u);
    // The store has moved on since the shelf was drawn.
    MagezineDao().updateTheStateWithSid(1001, MagezineSaveModel::Paused);

    auto at = slotPoint(*cells[0], 1);
    tap(at.x, at.y);
    // No screen was pushed: the top one is still the first of the navigation stack.
    EXPECT_EQ(topViewController(), navigation().viewControllers().front());
    EXPECT_EQ(row(1001)->readState, 0);
    auto shown = overlays();
    ASSERT_EQ(shown.size(), 1u);
    // The slot was drawn with a Downloading model, so Paused can only have come from the store.
    EXPECT_EQ(shown[0]->nm1()->downloadState, MagezineSaveModel::Paused);
    EXPECT_EQ(shown[0]->mLable()->text(), DownLoadInformView::PausedText);
    // A tap at this point closes the overlay, which must be gone before the next tap can reach the
    // slot beneath it.
    tap(160, 60);
    EXPECT_TRUE(overlays().empty());

    // An issue gone from the store shows nothing.
    MagezineDao().deleteMagezineWithSid(1001);
    // The page has not been refreshed since the deletion, so the slot still shows 1001 and takes
    // the tap. The lookup finds no row, and neither an overlay nor a page stack may follow.
    tap(at.x, at.y);
    EXPECT_TRUE(overlays().empty());
    EXPECT_EQ(topViewController(), navigation().viewControllers().front());
}

// Each view answers a tap and a long press. If setting a model added recognisers, the fifteen
// calls below would pile them up and one touch would act several times.
TEST_F(BookShelfTest, TheRecognisersAreWiredOncePerCell)
{
    auto cell = loadCell();
    ASSERT_TRUE(cell);
    auto issue = shelve(1001, MagezineSaveModel::Downloading, 0.2);
    for (int i = 0; i < 5; ++i) {
        cell->setNm1(issue);
        // The same issue as a different object, then none: neither a new pointer nor an emptied
        // slot may wire the views again.
        cell->setNm1(row(1001));
        cell->setNm1(nullptr);
    }
    for (auto* view : {cell->bookView1.get(), cell->bookView2.get(), cell->bookView3.get(), cell->bookViewCover1.get(),
             cell->bookViewCover2.get(), cell->bookViewCover3.get()})
        EXPECT_EQ(view->gestureRecognizers().size(), 2u);
    // Each overlay lies over its slot, beside it rather than inside it.
    EXPECT_EQ(cell->bookViewCover1->superview(), cell->bookView1->superview());
    // Frames are given in the superview's coordinates, so equal frames mean the same place on
    // screen only because the superviews are equal too.
    EXPECT_EQ(cell->bookViewCover1->frame(), cell->bookView1->frame());
}

// One row with an issue in each of three states: slot 1 is downloading, slot 2 paused, slot 3
// downloaded. Both 1001 and 1003 have a favourite and files, so that deleting the first can be
// shown to leave the second one's alone.
class BookShelfDeletionTest : public ShelfTest {
protected:
    void SetUp() override
    {
        ShelfTest::SetUp();
        // The one issue with an opening time, so the header lists it alone and must be empty once
        // it is deleted.
        shelve(1001, MagezineSaveModel::Downloaded, 1.0, 1, platform::currentClock().dateNow());
        shelve(1002, MagezineSaveModel::Paused, 0.4);
        shelve(1003, MagezineSaveModel::Downloading, 0.2);
        for (unsigned sid : {1001u, 1003u}) {
            auto favourite = std::make_shared<FavouriteSaveModel>();
            // The article ids follow from the issue: 1001 gives 10011 and 1003 gives 10031. The
            // link back to the issue is magid.
            favourite->aid = sid * 10 + 1;
            favourite->magid = sid;
            favourite->title = "文章";
            FavouriteDao().addMagezineWithMagezinSaveModel(favourite);
            // An issue can leave its unpacked folder, its package and a partial file on disk. All
            // three are created so that a deletion has to deal with each.
            platform::files::createDirectories(DataRoot::issueFolder(sid) + "/articlelist");
            platform::files::writeFileAtomically(DataRoot::issueFolder(sid) + "/articlelist/1.xml", "<articlelist/>");
            platform::files::writeFileAtomically(DataRoot::packagePath(sid), "zip");
            platform::files::writeFileAtomically(DataRoot::partialFilePath(sid), "part");
        }
        // The result is not needed here, since the base fixture keeps the mounted shelf in shelf_.
        mountShelf();
        // Shelf order: 1003, 1002, 1001.
        auto cells = shelfCells();
        ASSERT_EQ(cells.size(), 1u);
        cell_ = cells[0];
    }
    void longPress(int slot) { input().longPress(slotPoint(*cell_, slot)); }
    // Gives the last of the visible alerts, or null when none is up, so the same call serves to
    // check that no alert appeared.
    std::shared_ptr<platform::AlertView> alert() const
    {
        auto alerts = platform::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }
    // True as soon as one of the three remains. A false answer therefore means that all are gone,
    // while a true one does not prove that all are still there.
    bool filesOf(unsigned sid) const
    {
        return platform::files::exists(DataRoot::issueFolder(sid)) || platform::files::exists(DataRoot::packagePath(sid))
            || platform::files::exists(DataRoot::partialFilePath(sid));
    }
    // Not owned: the cell belongs to the shelf's table, and a test that lets the shelf go must
    // clear this pointer.
    BookShelfViewCell* cell_ = nullptr;
};

// Covers the whole chain of a deletion: the question, the stored row, the favourites, the files,
// the notifications, and the page that reads the store again because of them.
TEST_F(BookShelfDeletionTest, ConfirmingDeletesRowsFavouritesAndFilesThenTellsTheScreens)
{
    longPress(3);
    auto asked = alert();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->message(), "您确定删除 第1001期 吗？");
    EXPECT_EQ(asked->title(), "");
    EXPECT_EQ(asked->buttonTitleAtIndex(asked->cancelButtonIndex()), "取消");
    EXPECT_EQ(asked->buttonTitleAtIndex(1), "确定");
    // A downloaded issue has no overlay above it, so the slot itself took the press; a press taken
    // by an overlay gives 4.
    EXPECT_EQ(asked->tag(), 5);
    // Gives the alert time to settle before the picture is taken.
    advance(0.5);
    render();
    keepPng("bookshelf-delete-confirmation");
    ASSERT_TRUE(input().tapAlertButton(1));
    advance(0.5);

    EXPECT_FALSE(row(1001));
    // The favourite of 1001 goes with its issue, while that of 1003 must stay.
    EXPECT_EQ(FavouriteDao().getTheMagezineWithAid(10011), nullptr);
    EXPECT_NE(FavouriteDao().getTheMagezineWithAid(10031), nullptr);
    EXPECT_FALSE(filesOf(1001));
    EXPECT_TRUE(filesOf(1003));
    // The list is compared whole, so an extra notification or the other order would fail as well.
    EXPECT_THAT(notes_->names, ElementsAre("updateBookShel", "updateFavoriteView"));
    // The shelf and its header have read the store again.
    EXPECT_THAT(sids(shelf_->arrayAll()), ElementsAre(1003, 1002));
    EXPECT_TRUE(shelf_->headView()->arrayHistory().empty());
    EXPECT_FALSE(lookOf(*shelfCells()[0], 3).shown);

    // Deleting what is already gone finds nothing and still tells.
    BookShelfViewCell::deleteIssue(*catalogueIssue(1001, "第1001期"));
    EXPECT_EQ(notes_->count("updateBookShel"), 2);
}

// Button 0 is the cancel button. The row must stay, and no screen may be told, since nothing has
// changed.
TEST_F(BookShelfDeletionTest, CancellingKeepsTheIssue)
{
    longPress(2);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->tag(), 4);  // the paused issue's overlay took the press
    ASSERT_TRUE(input().tapAlertButton(0));
    advance(0.5);
    EXPECT_TRUE(row(1002));
    EXPECT_TRUE(notes_->names.empty());
}

// A running download is protected in two places: its overlay offers no deletion, and the slot
// beneath asks the store before it offers one.
TEST_F(BookShelfDeletionTest, ADownloadingIssueOffersNoDeletion)
{
    longPress(1);
    EXPECT_FALSE(alert());
    // Nor through its slot, should the slot show an old model of it.
    auto old = row(1003);
    // Changes the model in hand alone; the store still has 1003 as Downloading, and that is what
    // has to count.
    old->downloadState = MagezineSaveModel::Downloaded;
    cell_->setNm1(old);
    // With the overlay hidden the press reaches the slot's own view. Were it still showing, the
    // second half would repeat the first.
    ASSERT_TRUE(cell_->bookViewCover1->isHidden());
    longPress(1);
    EXPECT_FALSE(alert());
    EXPECT_TRUE(overlays().empty());
    EXPECT_TRUE(row(1003));
}

// The alert must hold on to the issue it was raised for. Looking up the slot again on confirmation
// would delete whatever had moved there, here 1002 instead of 1001.
TEST_F(BookShelfDeletionTest, TheConfirmationDeletesTheIssueItNamedWhateverTheSlotShowsNow)
{
    longPress(3);
    ASSERT_TRUE(alert());
    // While the alert is up a new issue arrives and the row's slots move on.
    shelve(1004, MagezineSaveModel::Downloaded, 1.0);
    platform::NotificationCenter::defaultCenter().post("updateBookShel");
    // With 1004 in front the row reads 1004, 1003, 1002, so 1001 has moved on to the second row.
    ASSERT_EQ(cell_->nm3()->sid, 1002u);
    ASSERT_TRUE(input().tapAlertButton(1));
    advance(0.5);
    EXPECT_FALSE(row(1001));
    EXPECT_TRUE(row(1002));
}

// The alert outlives the view that raised it, so confirming must work without the cell or the
// shelf.
TEST_F(BookShelfDeletionTest, TheConfirmationWorksAfterItsShelfIsGone)
{
    longPress(3);
    ASSERT_TRUE(alert());
    // The view tree and the fixture both hold the shelf, so both have to let go.
    shelf_->removeFromSuperview();
    shelf_.reset();
    // The cell went with its table, and the pointer would dangle.
    cell_ = nullptr;
    ASSERT_TRUE(input().tapAlertButton(1));
    advance(0.5);
    EXPECT_FALSE(row(1001));
}

// Each case shelves one more issue and posts one name. The page's list grows by one if it listens
// for that name and keeps its old length if it does not.
TEST_F(BookShelfTest, OnlyTheShelfsNotificationsRefreshIt)
{
    shelve(1001, MagezineSaveModel::Downloading, 0.1);
    auto shelf = mountShelf();
    struct Case {
        const char* name;
        bool refreshes;
    };
    const Case cases[] = {
        {"downloadFinished", true},
        {"updateBookShel", true},
        {"changeHistoryTable", true},
        {"DownloadProcessing", true},
        {"removeDownLoad", true},
        {"downloadStart", false},
        {"downloadFailed", false},
        {"stopDownLoad", false},
        {"updateFavoriteView", false},
    };
    unsigned next = 1002;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t before = shelf->arrayAll().size();
        // Every case is dated later than the one before, since next grows by one. The issue just
        // shelved is thus the latest opened and must head the history after a refresh.
        double opened = platform::currentClock().dateNow() + next;
        shelve(next++, MagezineSaveModel::Downloaded, 1.0, 1, opened);
        platform::NotificationCenter::defaultCenter().post(c.name);
        window().layoutTree();
        EXPECT_EQ(shelf->arrayAll().size(), before + (c.refreshes ? 1 : 0));
        // The table has to agree with the list the page holds, refreshed or not: three issues make
        // one row, four make two.
        EXPECT_EQ(shelf->myTable()->numberOfRowsInSection(0),
            BookShelfViewCell::numberOfRows(shelf->arrayAll().size()));
        if (c.refreshes) {
            ASSERT_FALSE(shelf->headView()->arrayHistory().empty());
            EXPECT_EQ(shelf->headView()->arrayHistory().front()->sid, next - 1);
        }
        // Bring the page up to date for the next case.
        platform::NotificationCenter::defaultCenter().post("updateBookShel");
    }
}

// Seven issues fill rows of three, three and one, last shelved first: 1007, 1006, 1005, then 1004,
// 1003, 1002, then 1001.
TEST_F(BookShelfTest, AShelfWithIssuesInEveryStateDrawsEachAsItStands)
{
    double now = platform::currentClock().dateNow();
    shelve(1001, MagezineSaveModel::Downloaded, 1.0, 1, now - 3 * kDay);
    shelve(1002, MagezineSaveModel::Downloaded, 1.0, 1, now - kDay);
    shelve(1003, MagezineSaveModel::Downloaded, 1.0, 0);
    shelve(1004, MagezineSaveModel::Failed, 0.6);
    shelve(1005, MagezineSaveModel::Paused, 0.42);
    shelve(1006, MagezineSaveModel::Downloading, 0.35);
    shelve(1007, MagezineSaveModel::Downloading, 1.0);  // all bytes in, not yet unpacked
    auto shelf = mountShelf();
    ASSERT_TRUE(shelf);
    // Collects the cover views of slots that show an issue. Cells are fetched on each call, so the
    // result follows the table as it is now; hidden slots are skipped because their covers have
    // nothing to load.
    auto covers = [&] {
        std::vector<platform::RemoteImageView*> found;
        for (auto* cell : shelfCells())
            for (auto* logo : {cell->bookLogo1.get(), cell->bookLogo2.get(), cell->bookLogo3.get()})
                if (!logo->superview()->isHidden())
                    found.push_back(logo);
        return found;
    };
    ASSERT_EQ(covers().size(), 7u);  // the third row peeks in at the bottom
    EXPECT_TRUE(waitFor([&] {
        for (auto* logo : covers())
            if (logo->isLoading())
                return false;
        return true;
    }));
    advance(0.5);
    render();
    keepPng("bookshelf-every-state");

    auto cells = shelfCells();
    EXPECT_EQ(lookOf(*cells[0], 1).percent, "100%");
    EXPECT_EQ(lookOf(*cells[0], 2).percent, "35%");
    EXPECT_EQ(lookOf(*cells[0], 3).percent, "42%");
    EXPECT_EQ(lookOf(*cells[1], 1).percent, "60%");
    EXPECT_TRUE(lookOf(*cells[1], 2).badge);
    EXPECT_FALSE(lookOf(*cells[1], 3).badge);
    // A cover also stops loading when its request fails, so the wait above is not enough and the
    // picture itself is checked.
    for (auto* logo : covers())
        EXPECT_TRUE(logo->image()) << logo->imageURL();
    // A cover and the shelf's board are drawn where they belong.
    auto board = pixel(30, 64 + 157 + 108);
    // Red sits in bits 16 to 23 and blue in the lowest byte; more red than blue is enough here, so
    // small changes of shade do not matter.
    EXPECT_GT((board >> 16) & 0xff, board & 0xff);  // the wood is warm
}

}  // namespace

namespace {

// Runs a real download from the button's tap to the opened issue, with the page mounted all along.
// The page must pick up the new row, the progress and the end of the download through
// notifications, without being mounted again.
TEST_F(BookShelfTest, ADownloadFillsItsSlotFromTheFirstProgressToTheUnreadBadge)
{
    auto shelf = mountShelf();
    ASSERT_TRUE(shelf);
    // The issue detail's button, over the page.
    auto button = platform::View::create<CustomButton>({236, 372, 72, 28});
    button->setButtonModel(catalogueIssue(1021, "型格周刊 2013年第30期"));
    mainScreenView().addSubview(button);
    // Slows the package down, so that the slot can be seen while the download is still under way.
    server_->switches().setPackageBandwidth(60000);
    tapView(*button);

    ASSERT_EQ(shelf->arrayAll().size(), 0u);  // a start alone does not refresh the page
    // Cells are fetched on every try because there is none until the page first refreshes. Waiting
    // for more than 0.2 makes sure that the text below cannot still be 0%.
    ASSERT_TRUE(waitFor([&] {
        auto cells = shelfCells();
        return !cells.empty() && cells[0]->nm1() && cells[0]->nm1()->downloadPercent > 0.2;
    }));
    auto cells = shelfCells();
    auto look = lookOf(*cells[0], 1);
    EXPECT_TRUE(look.overlay);
    EXPECT_NE(look.percent, "0%");
    EXPECT_FALSE(look.badge);
    EXPECT_TRUE(waitFor([&] { return !cells[0]->bookLogo1->isLoading(); }));
    render();
    keepPng("bookshelf-download-in-progress");

    // The rest of the package is expected to arrive now; a stalled server would let the wait below
    // run out.
    server_->switches().setPackageBandwidth(0);
    ASSERT_TRUE(waitFor([&] { return notes_->count("downloadFinished") == 1; }, 60));
    cells = shelfCells();
    look = lookOf(*cells[0], 1);
    EXPECT_FALSE(look.overlay);
    EXPECT_TRUE(look.badge);
    EXPECT_EQ(look.name, "型格周刊 2013年第30期");
    // Unpacking belongs to the download: when downloadFinished is posted the article list must
    // already be in the issue's folder.
    EXPECT_TRUE(platform::files::exists(DataRoot::issueFolder(1021) + "/articlelist/1021.xml"));
    advance(0.5);
    render();
    keepPng("bookshelf-download-finished");

    auto at = slotPoint(*cells[0], 1);
    tap(at.x, at.y);
    ASSERT_TRUE(top<PicPageStackViewController>());
    EXPECT_EQ(row(1021)->readState, 1);
    platform::NotificationCenter::defaultCenter().post("changeHistoryTable");  // as the page stack does
    // A finished download alone does not enter the history; the opening by the tap above puts it
    // there.
    EXPECT_THAT(sids(shelf->headView()->arrayHistory()), ElementsAre(1021));
}

}  // namespace
