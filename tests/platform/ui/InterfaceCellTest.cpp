/*
 * Checks the three ways dequeueOrLoadCell can produce a table cell: reused from the table, loaded
 * from an interface file, or built plain when the file yields no cell of the wanted class. The
 * fixture registers the cell class and adds the files first, because the loader finds both by
 * name. Each call reports through a CellOrigin out-parameter which way was taken, and the tests
 * compare that together with the cell's identifier, frame and outlet.
 */
#include "platform/ui/InterfaceCell.h"
#include "platform/ui/InterfaceClasses.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class NameCell : public TableViewCell {
public:
    std::shared_ptr<Label> name;
    void connectInterface(InterfaceConnections& c) override
    {
        TableViewCell::connectInterface(c);
        c.outlet("name", name);
    }
};

const char* kNameCell = R"({
  "objects": [
    {"class": "NameCell", "id": "cell", "frame": [0, 0, 320, 44], "reuseIdentifier": "row",
     "outlets": {"name": "label"},
     "subviews": [{"class": "Label", "id": "label", "frame": [10, 0, 300, 44], "text": "读者"}]}
  ]
})";

// Parses well, but its first object is a Label, so a request for a NameCell cannot be met from it.
const char* kLabelFirst = R"({"objects": [{"class": "Label", "frame": [0, 0, 10, 10]}]})";

class InterfaceCellTest : public testsupport::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        PELORA_INTERFACE_CLASS(NameCell);
        addInterfaceFile("NameCell", kNameCell);
        addInterfaceFile("LabelFirst", kLabelFirst);
        // The text stops inside the list, so it fails as JSON before any object is made.
        addInterfaceFile("Broken", "{\"objects\": [");
        table_ = View::create<TableView>({0, 0, 320, 200});
    }

    // The fallback frame is 300 x 50 while the file's cell is 320 x 44, so a plain cell can be
    // told from a loaded one by its size.
    std::shared_ptr<NameCell> cell(const std::string& file, CellOrigin& origin)
    {
        return dequeueOrLoadCell<NameCell>(*table_, "row", file, nullptr, {0, 0, 300, 50}, &origin);
    }

    std::shared_ptr<TableView> table_;
};

TEST_F(InterfaceCellTest, ANewCellComesFromItsFileWithItsOutlets)
{
    // Starts at a value other than the expected one, so the check below fails if the call never
    // writes the origin.
    CellOrigin origin = CellOrigin::Plain;
    auto loaded = cell("NameCell", origin);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(origin, CellOrigin::Loaded);
    ASSERT_TRUE(loaded->name);
    EXPECT_EQ(loaded->name->text(), "读者");
    EXPECT_EQ(loaded->reuseIdentifier(), "row");
}

TEST_F(InterfaceCellTest, AFileThatGivesNoSuchCellGivesAPlainCellReusedUnderTheIdentifier)
{
    for (const char* file : {"LabelFirst", "Broken", "NotThere"}) {
        CellOrigin origin = CellOrigin::Loaded;
        auto plain = cell(file, origin);
        ASSERT_TRUE(plain) << file;
        EXPECT_EQ(origin, CellOrigin::Plain) << file;
        EXPECT_FALSE(plain->name) << file;
        EXPECT_EQ(plain->reuseIdentifier(), "row") << file;
        EXPECT_EQ(plain->frame(), (Rect{0, 0, 300, 50})) << file;
    }
}

// A data source of three rows, each row's cell from the file or the table.
class Rows : public TableViewDataSource {
public:
    std::vector<CellOrigin> origins;
    int tableViewNumberOfRowsInSection(TableView&, int) override { return 3; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const IndexPath&) override
    {
        CellOrigin origin = CellOrigin::Plain;
        auto cell = dequeueOrLoadCell<NameCell>(table, "row", "NameCell", nullptr, {0, 0, 320, 44}, &origin);
        origins.push_back(origin);
        return cell;
    }
};

TEST_F(InterfaceCellTest, ACellThatLeftTheScreenIsReusedNotLoadedAgain)
{
    auto rows = std::make_shared<Rows>();
    // The table is as tall as one 44-point row, so the first layout needs a single cell.
    table_->setFrame({0, 0, 320, 44});
    table_->setRowHeight(44);
    table_->setDataSource(rows);
    window_->addSubview(table_);
    window_->layoutTree();
    ASSERT_EQ(rows->origins, std::vector<CellOrigin>{CellOrigin::Loaded});
    // 88 is two rows of 44: row 2 is now shown and row 0 has left the screen, which frees its
    // cell.
    table_->setContentOffset({0, 88});
    window_->layoutTree();
    // Only a lower bound, as the table may ask for more than one row after the scroll; the last
    // request must still be served by reuse.
    ASSERT_GE(rows->origins.size(), 2u);
    EXPECT_EQ(rows->origins.back(), CellOrigin::Reused);
}

}  // namespace
