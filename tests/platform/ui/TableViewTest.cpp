/*
 * Runs a table view inside a test window and checks which cells exist, where rows and headers lie,
 * and how taps, drags and reloads reach the cells and the delegate. A shared Rows object answers
 * the table's questions from plain fields that a test sets before it adds the table. Its cells and
 * its selection callbacks write into one journal, so a test can check the order of calls between
 * cell and delegate. Other tests look at frames or at rendered pixels, and the last one lays cells
 * out without a table.
 */
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "tests/support/UiTestSupport.h"

#include <gmock/gmock.h>

#include <functional>

using namespace platform;
using ::testing::ElementsAre;

namespace {

// Points at the running test's event list from SetUp to TearDown and is null otherwise, so writers
// check it first. Cells are created by the data source and have no link to the fixture, hence a
// variable at file level.
std::vector<std::string>* journal = nullptr;

// A cell that notes how the table treats it.
class NotingCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
    // The label's text names the row in the journal. This works for reused cells because the data
    // source writes the new text before it returns the cell, and the table tells the cell its
    // state after that.
    void setSelected(bool selected, bool animated) override
    {
        TableViewCell::setSelected(selected, animated);
        if (journal)
            journal->push_back(std::string(selected ? "select " : "deselect ") + textLabel()->text() +
                (animated ? " animated" : ""));
    }
    // The animated flag goes to the base class but is not noted, so highlight entries read the
    // same with and without animation.
    void setHighlighted(bool highlighted, bool animated) override
    {
        TableViewCell::setHighlighted(highlighted, animated);
        if (journal)
            journal->push_back(std::string(highlighted ? "highlight " : "unhighlight ") + textLabel()->text());
    }
};

// Data source and delegate in one, driven by its public fields. A change to a field after the
// table is laid out counts from the next reloadData, as the reload tests show.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    // One entry for each section, so the default is a single section of 500 rows.
    std::vector<int> counts{500};
    // While this is empty the table gets no height from the delegate and uses its own row height,
    // which the tests expect to be 44.
    std::function<std::optional<double>(const IndexPath&)> height;
    std::vector<std::optional<std::string>> titles;
    std::map<int, std::shared_ptr<View>> headerViews;
    std::optional<double> headerHeight;
    TableViewCell::SelectionStyle selectionStyle = TableViewCell::SelectionStyle::Blue;
    // Counts cells built new, while asked counts requests for a cell. The difference is the number
    // of requests met by reuse.
    int made = 0;
    int asked = 0;
    // Holds delegate calls alone; the journal mixes the same entries with what the cells report.
    std::vector<std::string> log;

    int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(counts.size()); }
    int tableViewNumberOfRowsInSection(TableView&, int section) override
    {
        return counts[static_cast<size_t>(section)];
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& ip) override
    {
        ++asked;
        // The cast gives null both when the queue has no cell to offer and when the cell is of
        // another class, and in both cases a new one is built.
        auto cell = std::dynamic_pointer_cast<NotingCell>(table.dequeueReusableCellWithIdentifier("row"));
        if (!cell) {
            ++made;
            cell = View::create<NotingCell>({0, 0, 320, 44}, TableViewCell::Style::Default, "row");
        }
        // A dequeued cell still carries the text and style of its earlier row, so both are set on
        // new and reused cells alike.
        cell->setSelectionStyle(selectionStyle);
        cell->textLabel()->setText(std::to_string(ip.section) + "." + std::to_string(ip.row));
        return cell;
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, int section) override
    {
        // The list may be shorter than counts; sections past its end have no title. With the
        // default empty list no section has one.
        return static_cast<size_t>(section) < titles.size() ? titles[static_cast<size_t>(section)] : std::nullopt;
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& ip) override
    {
        return height ? height(ip) : std::nullopt;
    }
    std::optional<double> tableViewHeightForHeaderInSection(TableView&, int) override { return headerHeight; }
    std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, int section) override
    {
        auto it = headerViews.find(section);
        return it == headerViews.end() ? nullptr : it->second;
    }
    // Handing back the same index path lets the selection go ahead on the row that was tapped.
    std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView&, const IndexPath& ip) override
    {
        log.push_back("willSelect " + std::to_string(ip.row));
        if (journal)
            journal->push_back(log.back());
        return ip;
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& ip) override
    {
        log.push_back("didSelect " + std::to_string(ip.row));
        if (journal)
            journal->push_back(log.back());
    }
    void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath& ip) override
    {
        log.push_back("didDeselect " + std::to_string(ip.row));
        if (journal)
            journal->push_back(log.back());
    }
};

class TableViewTest : public testsupport::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        journal = &events_;
    }
    void TearDown() override
    {
        // The journal is cut off before the base class tears down, so a cell that is called during
        // that step writes nothing into the event list.
        journal = nullptr;
        UiTest::TearDown();
    }
    // Puts a table 416 points high below a 64 point strip, so at offset 0 a window y is 64 plus
    // the table's y. The layout pass creates the first cells at once, so fields of rows_ that must
    // shape them have to be set before this call.
    std::shared_ptr<TableView> addTable(TableView::Style style = TableView::Style::Plain)
    {
        auto table = View::create<TableView>({0, 64, 320, 416}, style);
        table->setDataSource(rows_);
        table->setDelegate(rows_);
        window_->addSubview(table);
        window_->layoutTree();
        return table;
    }
    static std::vector<std::string> texts(TableView& table)
    {
        std::vector<std::string> out;
        for (auto& cell : table.visibleCells())
            out.push_back(cell->textLabel()->text());
        return out;
    }

    // Held by the fixture so that the data source and delegate outlive the test body.
    std::shared_ptr<Rows> rows_ = std::make_shared<Rows>();
    std::vector<std::string> events_;
};

TEST_F(TableViewTest, OnlyTheRowsOnScreenHaveCellsAndCellsAreReused)
{
    auto table = addTable();
    EXPECT_EQ(table->contentSize().height, 500 * 44);
    EXPECT_EQ(table->visibleCells().size(), 10u);  // 416 / 44, rounded up
    EXPECT_EQ(texts(*table).front(), "0.0");
    // Steps of 37 are shorter than a row of 44, so no row is jumped over and each one has to be
    // given a cell on the way down.
    for (double y = 0; y <= 500 * 44 - 416; y += 37)
        table->setContentOffset({0, y});
    // The end is at 22000 - 416 = 21584, but the last multiple of 37 the loop reaches is 21571, so
    // the final offset is set by hand.
    table->setContentOffset({0, 500 * 44 - 416});
    // A height of 416 can touch 11 rows at once: at offset 40 it covers 40 to 456, rows 0 to 10.
    // Twelve cells leave one to spare, while the number of requests shows that nearly 500 rows
    // were served by them.
    EXPECT_LE(rows_->made, 12);
    EXPECT_GT(rows_->asked, 490);
    EXPECT_EQ(texts(*table).back(), "0.499");
    // The cell of a row off screen does not exist.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3}), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 499})->textLabel()->text(), "0.499");
    size_t cellsInTable = 0;
    // Cells waiting for reuse must be out of the subviews, not merely hidden, or this count would
    // exceed the visible ones.
    for (auto& v : table->subviews())
        cellsInTable += dynamic_cast<TableViewCell*>(v.get()) != nullptr;
    EXPECT_EQ(cellsInTable, table->visibleCells().size());
}

TEST_F(TableViewTest, RowsTakeTheirOwnHeightsAndZeroHeightRowsNoCell)
{
    rows_->counts = {5};
    double heights[] = {44, 0, 60, 0, 30};
    // The heights add up to row tops of 0, 44, 44, 104 and 104 and a total of 134. A row of height
    // 0 shares its top with the row after it.
    rows_->height = [&](const IndexPath& ip) { return heights[ip.row]; };
    auto table = addTable();
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}), (Rect{0, 44, 320, 60}));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 4}), (Rect{0, 104, 320, 30}));
    EXPECT_EQ(table->contentSize().height, 134);
    EXPECT_THAT(table->indexPathsForVisibleRows(), ElementsAre(IndexPath{0, 0}, IndexPath{0, 2}, IndexPath{0, 4}));
    // The point at y 50 falls in row 2, which spans 44 to 104; row 1 begins at 44 too but holds no
    // point. At y 200 the point is below the last row, which ends at 134.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 50}), (IndexPath{0, 2}));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 200}), std::nullopt);
}

TEST_F(TableViewTest, ATapHighlightsThenSelectsAndTheNextTapMovesTheSelection)
{
    rows_->counts = {20};
    auto table = addTable();
    events_.clear();  // each cell told "not selected" as it first showed
    // Taps are given in window coordinates: 64 for the table's top, two rows of 44, then 20 points
    // into row 2.
    input_->tap({160, 64 + 44 * 2 + 20});
    // The delegate is asked before the cell changes, and hears of the selection after the
    // highlight is gone.
    EXPECT_THAT(events_, ElementsAre("highlight 0.2", "willSelect 2", "select 0.2", "unhighlight 0.2", "didSelect 2"));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isSelected());

    events_.clear();
    input_->tap({160, 64 + 44 * 5 + 20});
    // The old row is let go after the delegate has agreed to the new one and before the new cell
    // is selected, so at no moment do two cells count as selected.
    EXPECT_THAT(events_, ElementsAre("highlight 0.5", "willSelect 5", "deselect 0.2", "didDeselect 2", "select 0.5",
                             "unhighlight 0.5", "didSelect 5"));

    // Deselecting tells the cell, not the delegate.
    events_.clear();
    table->deselectRowAtIndexPath({0, 5}, true);
    EXPECT_THAT(events_, ElementsAre("deselect 0.5 animated"));
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

TEST_F(TableViewTest, EveryCellIsToldItsSelectionBeforeItShows)
{
    rows_->counts = {30};
    auto table = addTable();
    // New cells, none selected: each is told so, once.
    EXPECT_THAT(std::vector(events_.begin(), events_.begin() + 3), ElementsAre("deselect 0.0", "deselect 0.1", "deselect 0.2"));
    // Ten rows fit and ten entries were written, so no cell was told twice.
    EXPECT_EQ(events_.size(), 10u);

    // A selected row off screen, then scrolled to: its reused cell hears
    // "selected", the row beside it "not selected".
    table->selectRowAtIndexPath(IndexPath{0, 20}, false, TableView::ScrollPosition::None);
    events_.clear();
    // Row 19 starts at 836, below the largest offset of 1320 - 416 = 904, so it lands at the top
    // and rows 19 to 28 show. Row 20 had no cell when it was selected; the table must remember the
    // selection and pass it on now.
    table->setContentOffset({0, 44 * 19});
    // Other rows report as well and their order does not matter here, so a superset is enough.
    EXPECT_THAT(events_, ::testing::IsSupersetOf({"deselect 0.19", "select 0.20", "deselect 0.21"}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 20})->isSelected());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 21})->isSelected());
}

TEST_F(TableViewTest, ACellWithoutSelectionStyleIsStillToldItIsSelected)
{
    rows_->counts = {5};
    rows_->selectionStyle = TableViewCell::SelectionStyle::None;
    auto table = addTable();
    input_->tap({160, 64 + 44 + 20});
    EXPECT_THAT(rows_->log, ElementsAre("willSelect 1", "didSelect 1"));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    render();
    // No selection colour shows.
    EXPECT_EQ(pixel(300, 64 + 44 + 20), 0xffffffffu);
}

TEST_F(TableViewTest, ADragScrollsAndSelectsNothing)
{
    auto table = addTable();
    input_->drag({160, 400}, {160, 200}, 0.3, 10);
    advance(5);
    EXPECT_TRUE(rows_->log.empty());
    // The finger travels 200 points. An offset beyond that shows the table coasting on after the
    // release, which the five seconds leave time for.
    EXPECT_GT(table->contentOffset().y, 200);
    for (auto& cell : table->visibleCells())
        EXPECT_FALSE(cell->isHighlighted());
}

TEST_F(TableViewTest, PlainHeadersStayAtTheTopOfTheirSection)
{
    rows_->counts = {10, 10};
    rows_->titles = {std::string("第一组"), std::string("第二组")};
    auto table = addTable();
    // The first header takes 22 and its ten rows 440, so the second header rests at 462.
    EXPECT_EQ(table->rectForHeaderInSection(1), (Rect{0, 22 + 440, 320, 22}));
    table->setContentOffset({0, 100});
    View* first = views::withText(*table, "第一组");
    ASSERT_NE(first, nullptr);
    // Frames are in content coordinates, so a header held at the top of the view has a y equal to
    // the offset.
    EXPECT_EQ(first->frame().y(), 100);
    // Pushed up by the next section's header.
    table->setContentOffset({0, 450});
    // Held at offset 450 the header would reach down to 472 and cover the next one at 462, so it
    // stops at 440. The pointer found before scrolling is used again, so the table has to keep
    // this header view while its section is in sight.
    EXPECT_EQ(first->frame().y(), 462 - 22);
    EXPECT_EQ(views::withText(*table, "第二组")->frame().y(), 462);
}

TEST_F(TableViewTest, HeaderViewsOfTheDelegateTakeTheirHeight)
{
    rows_->counts = {3, 3};
    rows_->headerHeight = 45;
    auto bar = View::create<View>();
    rows_->headerViews[1] = bar;
    auto table = addTable();
    EXPECT_EQ(bar->superview(), table.get());
    // The height applies to section 0 as well, although it has no view: 45 for that header and
    // three rows of 44 put this one at 177.
    EXPECT_EQ(bar->frame(), (Rect{0, 45 + 132, 320, 45}));
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).y(), 45 + 132 + 45);
}

TEST_F(TableViewTest, GroupedRowsKnowTheirPlaceInTheGroup)
{
    rows_->counts = {1, 3};
    rows_->titles = {std::string("设置"), std::string("版本")};
    auto table = addTable(TableView::Style::Grouped);
    using Position = TableViewCell::GroupPosition;
    // A group of one row is both first and last, so it has a position of its own.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->appearance().position, Position::Single);
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 0})->appearance().position, Position::Top);
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 1})->appearance().position, Position::Middle);
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 2})->appearance().position, Position::Bottom);
    EXPECT_NE(views::withText(*table, "版本"), nullptr);
    render();
    // White groups on the striped background, inset from the sides.
    double rowY = 64 + table->rectForRowAtIndexPath({0, 0}).midY();
    EXPECT_EQ(pixel(160, rowY + 12), 0xffffffffu);
    // Three points from the edge the pixel is still outside the inset group and shows the
    // background.
    EXPECT_NE(pixel(3, rowY), 0xffffffffu);
}

TEST_F(TableViewTest, ReloadingInsideAnAnimationMovesTheRowsThatStay)
{
    rows_->counts = {6};
    double first = 44;
    // The height is read through the captured variable, so changing first alters nothing until
    // reloadData asks again.
    rows_->height = [&](const IndexPath& ip) { return ip.row == 0 ? first : 44.0; };
    auto table = addTable();
    auto row0 = table->cellForRowAtIndexPath({0, 0});
    auto row1 = table->cellForRowAtIndexPath({0, 1});
    View::animate(0.3, [&] {
        first = 100;
        table->reloadData();
    });
    // The same cell objects must survive the reload: a row can glide only if the view that moves
    // is the one that was there before.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), row0);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), row1);
    // The frame holds the final value as soon as the block has run; what is on screen, the
    // presentation frame, travels from 44 to 100 over 0.3 seconds.
    EXPECT_EQ(row1->frame().y(), 100);
    advance(0.15);
    double midway = row1->presentationFrame().y();
    EXPECT_GT(midway, 44);
    EXPECT_LT(midway, 100);
    advance(0.3);
    EXPECT_EQ(row1->presentationFrame().y(), 100);
    EXPECT_EQ(table->contentSize().height, 100 + 5 * 44);
}

TEST_F(TableViewTest, ReloadDropsTheSelectionAndAsksAgain)
{
    rows_->counts = {5};
    auto table = addTable();
    table->selectRowAtIndexPath(IndexPath{0, 1}, false, TableView::ScrollPosition::None);
    // Two rows remain, so the selected row 1 still exists afterwards. Its cell must come back
    // unselected because the reload dropped the selection, not because the row went away.
    rows_->counts = {2};
    table->reloadData();
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    EXPECT_EQ(table->visibleCells().size(), 2u);
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());
}

TEST_F(TableViewTest, SeparatorsTakeTheirColourOrGo)
{
    rows_->counts = {3};
    auto table = addTable();
    table->setSeparatorColor(Color::redColor());
    render();
    // Row 0 covers the table's first 44 points, and 43.5 lies in the last of them, where its
    // separator is drawn.
    EXPECT_EQ(pixel(100, 64 + 43.5), 0xffff0000u);
    // Below the rows the plain table goes on lining the empty space.
    EXPECT_EQ(pixel(100, 64 + 5 * 44 - 0.5), 0xffff0000u);
    table->setSeparatorStyle(TableView::SeparatorStyle::None);
    render();
    EXPECT_EQ(pixel(100, 64 + 43.5), 0xffffffffu);
}

// A table that is its own data source, as several pages are.
class OwnTable : public TableView, public TableViewDataSource, public TableViewDelegate {
public:
    int selected = -1;
    // An object has no shared owner yet while its constructor runs, so the links to itself are
    // made here, after the base class has set itself up.
    void initWithFrame(const Rect& frame) override
    {
        TableView::initWithFrame(frame);
        setDataSource(sharedAs<OwnTable>());
        setDelegate(sharedAs<OwnTable>());
        setRowHeight(62);
    }
    // The section count is not overridden, so the interface's default applies, and the table shows
    // these three rows once.
    int tableViewNumberOfRowsInSection(TableView&, int) override { return 3; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t, const IndexPath& ip) override
    {
        auto cell = t.dequeueReusableCellWithIdentifier("cell");
        if (!cell)
            cell = TableViewCell::withStyle(TableViewCell::Style::Subtitle, "cell");
        cell->textLabel()->setText("标题 " + std::to_string(ip.row));
        cell->detailTextLabel()->setText("副标题");
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& ip) override { selected = ip.row; }
};

TEST_F(TableViewTest, ATableCanBeItsOwnDataSourceAndDelegate)
{
    // Watches the table without owning it. Removal from the window and the end of the inner block
    // drop the two strong references the test knows of, so if the table held itself as delegate or
    // data source it would still be alive below.
    std::weak_ptr<OwnTable> gone;
    {
        auto table = View::create<OwnTable>({0, 64, 320, 416});
        gone = table;
        window_->addSubview(table);
        window_->layoutTree();
        EXPECT_EQ(table->visibleCells().size(), 3u);
        // 64 + 62 + 31 is the middle of row 1 at this table's row height of 62.
        input_->tap({160, 64 + 62 + 31});
        EXPECT_EQ(table->selected, 1);
        table->removeFromSuperview();
    }
    EXPECT_TRUE(gone.expired());  // no cycle through its own delegate links
}

TEST_F(TableViewTest, ScrollingToARowPutsItWhereAsked)
{
    auto table = addTable();
    table->scrollToRowAtIndexPath({0, 100}, TableView::ScrollPosition::Top, false);
    EXPECT_EQ(table->contentOffset().y, 4400);
    table->scrollToRowAtIndexPath({0, 100}, TableView::ScrollPosition::Bottom, false);
    // Row 100 ends at 4444, and its lower edge meets the bottom of the view at offset 4028.
    EXPECT_EQ(table->contentOffset().y, 4400 + 44 - 416);
    table->scrollToRowAtIndexPath({0, 499}, TableView::ScrollPosition::Top, true);
    advance(0.5);
    // Row 499 starts at 21956, but the content ends at 22000, so the offset stops at 21584 and the
    // row cannot reach the top.
    EXPECT_EQ(table->contentOffset().y, 500 * 44 - 416);
}

// A cell of a style laid out with a title, a detail and, if asked, a 30 x 30 picture.
std::shared_ptr<TableViewCell> laidOutCell(TableViewCell::Style style, bool picture)
{
    auto cell = TableViewCell::withStyle(style, "style");
    cell->textLabel()->setText("设置");
    // The default style has no detail label and returns null here.
    if (auto detail = cell->detailTextLabel())
        detail->setText("详情");
    if (picture) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 60, 60);
        // 60 pixels at a scale of 2 make a picture of 30 points. Nothing is painted on it, as its
        // size is what matters to the layout.
        cell->imageView()->setImage(Image::fromSurface(surface, 2));
        // Surfaces are reference counted; this gives back the reference that came with creating
        // it.
        cairo_surface_destroy(surface);
    }
    // The cell sits in no window, so nothing else would lay it out before the frames are read.
    cell->layoutIfNeeded();
    return cell;
}

// Inside across, and if asked also from top to bottom.
bool within(const Rect& outer, const Rect& r, bool vertically = true)
{
    // Touching edges count as inside, as a label that fills the full height of the row needs.
    bool across = r.minX() >= outer.minX() && r.maxX() <= outer.maxX();
    return across && (!vertically || (r.minY() >= outer.minY() && r.maxY() <= outer.maxY()));
}

TEST_F(TableViewTest, CellStylesLayTheirLabelsOutInTheContentView)
{
    using Style = TableViewCell::Style;
    for (bool picture : {false, true}) {
        SCOPED_TRACE(picture ? "with a picture" : "without a picture");
        for (Style style : {Style::Default, Style::Value1, Style::Subtitle}) {
            SCOPED_TRACE(static_cast<int>(style));
            auto cell = laidOutCell(style, picture);
            Rect content = cell->contentView()->bounds();
            EXPECT_EQ(cell->contentView()->frame(), (Rect{0, 0, 320, 44}));
            Label* text = cell->textLabel();
            EXPECT_EQ(text->superview(), cell->contentView());
            EXPECT_TRUE(within(content, text->frame(), style != Style::Subtitle));
            // Text starts a margin in, or a margin past the picture.
            double left = 10;
            if (picture) {
                Rect image = cell->imageView()->frame();
                // The picture is centred in the row: (44 - 30) / 2 = 7. Text then starts at 40 +
                // 10 = 50 instead of 10.
                EXPECT_EQ(image, (Rect{10, 7, 30, 30}));
                EXPECT_TRUE(within(content, image));
                left = image.maxX() + 10;
            }
            EXPECT_EQ(text->frame().minX(), left);
            if (style == Style::Default) {
                EXPECT_EQ(cell->detailTextLabel(), nullptr);
                // The right margin is at 310, so the label is 300 wide alone and 260 beside the
                // picture.
                EXPECT_EQ(text->frame(), (Rect{left, 0, 310 - left, 44}));
                continue;
            }
            Label* detail = cell->detailTextLabel();
            ASSERT_NE(detail, nullptr);
            EXPECT_EQ(detail->superview(), cell->contentView());
            EXPECT_TRUE(within(content, detail->frame(), style != Style::Subtitle));
            EXPECT_FALSE(text->frame().intersects(detail->frame()));
            if (style == Style::Value1) {
                // Title as wide as its text; the detail takes the rest, flush right.
                EXPECT_EQ(text->frame().width(), text->sizeThatFits({310 - left, 44}).width);
                EXPECT_GT(text->frame().width(), 0);
                EXPECT_EQ(text->frame().height(), 44);
                EXPECT_EQ(detail->frame().minX(), text->frame().maxX() + 10);
                EXPECT_EQ(detail->frame().maxX(), 310);
                EXPECT_EQ(detail->frame().height(), 44);
                EXPECT_EQ(detail->textAlignment(), TextAlignment::Right);
            } else {
                // Title over the detail, the pair centred in the row. (Two lines of
                // these fonts are a little taller than 44 points, so they may
                // stand out a point above and below.)
                EXPECT_EQ(detail->frame().minX(), left);
                EXPECT_EQ(detail->frame().width(), text->frame().width());
                EXPECT_EQ(detail->frame().minY(), text->frame().maxY());
                EXPECT_EQ(text->frame().height(), text->font().lineHeight());
                EXPECT_GT(detail->frame().height(), 0);
                // The space above the title and the space below the detail may differ by up to a
                // point through rounding.
                EXPECT_NEAR(text->frame().minY(), 44 - detail->frame().maxY(), 1);
            }
        }
    }

    // Value 2: a fixed right-aligned title column, then the detail to the margin.
    auto cell = laidOutCell(Style::Value2, false);
    Label* text = cell->textLabel();
    Label* detail = cell->detailTextLabel();
    EXPECT_EQ(text->frame(), (Rect{10, 0, 67, 44}));
    EXPECT_EQ(text->textAlignment(), TextAlignment::Right);
    // The title column ends at 77, a gap of 6 follows, and the detail runs from 83 to the margin
    // at 310.
    EXPECT_EQ(detail->frame(), (Rect{83, 0, 227, 44}));
    EXPECT_EQ(detail->textAlignment(), TextAlignment::Left);
    EXPECT_FALSE(text->frame().intersects(detail->frame()));

    // A subtitle cell without a detail centres its title alone.
    cell = laidOutCell(Style::Subtitle, false);
    cell->detailTextLabel()->setText("");
    // The cell has already been laid out once, so it is marked again for layoutIfNeeded to act on
    // the emptied detail.
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    text = cell->textLabel();
    // The top is rounded to a whole point: a line height of 21 would give 11.5 and so 12.
    EXPECT_EQ(text->frame().minY(), std::round((44 - text->font().lineHeight()) / 2));
    EXPECT_TRUE(within(cell->contentView()->bounds(), text->frame()));
    EXPECT_EQ(cell->detailTextLabel()->frame().height(), 0);
}

}  // namespace
