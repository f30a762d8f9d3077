/*
 * Loads interface files written as JSON and checks what the loader makes of them: objects,
 * outlets, actions, gestures and wake-up calls, and the error text when a file cannot be used.
 * Owner stands for a screen that is both the file's owner and the data source of the table in it,
 * and it loads its own cells from a second file. Handlers append to lists, so the tests can
 * compare the order of events as well as their presence. The parameterised cases at the end of the
 * error tests require that a failed load leaves the owner untouched and wakes nothing.
 */
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceClasses.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "tests/support/UiTestSupport.h"

#include <gmock/gmock.h>

using namespace platform;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Shared by all tests in the file: awakeFromNib of the classes below appends here, so the order of
// entries is the order of waking.
std::vector<std::string> woken;

class ShelfCell : public TableViewCell {
public:
    std::shared_ptr<Label> bookName1;
    std::shared_ptr<View> bookView1;
    int taps = 0;
    void connectInterface(InterfaceConnections& c) override
    {
        // Declares the base cell's connections as well, so this class adds to them and does not
        // replace them.
        TableViewCell::connectInterface(c);
        c.outlet("bookName1", bookName1);
        c.outlet("bookView1", bookView1);
        c.action("view1TapAction", &ShelfCell::view1TapAction);
    }
    // Takes the recogniser as its argument, the form a gesture's action must have; compare
    // sendAction below, which takes a button.
    void view1TapAction(TapGestureRecognizer&) { ++taps; }
    void awakeFromNib() override { woken.push_back("ShelfCell"); }
};

class TitledLabel : public Label {
public:
    // Records the text too, which proves that the properties from the file were already set when
    // the label woke.
    void awakeFromNib() override { woken.push_back("TitledLabel " + text()); }
};

// An owner with outlets of several kinds and two actions.
class Owner : public ViewController, public TableViewDataSource {
public:
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<Button> sendButton;
    std::shared_ptr<TableView> myTable;
    // A weak outlet does not keep its view alive. It stays valid only while the view tree holds
    // the area.
    std::weak_ptr<View> weakArea;
    std::vector<std::string> calls;

    void connectInterface(InterfaceConnections& c) override
    {
        ViewController::connectInterface(c);
        c.outlet("titleLabel", titleLabel);
        c.outlet("sendButton", sendButton);
        c.outlet("myTable", myTable);
        c.outlet("weakArea", weakArea);
        c.action("sendAction", &Owner::sendAction);
        c.action("plainAction", &Owner::plainAction);
        c.action("viewTapped", &Owner::viewTapped);
    }
    // The three actions differ in what they accept: a button, nothing, or a tap recogniser. The
    // loader has to match this with the thing that sends the action.
    void sendAction(Button& sender) { calls.push_back("send " + sender.currentTitle()); }
    void plainAction() { calls.push_back("plain"); }
    void viewTapped(TapGestureRecognizer&) { calls.push_back("tapped"); }
    void viewDidLoad() override { calls.push_back("viewDidLoad"); }

    int tableViewNumberOfRowsInSection(TableView&, int) override { return 2; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const IndexPath&) override
    {
        // A waiting cell is asked for first, and the file is read only if there is none. The
        // identifier "cell" must equal the reuseIdentifier in kShelfCell, or no cell would ever be
        // found for reuse.
        auto cell = std::dynamic_pointer_cast<ShelfCell>(table.dequeueReusableCellWithIdentifier("cell"));
        if (!cell)
            cell = InterfaceFile::load("ShelfCell", this).first<ShelfCell>();
        return cell;
    }
};

// The title's class is TitledLabel while the owner's outlet is a Label, so a subclass must be
// accepted. The button carries two actions on different events, and the table's dataSource outlet
// points back at the owner, which is how its cells come to be loaded.
const char* kScreen = R"({
  "comment": "a screen with a title, a send button, a table and a tappable area",
  "owner": {"outlets": {"view": "root", "titleLabel": "title", "sendButton": "send", "myTable": "table",
                        "weakArea": "area"}},
  "objects": [
    {"class": "View", "id": "root", "frame": [0, 0, 320, 416], "backgroundColor": "#f0f0f0",
     "autoresizing": ["flexibleWidth", "flexibleHeight"],
     "subviews": [
       {"class": "TitledLabel", "id": "title", "frame": [10, 10, 300, 30], "text": "意见反馈",
        "font": {"bold": 18}, "textColor": [46, 149, 206], "textAlignment": "center", "tag": 7},
       {"class": "Button", "id": "send", "frame": [10, 50, 100, 44], "title": {"normal": "发送", "highlighted": "发送中"},
        "buttonType": "roundedRect",
        "actions": [{"event": "touchUpInside", "target": "owner", "action": "sendAction"},
                    {"event": "touchDown", "target": "owner", "action": "plainAction"}]},
       {"class": "View", "id": "area", "frame": [10, 100, 300, 50], "backgroundColor": "clear",
        "gestures": [{"class": "TapGestureRecognizer", "cancelsTouchesInView": false,
                      "target": "owner", "action": "viewTapped"}]},
       {"class": "TableView", "id": "table", "frame": [0, 160, 320, 256], "rowHeight": 129,
        "separatorStyle": "none", "outlets": {"dataSource": "owner"}}
     ]}
  ]
})";

// The cell's id is written after the subviews whose gesture targets it, so a reference must work
// wherever the id stands in the text. The outlet bookName1 names a label two levels down, which
// shows that ids are looked up through the whole tree.
const char* kShelfCell = R"({
  "objects": [
    {"class": "ShelfCell", "frame": [0, 0, 320, 129], "reuseIdentifier": "cell", "selectionStyle": "none",
     "outlets": {"bookName1": "name", "bookView1": "slot"},
     "subviews": [
       {"class": "View", "id": "slot", "frame": [10, 5, 100, 119],
        "gestures": [{"class": "TapGestureRecognizer", "target": "cell", "action": "view1TapAction"}],
        "subviews": [{"class": "TitledLabel", "id": "name", "frame": [0, 90, 100, 20], "text": "读者"}]}
     ], "id": "cell"}
  ]
})";

class InterfaceFileTest : public testsupport::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The list outlives each test, so it has to be emptied here or entries of an earlier test
        // would show up in the next one.
        woken.clear();
        // Classes defined in this test must be registered before a file naming them is loaded; an
        // unregistered name is an error, as the "unknown class" case shows.
        PELORA_INTERFACE_CLASS(ShelfCell);
        PELORA_INTERFACE_CLASS(TitledLabel);
        addInterfaceFile("TestScreen", kScreen);
        addInterfaceFile("ShelfCell", kShelfCell);
    }
};

TEST_F(InterfaceFileTest, AScreensFileBindsOutletsActionsAndGesturesToItsOwner)
{
    auto owner = ViewController::create<Owner>("TestScreen");
    // Asking for the view is what loads the file, so viewLoadError and the outlets mean something
    // only after this line.
    const auto& view = owner->view();
    ASSERT_FALSE(owner->viewLoadError()) << *owner->viewLoadError();
    EXPECT_EQ(view->frame(), (Rect{0, 0, 320, 416}));
    ASSERT_TRUE(owner->titleLabel && owner->sendButton && owner->myTable);
    EXPECT_EQ(owner->titleLabel->text(), "意见反馈");
    EXPECT_EQ(owner->titleLabel->font().pointSize(), 18);
    EXPECT_EQ(owner->titleLabel->textColor(), Color::rgb255(46, 149, 206));
    EXPECT_EQ(owner->titleLabel->textAlignment(), TextAlignment::Center);
    // The lookup by tag must lead to the very object the outlet holds, not to a copy of it.
    EXPECT_EQ(view->viewWithTag(7), owner->titleLabel.get());
    EXPECT_EQ(owner->sendButton->titleForState(ControlStateHighlighted), "发送中");
    EXPECT_FALSE(owner->weakArea.expired());
    // viewDidLoad has run exactly once and no action has fired merely through being connected.
    EXPECT_THAT(owner->calls, ElementsAre("viewDidLoad"));

    window_->addSubview(view);
    // A tap is a touch down followed by a touch up, so plainAction (touchDown) is recorded before
    // sendAction (touchUpInside), although the file lists them the other way round.
    input_->tap(*owner->sendButton);
    // The middle of the tappable area: its frame is [10, 100, 300, 50], so x = 10 + 150 and y =
    // 100 + 25.
    input_->tap({160, 125});
    EXPECT_THAT(owner->calls, ElementsAre("viewDidLoad", "plain", "send 发送", "tapped"));
}

TEST_F(InterfaceFileTest, CellsComeFromTheirFileWithTheirOwnOutlets)
{
    auto owner = ViewController::create<Owner>("TestScreen");
    window_->addSubview(owner->view());
    // The layout makes the table ask its data source for cells. Without it there would be no
    // visible cells below.
    window_->layoutTree();
    auto cells = owner->myTable->visibleCells();
    // Two rows of 129 need 258 points and the table has 256, so the second row is cut by 2 points
    // but still counts as visible.
    ASSERT_EQ(cells.size(), 2u);
    auto* cell = dynamic_cast<ShelfCell*>(cells[0].get());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), "cell");
    EXPECT_EQ(cell->selectionStyle(), TableViewCell::SelectionStyle::None);
    ASSERT_TRUE(cell->bookName1 && cell->bookView1);
    // The file lists the slot as a subview of the cell, yet it ends up in the cell's content view.
    EXPECT_EQ(cell->bookView1->superview(), cell->contentView());
    EXPECT_EQ(cell->bookName1->text(), "读者");
    // The gesture's target is the cell's own id, not the owner, so the count rises on this cell.
    input_->tap(*cell->bookView1);
    EXPECT_EQ(cell->taps, 1);
    // Every object woke once its file was connected, children first.
    EXPECT_THAT(woken, ElementsAre("TitledLabel 意见反馈", "TitledLabel 读者", "ShelfCell", "TitledLabel 读者",
                           "ShelfCell"));
}

TEST_F(InterfaceFileTest, TopLevelObjectsComeBackInOrder)
{
    // The object in the middle is of another class, so the checks below can tell a look at the
    // first object from a search through the list.
    addInterfaceFile("Two", R"({"objects": [{"class": "Label", "text": "一"}, {"class": "ImageView"},
                                          {"class": "Label", "text": "二"}]})");
    auto loaded = InterfaceFile::load("Two", nullptr);
    ASSERT_TRUE(loaded) << loaded.error();
    ASSERT_EQ(loaded.objects().size(), 3u);
    EXPECT_EQ(loaded.first<Label>()->text(), "一");
    // first looks only at the first object, here a Label, and gives null for another class.
    // firstOf goes on through the list and finds the second object.
    EXPECT_EQ(loaded.first<ImageView>(), nullptr);
    EXPECT_NE(loaded.firstOf<ImageView>(), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<Label>(loaded.objects()[2])->text(), "二");
}

TEST_F(InterfaceFileTest, TheNavigationControllersFileSuppliesItsBar)
{
    struct BlueBar : NavigationBar {
        bool awoke = false;
        void awakeFromNib() override
        {
            awoke = true;
            setTintColor(Color::rgb255(46, 149, 206));
        }
    };
    // Registers the class under the name the file uses. BlueBar is local to this test, so the
    // loader can know of it in no other way.
    InterfaceClasses::add<BlueBar>("BlueBar");
    addInterfaceFile("Nav", R"({"objects": [{"class": "NavigationController",
                                           "navigationBar": {"class": "BlueBar"}}]})");
    auto loaded = InterfaceFile::load("Nav", nullptr);
    ASSERT_TRUE(loaded) << loaded.error();
    auto nav = loaded.first<NavigationController>();
    ASSERT_NE(nav, nullptr);
    auto* bar = dynamic_cast<BlueBar*>(nav->navigationBar());
    // The cast succeeds only if the controller took the bar described in the file in place of an
    // ordinary one.
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->awoke);
    nav->setViewControllers({ViewController::create<ViewController>()});
    window_->setRootViewController(nav);
    // The file gives the bar no frame, so these numbers come from the framework and not from the
    // JSON.
    EXPECT_EQ(bar->frame(), (Rect{0, 20, 320, 44}));
    window_->setRootViewController(nullptr);
}

// One faulty file: a label for test output, the JSON text, and a fragment that the error must
// contain.
struct Broken {
    const char* name;
    const char* json;
    const char* message;
};

// GoogleTest finds this overload by argument lookup and prints the name; without it a failing
// parameter would be shown as raw bytes.
void PrintTo(const Broken& b, std::ostream* os) { *os << b.name; }

class BrokenFileTest : public InterfaceFileTest, public ::testing::WithParamInterface<Broken> {};

// Each case must fail as a whole: no objects, an error naming the file and the fault, and an owner
// as it was before. In the wrong-type case the TitledLabel "a" is valid and would be recorded if
// objects woke before the connections were checked.
TEST_P(BrokenFileTest, FailsWithAMessageAndConnectsNothing)
{
    const Broken& b = GetParam();
    addInterfaceFile("Broken", b.json);
    // Created without a file name, so nothing but the load below could give this owner a view or
    // outlets.
    auto owner = ViewController::create<Owner>();
    auto loaded = InterfaceFile::load("Broken", owner.get());
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(loaded.objects().empty());
    EXPECT_THAT(loaded.error(), HasSubstr("interface file \"Broken\""));
    EXPECT_THAT(loaded.error(), HasSubstr(b.message)) << b.name;
    EXPECT_EQ(owner->titleLabel, nullptr);
    EXPECT_FALSE(owner->isViewLoaded());
    EXPECT_TRUE(woken.empty());
}

// The generated test names use the index (case0, case1 and so on), because GoogleTest does not
// allow the spaces found in the cases' own names. In "action of the wrong kind" a tap recogniser
// is wired to sendAction, which wants a button, so an action that exists can still be refused.
INSTANTIATE_TEST_SUITE_P(Files, BrokenFileTest,
    ::testing::Values(
        Broken{"not json", "{\"objects\": [", "not valid JSON"},
        Broken{"no objects", "{\"views\": []}", "\"objects\""},
        Broken{"unknown class", R"({"objects": [{"class": "MagicView"}]})", "unknown class \"MagicView\""},
        Broken{"unknown property", R"({"objects": [{"class": "Label", "txet": "x"}]})", "txet"},
        Broken{"bad value", R"({"objects": [{"class": "Label", "frame": [1, 2]}]})", "4 numbers for frame"},
        Broken{"bad colour", R"({"objects": [{"class": "View", "backgroundColor": "mauve"}]})", "mauve"},
        Broken{"outlet of the wrong type",
            R"({"owner": {"outlets": {"titleLabel": "b"}}, "objects": [{"class": "TitledLabel", "id": "a"},
                {"class": "Button", "id": "b"}]})",
            "takes a platform::Label"},
        Broken{"unknown outlet", R"({"owner": {"outlets": {"nothing": "a"}}, "objects": [{"class": "View", "id": "a"}]})",
            "no outlet named \"nothing\""},
        Broken{"unknown id", R"({"owner": {"outlets": {"titleLabel": "z"}}, "objects": [{"class": "View"}]})",
            "no object with the id \"z\""},
        Broken{"unknown action",
            R"({"objects": [{"class": "Button", "actions": [{"target": "owner", "action": "fly"}]}]})",
            "no action named \"fly\""},
        Broken{"action of the wrong kind",
            R"({"objects": [{"class": "View", "gestures": [{"class": "TapGestureRecognizer", "target": "owner",
                "action": "sendAction"}]}]})",
            "takes a control"},
        Broken{"recogniser as an object", R"({"objects": [{"class": "TapGestureRecognizer"}]})", "gestures"},
        Broken{"subview that is no view", R"({"objects": [{"class": "View", "subviews": [{"class": "ViewController"}]}]})",
            "a subview must be a view"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(InterfaceFileTest, AMissingFileIsAnErrorNotACrash)
{
    auto loaded = InterfaceFile::load("NotThere", nullptr);
    EXPECT_FALSE(loaded);
    EXPECT_THAT(loaded.error(), HasSubstr("interface file \"NotThere\": not found"));
    // A name that steps up through parent directories gives no result either.
    EXPECT_FALSE(InterfaceFile::load("../etc/passwd", nullptr));
}

TEST_F(InterfaceFileTest, LoadFirstGivesTheFirstObjectOfItsClassOrSaysWhyNot)
{
    // Each capture must be ended by GetCapturedStderr before the next one starts, hence the strict
    // pairs in this test.
    testing::internal::CaptureStderr();
    // Works with a null owner because the file has no "owner" section and its gesture targets the
    // cell's own id.
    auto cell = InterfaceFile::loadFirst<ShelfCell>("ShelfCell", nullptr, "no shelf cell first");
    std::string quiet = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->bookName1);
    EXPECT_EQ(quiet, "");

    testing::internal::CaptureStderr();
    // The file does contain a label, but inside the cell. Only the top-level object counts, so the
    // result is null and the caller's message is printed with a line end and nothing more.
    EXPECT_FALSE(InterfaceFile::loadFirst<Label>("ShelfCell", nullptr, "no label first"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "no label first\n");

    testing::internal::CaptureStderr();
    EXPECT_FALSE(InterfaceFile::loadFirst<ShelfCell>("NotThere", nullptr, "no shelf cell first"));
    // When the file itself cannot be loaded, the loader's own error must appear, so the cause is
    // not hidden behind a missing object.
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("interface file \"NotThere\": not found"));
}

TEST_F(InterfaceFileTest, OwnerOutletsNeedAnOwner)
{
    // This file has an "owner" section with outlets. With nobody to receive them the whole load
    // fails; the outlets are not just skipped.
    auto loaded = InterfaceFile::load("TestScreen", nullptr);
    EXPECT_FALSE(loaded);
    EXPECT_THAT(loaded.error(), HasSubstr("without an owner"));
}

}  // namespace
