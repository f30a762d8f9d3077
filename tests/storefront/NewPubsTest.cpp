/*
 * Drives the new-issues screen from the main screen's button to an issue's detail page, against a
 * test server that can be told to fail. Tests that need data open the screen through openNewPubs,
 * which waits for the answer, then read the table, its section bars and its cells, or tap at
 * window positions. Others feed groups straight into getNewPubsSuccessed. Bars and sections share
 * one index, so headViewArray()[s] heads section s, and issue i of a date sits in row i / 3, slot
 * i % 3 + 1.
 */
#include "platform/graphics/Font.h"
#include "platform/media/RemoteImageView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "storefront/MagezineDetailViewController.h"
#include "storefront/NewPubsHeadView.h"
#include "storefront/NewPubsViewCell.h"
#include "storefront/NewPubsViewController.h"
#include "tests/storefront/ShelfTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace shelftest;
using platform::Color;
using platform::ControlStateNormal;
using platform::IndexPath;
using platform::Point;
using platform::Rect;

namespace {

constexpr const char* kNewPubsPath = "/pelorareader/magazine2/new_pubs";
// The six newest dates of the sample catalogue, newest first, and how many issues each has.
struct SampleGroup {
    const char* title;
    size_t issues;
};
// Titles carry slashes because they are compared with what a bar shows. The issue counts give rows
// of 1, 1, 1, 1, 1 and 2, and the array's length is the number of groups openNewPubs waits for by
// default.
const SampleGroup kSampleGroups[] = {{"2013/08/16", 1}, {"2013/08/15", 2}, {"2013/08/12", 2}, {"2013/08/10", 2},
    {"2013/08/05", 2}, {"2013/08/01", 4}};

struct BarColour {
    const char* dot;
    Color title;
};
const BarColour kGreen{"greenPoint", Color::rgb255(142, 175, 23)};
const BarColour kBlue{"bluePoint", Color::rgb255(0, 112, 201)};
const BarColour kYellow{"yellowPoint", Color::rgb255(242, 161, 7)};
const BarColour kRed{"redPoint", Color::rgb255(200, 0, 0)};
const BarColour kOrange{"orangePoint", Color::rgb255(236, 80, 0)};

// Issues get consecutive sids from firstSid on, so a test can tell by number which issue landed in
// which slot: group(date, 4, 100) holds 100, 101, 102 and 103. No logoPath is set here.
std::shared_ptr<NewPubsModel> group(const std::string& date, int issues, unsigned firstSid)
{
    auto g = std::make_shared<NewPubsModel>();
    g->dateString = date;
    for (int i = 0; i < issues; ++i) {
        auto issue = std::make_shared<MagezineSaveModel>();
        issue->sid = firstSid + static_cast<unsigned>(i);
        issue->name = "刊物" + std::to_string(issue->sid);
        g->arrayPub.push_back(issue);
    }
    return g;
}

std::string barTitle(const NewPubsHeadView& bar) { return bar.titleButton()->titleForState(ControlStateNormal).value_or(""); }

bool slotShown(const platform::View* slot) { return slot && !slot->isHidden(); }

// Every cover shown on screen has its picture.
bool coversLoaded(platform::TableView& table)
{
    table.window()->layoutTree();
    for (auto& cell : table.visibleCells()) {
        auto* row = dynamic_cast<NewPubsViewCell*>(cell.get());
        if (!row)
            return false;
        for (int slot = 1; slot <= NewPubsViewCell::SlotCount; ++slot) {
            const auto& cover = slot == 1 ? row->bookLogo1 : slot == 2 ? row->bookLogo2 : row->bookLogo3;
            // Slots without an issue are skipped. A load that has ended with the placeholder still
            // in place counts as unfinished, so a cover that failed to load makes the caller's
            // wait run out rather than pass.
            if (row->issueInSlot(slot) && (cover->isLoading() || cover->image() == cover->placeholderImage()))
                return false;
        }
    }
    return true;
}

class NewPubsTest : public ShelfTest {
protected:
    // Returns null if the button, the screen or its table is missing, which callers must check. If
    // the expected number of groups does not arrive, the test is marked failed but the screen is
    // still returned.
    std::shared_ptr<NewPubsViewController> openNewPubs(size_t groups = std::size(kSampleGroups))
    {
        auto* button = platform::views::withText(mainScreenView(), "最新上架");
        EXPECT_TRUE(button);
        if (!button)
            return nullptr;
        tapView(*button);
        auto screen = top<NewPubsViewController>();
        if (!screen || !screen->myTable())
            return nullptr;
        EXPECT_TRUE(waitFor([&] { return screen->arrayTotal().size() == groups; }));
        window().layoutTree();
        return screen;
    }
    NewPubsViewCell* cellAt(platform::TableView& table, int section, int row)
    {
        window().layoutTree();
        // Null when the row has no cell or one of another type. Scrolling may give the cell to
        // another row, so read it before moving the table.
        return dynamic_cast<NewPubsViewCell*>(table.cellForRowAtIndexPath(IndexPath::forRow(row, section)).get());
    }
    // A tap in the middle of a section's bar, as it lies on screen now.
    void tapBar(platform::TableView& table, int section)
    {
        window().layoutTree();
        Rect bar = table.rectForHeaderInSection(section);
        // Worked in the table's content coordinates. A bar scrolled past the top is held at the
        // visible edge, so the larger value wins: with a 45-point bar at 0 and the table scrolled
        // by 30, the middle moves from 22.5 to 52.5.
        double y = std::max(bar.midY(), table.contentOffset().y + bar.height() / 2);
        Point at = table.convertPointToView({bar.midX(), y}, nullptr);
        tap(at.x, at.y);
    }
    void tapSlot(const NewPubsViewCell& cell, int slot)
    {
        // Slots count from 1, and any value other than 1 or 2 means the third. A hidden slot still
        // has bounds, so an empty one can be tapped too.
        const platform::View* view = slot == 1 ? cell.bookView1.get() : slot == 2 ? cell.bookView2.get() : cell.bookView3.get();
        Point at = view->convertPointToView({view->bounds().midX(), 50}, nullptr);
        tap(at.x, at.y);
    }
    std::vector<int> rowCounts(platform::TableView& table)
    {
        std::vector<int> counts;
        for (int s = 0; s < table.numberOfSections(); ++s)
            counts.push_back(table.numberOfRowsInSection(s));
        return counts;
    }
};

TEST_F(NewPubsTest, ShowsTheNewestDatesAsColouredBarsOverRowsOfThreeCovers)
{
    auto screen = openNewPubs();
    ASSERT_TRUE(screen);
    auto& table = *screen->myTable();
    EXPECT_TRUE(screen->view()->backgroundColor().isPattern());
    EXPECT_EQ(table.frame(), Rect(0, 0, 320, 416));

    // Six dates; the colours cycle green, blue, yellow, red, orange and start again.
    const BarColour colours[] = {kGreen, kBlue, kYellow, kRed, kOrange, kGreen};
    ASSERT_EQ(table.numberOfSections(), 6);
    ASSERT_EQ(screen->headViewArray().size(), 6u);
    for (int s = 0; s < 6; ++s) {
        SCOPED_TRACE(s);
        const auto& bar = *screen->headViewArray()[s];
        // Compared by address: the delegate has to hand out the very bar kept in headViewArray,
        // not an equal one.
        EXPECT_EQ(table.delegate()->tableViewViewForHeaderInSection(table, s).get(), &bar);
        EXPECT_EQ(bar.section(), s);
        EXPECT_TRUE(bar.open());
        EXPECT_EQ(barTitle(bar), kSampleGroups[s].title);
        EXPECT_EQ(bar.titleButton()->titleColorForState(ControlStateNormal), colours[s].title);
        EXPECT_TRUE(samePicture(bar.dotView()->image().get(), bundlePicture(colours[s].dot).get()));
        // The button is shifted 15 points to the left and the dot lies inside it, so the dot's
        // left edge ends up at -15 + 18 = 3 in the bar.
        EXPECT_EQ(bar.titleButton()->frame(), Rect(-15, 0, 320, 45));
        EXPECT_EQ(bar.dotView()->frame(), Rect(18, 19, 7, 7));
        EXPECT_EQ(bar.dotView()->superview(), bar.titleButton().get());
        EXPECT_EQ(bar.titleButton()->titleLabel()->font(), platform::Font::systemFont(24));
        EXPECT_EQ(bar.titleButton()->titleEdgeInsets(), (platform::EdgeInsets{22, 10, 15, 130}));
        EXPECT_EQ(table.rectForHeaderInSection(s).height(), 45);
        // Rounds up to rows of three: 1 issue gives (1 + 2) / 3 = 1 row, and 4 issues give (4 + 2)
        // / 3 = 2.
        EXPECT_EQ(table.numberOfRowsInSection(s), int((kSampleGroups[s].issues + 2) / 3));
    }
    EXPECT_EQ(table.rectForRowAtIndexPath(IndexPath::forRow(0, 0)), Rect(0, 45, 320, 129));

    // The first row of the first date: one issue, two empty slots.
    auto* cell = cellAt(table, 0, 0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "cell");
    ASSERT_TRUE(cell->nm1());
    EXPECT_EQ(cell->nm1()->sid, screen->arrayTotal()[0]->arrayPub[0]->sid);
    EXPECT_EQ(cell->bookName1->text(), *cell->nm1()->name);
    EXPECT_EQ(cell->bookLogo1->imageURL(), *cell->nm1()->logoPath);
    EXPECT_TRUE(slotShown(cell->bookView1.get()));
    EXPECT_FALSE(slotShown(cell->bookView2.get()));
    EXPECT_FALSE(slotShown(cell->bookView3.get()));

    // Covers arrive after the cells are filled, so the picture is kept once the last visible one
    // is in. Scrolling brings in further rows, hence the second wait below.
    ASSERT_TRUE(waitFor([&] { return coversLoaded(table); }));
    render();
    keepPng("new-pubs");
    table.setContentOffset(table.maximumContentOffset());
    advance(0.5);
    ASSERT_TRUE(waitFor([&] { return coversLoaded(table); }));
    render();
    keepPng("new-pubs-bottom");
}

TEST(NewPubsBarTest, DatesAreWrittenWithSlashes)
{
    struct Case {
        const char* date;
        const char* title;
    };
    // Each dash becomes a slash wherever it stands, even at the ends, and nothing is parsed: text
    // without dashes comes back unchanged.
    for (const Case& c : {Case{"2013-05-20", "2013/05/20"}, Case{"2013/05/20", "2013/05/20"}, Case{"", ""},
             Case{"-05-", "/05/"}, Case{"五月二十日", "五月二十日"}})
        EXPECT_EQ(NewPubsViewController::barTitle(c.date), c.title) << c.date;
}

TEST(NewPubsBarTest, SectionsTakeTheColoursInTurnFromGreen)
{
    struct Case {
        int section;
        unsigned index;
        const char* dot;
    };
    // The index is section % 5 + 1: section 5 starts over at 1, and section 12 gives 12 % 5 + 1 =
    // 3, yellow.
    for (const Case& c : {Case{0, 1, "greenPoint"}, Case{1, 2, "bluePoint"}, Case{2, 3, "yellowPoint"},
             Case{3, 4, "redPoint"}, Case{4, 5, "orangePoint"}, Case{5, 1, "greenPoint"}, Case{12, 3, "yellowPoint"}}) {
        EXPECT_EQ(NewPubsHeadView::colourIndexOfSection(c.section), c.index) << c.section;
        auto colour = NewPubsHeadView::colourAt(c.index);
        ASSERT_TRUE(colour);
        EXPECT_STREQ(colour->dotPicture, c.dot);
    }
    // Index 0 and index 6 lie just outside the range 1 to 5 and give no colour.
    EXPECT_FALSE(NewPubsHeadView::colourAt(0));
    EXPECT_FALSE(NewPubsHeadView::colourAt(6));
}

TEST_F(NewPubsTest, ABarOfAnIndexOutsideTheColoursKeepsItsTitleColourAndShowsNoDot)
{
    auto bar = platform::View::create<NewPubsHeadView>();
    EXPECT_TRUE(bar->open());
    // Read before the bar is dressed, so the check below shows that index 0 left the button's
    // colour alone.
    auto before = bar->titleButton()->titleColorForState(ControlStateNormal);
    bar->getButtonTitle("2013/05/20", 0);
    EXPECT_EQ(barTitle(*bar), "2013/05/20");
    EXPECT_EQ(bar->titleButton()->titleColorForState(ControlStateNormal), before);
    ASSERT_TRUE(bar->dotView());
    EXPECT_FALSE(bar->dotView()->image());
    // Dressed again, it shows one dot.
    bar->getButtonTitle("2013/05/21", 2);
    // Dressing the bar a second time must not add the dot to the button again, so its appearances
    // among the subviews are counted.
    size_t dots = 0;
    for (auto& view : bar->titleButton()->subviews())
        dots += view == bar->dotView();
    EXPECT_EQ(dots, 1u);
    EXPECT_EQ(bar->titleButton()->titleColorForState(ControlStateNormal), kBlue.title);
}

TEST_F(NewPubsTest, GroupsTakeRowsOfThreeAndEmptySlotsHide)
{
    auto screen = openNewPubs();
    ASSERT_TRUE(screen);
    auto& table = *screen->myTable();
    screen->getNewPubsSuccessed({group("2013-05-20", 4, 100), group("2013-05-21", 3, 200), group("2013-05-22", 0, 300)});
    // Four issues need two rows and three need one. A date without issues still has its section,
    // with no rows.
    EXPECT_EQ(rowCounts(table), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(barTitle(*screen->headViewArray()[0]), "2013/05/20");

    auto* second = cellAt(table, 0, 1);
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->nm1());
    // Row 1 starts at issue 3 * 1 = 3 of the date, hence sid 100 + 3.
    EXPECT_EQ(second->nm1()->sid, 103u);
    EXPECT_FALSE(second->nm2());
    EXPECT_FALSE(second->nm3());
    EXPECT_TRUE(slotShown(second->bookView1.get()));
    EXPECT_FALSE(slotShown(second->bookView2.get()));
    EXPECT_FALSE(slotShown(second->bookView3.get()));

    auto* full = cellAt(table, 1, 0);
    ASSERT_TRUE(full && full->nm1() && full->nm2() && full->nm3());
    EXPECT_EQ(full->nm3()->sid, 202u);
    EXPECT_TRUE(slotShown(full->bookView3.get()));
    render();
    keepPng("new-pubs-rows-of-three");
}

TEST_F(NewPubsTest, TouchingABarFoldsItsSectionAndTouchingItAgainUnfoldsIt)
{
    auto screen = openNewPubs();
    ASSERT_TRUE(screen);
    auto& table = *screen->myTable();
    const std::vector<int> open = {1, 1, 1, 1, 1, 2};
    ASSERT_EQ(rowCounts(table), open);

    tapBar(table, 0);
    EXPECT_FALSE(screen->headViewArray()[0]->open());
    EXPECT_EQ(rowCounts(table), (std::vector<int>{0, 1, 1, 1, 1, 2}));
    // The bar stays, and the next date follows right under it.
    EXPECT_EQ(table.rectForHeaderInSection(0), Rect(0, 0, 320, 45));
    // While the first section was open this bar started at 45 + 129 = 174; with the row gone it
    // moves up to 45.
    EXPECT_EQ(table.rectForHeaderInSection(1), Rect(0, 45, 320, 45));
    // Asked directly, the delegate gives height 0 for a folded section's row even though the table
    // no longer counts that row.
    EXPECT_EQ(table.delegate()->tableViewHeightForRowAtIndexPath(table, IndexPath::forRow(0, 0)), 0.0);
    render();
    keepPng("new-pubs-folded");

    // Another section folds on its own; the first stays folded.
    tapBar(table, 1);
    EXPECT_EQ(rowCounts(table), (std::vector<int>{0, 0, 1, 1, 1, 2}));
    tapBar(table, 0);
    EXPECT_EQ(rowCounts(table), (std::vector<int>{1, 0, 1, 1, 1, 2}));
    EXPECT_TRUE(screen->headViewArray()[0]->open());
    EXPECT_EQ(table.delegate()->tableViewHeightForRowAtIndexPath(table, IndexPath::forRow(0, 0)), 129.0);
    EXPECT_EQ(navigation().viewControllers().size(), 2u);
}

TEST_F(NewPubsTest, ACoverOpensItsIssueOncePerTapAndTheRestOfTheRowNothing)
{
    auto screen = openNewPubs();
    ASSERT_TRUE(screen);
    auto& table = *screen->myTable();
    // Section 1 has two issues, so its row has a filled second slot to open and an empty third to
    // tap in vain.
    auto* cell = cellAt(table, 1, 0);
    ASSERT_TRUE(cell && cell->nm2());
    unsigned sid = cell->nm2()->sid;

    // Between the covers, and the empty third slot: nothing.
    Point gap = cell->convertPointToView({108, 60}, nullptr);
    tap(gap.x, gap.y);
    tapSlot(*cell, 3);
    EXPECT_EQ(navigation().viewControllers().size(), 2u);

    tapSlot(*cell, 2);
    auto detail = top<MagezineDetailViewController>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->magId(), sid);
    EXPECT_EQ(navigation().viewControllers().size(), 3u);
    navigation().popViewControllerAnimated(false);
    advance(0.5);

    // Rows reused after scrolling open what they show now, once per tap,
    // with one recogniser per slot however often they are filled.
    window().layoutTree();
    // Addresses of the cells seen at the top, kept for comparison and never read through.
    std::vector<platform::TableViewCell*> seenAtTop;
    for (auto& c : table.visibleCells())
        seenAtTop.push_back(c.get());
    // Two round trips fill the same cells several times over, so a recogniser added at each fill
    // would pile up and show.
    for (int pass = 0; pass < 2; ++pass) {
        table.setContentOffset(table.maximumContentOffset());
        advance(0.5);
        window().layoutTree();
        table.setContentOffset({0, 0});
        advance(0.5);
        window().layoutTree();
    }
    table.setContentOffset(table.maximumContentOffset());
    advance(0.5);
    window().layoutTree();
    NewPubsViewCell* reused = nullptr;
    IndexPath reusedRow;
    for (auto& path : table.indexPathsForVisibleRows()) {
        auto* c = dynamic_cast<NewPubsViewCell*>(table.cellForRowAtIndexPath(path).get());
        // Wants a cell seen at the top that now shows an issue past the first two dates. The last
        // match is kept with its path, from which the expected issue is looked up.
        if (c && c->nm1() && std::count(seenAtTop.begin(), seenAtTop.end(), c) && path.section > 1) {
            reused = c;
            reusedRow = path;
        }
    }
    ASSERT_TRUE(reused) << "no cell of the top was reused at the bottom";
    // Slots 2 and 3 may be empty in the row found, so they may have no recogniser; slot 1 is
    // filled and must have exactly one.
    for (auto* view : {reused->bookView1.get(), reused->bookView2.get(), reused->bookView3.get()})
        EXPECT_LE(view->gestureRecognizers().size(), 1u);
    EXPECT_EQ(reused->bookView1->gestureRecognizers().size(), 1u);
    unsigned shownSid = reused->nm1()->sid;
    // Row r of a section starts at issue 3 * r: in row 1 the first slot shows issue 3.
    EXPECT_EQ(shownSid, screen->arrayTotal()[reusedRow.section]->arrayPub[3 * reusedRow.row]->sid);
    tapSlot(*reused, 1);
    detail = top<MagezineDetailViewController>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->magId(), shownSid);
    // One push on top of the two. A tap handled twice would have left four.
    EXPECT_EQ(navigation().viewControllers().size(), 3u);
}

TEST_F(NewPubsTest, ASecondAnswerHeadsItsSectionsWithItsOwnBars)
{
    auto screen = openNewPubs();
    ASSERT_TRUE(screen);
    auto& table = *screen->myTable();
    // A copy, which keeps the first bars alive: no new bar can then take an old one's address and
    // upset the comparison below.
    auto firstBars = screen->headViewArray();
    screen->getNewPubsSuccessed({group("2014-01-02", 2, 400), group("2014-01-01", 1, 500)});
    ASSERT_EQ(screen->arrayTotal().size(), 2u);
    ASSERT_EQ(screen->headViewArray().size(), 2u);
    EXPECT_EQ(table.numberOfSections(), 2);
    const char* titles[] = {"2014/01/02", "2014/01/01"};
    for (int s = 0; s < 2; ++s) {
        auto header = std::dynamic_pointer_cast<NewPubsHeadView>(table.delegate()->tableViewViewForHeaderInSection(table, s));
        ASSERT_TRUE(header);
        EXPECT_EQ(barTitle(*header), titles[s]);
        EXPECT_NE(header, firstBars[s]);
        EXPECT_EQ(header->section(), s);
    }
    window().layoutTree();
    render();
    keepPng("new-pubs-second-answer");
}

TEST_F(NewPubsTest, AFailedCallLeavesTheBarAndAnEmptyTableWithoutAMessage)
{
    // Set before the tap, because opening the screen is what sends the call.
    server_->switches().setServerError(true, kNewPubsPath);
    // Opened by hand, because openNewPubs would wait for groups that never come and mark the test
    // failed.
    auto* button = platform::views::withText(mainScreenView(), "最新上架");
    ASSERT_TRUE(button);
    tapView(*button);
    auto screen = top<NewPubsViewController>();
    ASSERT_TRUE(screen && screen->myTable());
    // An empty table proves nothing until the call has reached the server, so wait for that and
    // then let the answer be handled.
    ASSERT_TRUE(waitFor([&] { return server_->log().count(kNewPubsPath) > 0; }));
    settle();
    EXPECT_EQ(screen->myTable()->numberOfSections(), 0);
    EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
    const auto& left = screen->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(left);
    // A further long wait shows that the call is not tried again: the count stays at 1.
    advance(30);
    settle();
    EXPECT_EQ(server_->log().count(kNewPubsPath), 1u);
    render();
    keepPng("new-pubs-failed");
}

}  // namespace
