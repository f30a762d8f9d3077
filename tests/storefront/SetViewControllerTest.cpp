/*
 * Runs the settings screen inside the launched app and checks what the user sees against what
 * lands on disk. Tests reach the screen through the main bar's menu, tap its rows, then compare
 * the cells, the two settings files, the cache folders and the alerts. The fixture's helpers turn
 * a section and row into window points, and they expect the settings screen to be on top. The
 * catalogue cache and the list of visible alerts are shared by the whole process, so the fixture
 * points the cache at the test's own folder and dismisses leftover alerts at the end.
 */
#include "platform/core/Dispatch.h"
#include "platform/core/Files.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "service/InterfaceCache.h"
#include "service/MainCategoryInterface.h"
#include "store/DataRoot.h"
#include "store/FavouriteDao.h"
#include "store/MagezineDao.h"
#include "store/SettingsFiles.h"
#include "storefront/SetCell.h"
#include "storefront/SetFontView.h"
#include "storefront/SetViewController.h"
#include "storefront/SuggestionViewController.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform::IndexPath;
using platform::Rect;
namespace files = platform::files;

// The main bar's "more" button and the menu's "设置" row, in window points.
constexpr double kMoreX = 264 + 22, kMoreY = 20 + 22;
// The sums give (286, 42) for the button above and (251, 103) for this row.
constexpr double kSettingsRowX = 182 + 10 + 59, kSettingsRowY = 64 + 20 + 19;

// The text goes in without XML escaping, so keys and values must not contain angle brackets or
// ampersands.
std::string plistOf(const std::string& key, const std::string& value)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>" + key +
           "</key><string>" + value + "</string></dict></plist>\n";
}

// Reads the file straight from disk and returns its exact text, so a test sees what was written
// and not how SettingsFiles interprets it. Missing file, missing key and non-string value all give
// none.
std::optional<std::string> storedText(const std::string& file, const std::string& key)
{
    auto plist = platform::readPropertyListFile(DataRoot::path(file));
    const platform::PlistValue* value = plist ? plist->find(key) : nullptr;
    return value && value->string() ? std::optional<std::string>(*value->string()) : std::nullopt;
}

std::optional<std::string> storedSound() { return storedText("/Application/SetSound.plist", "sound"); }

// Counts successes and failures alike, so a wait for one answer ends whichever way the call turns
// out.
struct CategoriesLog : MainCategoryInterfaceDelegate {
    int answers = 0;
    void getMainCategorySuccessed(const std::vector<std::shared_ptr<MainCategoryModel>>&) override { ++answers; }
    void getMainCategoryFailed(const std::optional<std::string>&) override { ++answers; }
};

class SetViewControllerTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The shared cache lives for the process; give it this test's folder.
        cacheFolder_ = files::join(platform::Sandbox::cachesDirectory(), InterfaceCache::folderName);
        InterfaceCache::sharedCache()->setStoragePath(cacheFolder_);
    }

    void TearDown() override
    {
        // An alert left open by a failed test could otherwise be found by the next test's
        // waitForAlert(). This runs before the base class takes its own part down.
        for (auto& alert : platform::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
        AppTest::TearDown();
    }

    // Opens the screen the way the user does: "more", then "设置".
    std::shared_ptr<SetViewController> openSettings()
    {
        // Both taps are at fixed points, so the main screen has to be showing; on another screen
        // they could miss.
        tap(kMoreX, kMoreY);
        tap(kSettingsRowX, kSettingsRowY);
        advance(0.5);
        auto screen = top<SetViewController>();
        EXPECT_TRUE(screen);
        if (screen)
            window().layoutTree();
        return screen;
    }

    // The top controller is dereferenced unchecked: call this only after openSettings() has
    // succeeded and before the screen is popped.
    platform::TableView& table() { return *top<SetViewController>()->myTable(); }

    // Null when the table has no cell for the row or the cell is of another class, which is why
    // callers check it first. The pointer is borrowed and keeps nothing alive.
    SetCell* cell(int section, int row)
    {
        return dynamic_cast<SetCell*>(table().cellForRowAtIndexPath(IndexPath::forRow(row, section)).get());
    }

    // The window point at the middle of a row, left of its checkbox.
    platform::Point rowPoint(int section, int row)
    {
        Rect r = table().rectForRowAtIndexPath(IndexPath::forRow(row, section));
        return table().convertPointToView({r.x() + 100, r.midY()}, nullptr);
    }

    void tapRow(int section, int row) { tap(rowPoint(section, row).x, rowPoint(section, row).y); }

    void tapCheckbox()
    {
        auto* c = cell(SetViewController::SettingsSection, SetViewController::SoundRow);
        ASSERT_TRUE(c && c->checkbox());
        tapView(*c->checkbox());
    }

    bool checkboxOn()
    {
        auto* c = cell(SetViewController::SettingsSection, SetViewController::SoundRow);
        return c && c->checkbox() && c->checkbox()->isSelected();
    }

    // Waits until an alert is up and returns the last in the list, or null if the wait ends
    // without one.
    std::shared_ptr<platform::AlertView> waitForAlert()
    {
        waitFor([] { return !platform::AlertView::visibleAlerts().empty(); });
        auto alerts = platform::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }

    std::string cacheFolder_;
};

TEST_F(SetViewControllerTest, ShowsItsThreeSectionsUnderABackButtonAndTheTitle)
{
    launch();
    auto screen = openSettings();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->viewLoadError()) << *screen->viewLoadError();
    EXPECT_EQ(screen->title(), "设置");
    auto& item = screen->navigationItem();
    ASSERT_TRUE(item.leftBarButtonItem());
    EXPECT_FALSE(item.rightBarButtonItem());
    EXPECT_EQ(item.leftBarButtonItem()->customView()->frame().size, (platform::Size{44, 44}));
    // The list holds just the rows of the first section; the feedback and version rows are checked
    // through their cells below.
    EXPECT_EQ(screen->arrayAll(), (std::vector<SetModel>{
        {"字体大小设置", "设置字体大小"}, {"翻页声音", "翻页有无声音"}, {"清除缓存", "清除缓存"}}));

    auto& t = table();
    ASSERT_EQ(t.numberOfSections(), 3);
    const int rows[] = {3, 1, 1};
    const char* headers[] = {"设置", "意见", "版本"};
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(t.numberOfRowsInSection(s), rows[s]);
        EXPECT_EQ(screen->tableViewTitleForHeaderInSection(t, s), headers[s]);
    }
    struct Row {
        int section, row;
        const char* title;
        const char* intro;
        bool checkbox;
    };
    const Row expected[] = {
        {0, 0, "字体大小设置", "设置字体大小", false},
        {0, 1, "翻页声音", "翻页有无声音", true},
        {0, 2, "清除缓存", "清除缓存", false},
        {1, 0, "意见反馈", "反馈意见", false},
        {2, 0, "版本", "版本号:V2.1.2", false},
    };
    for (const auto& r : expected) {
        SCOPED_TRACE(r.title);
        EXPECT_EQ(t.rectForRowAtIndexPath(IndexPath::forRow(r.row, r.section)).height(), 63);
        auto* c = cell(r.section, r.row);
        ASSERT_TRUE(c);
        // All rows share one reuse identifier, so a cell may be handed from one row to another.
        // Checkbox visibility and selection style are therefore checked in every row, on and off:
        // only the sound row shows the checkbox and has no selection highlight.
        EXPECT_EQ(c->reuseIdentifier(), "cellIdentifier");
        EXPECT_EQ(c->accessoryType(), platform::TableViewCell::AccessoryType::None);
        EXPECT_EQ(c->setClassLable()->text(), r.title);
        EXPECT_EQ(c->intrLable()->text(), r.intro);
        ASSERT_TRUE(c->checkbox());
        EXPECT_EQ(!c->checkbox()->isHidden(), r.checkbox);
        EXPECT_EQ(c->selectionStyle() == platform::TableViewCell::SelectionStyle::None, r.checkbox);
    }
    render();
    keepPng("settings");

    // The version row does nothing.
    tapRow(2, 0);
    advance(0.5);
    EXPECT_EQ(topViewController(), screen);
    EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());

    // Back: the main screen again, and the screen is let go.
    std::weak_ptr<SetViewController> weak = screen;
    // The test's own reference would keep the screen alive, so it is dropped before the pop.
    screen.reset();
    auto* back = navigation().navigationBar()->leftView();
    ASSERT_TRUE(back);
    tapView(*back);
    advance(0.5);
    EXPECT_EQ(navigation().viewControllers().size(), 1u);
    EXPECT_TRUE(weak.expired());
}

TEST_F(SetViewControllerTest, TheSoundCheckboxFirstShowsWhatTheFileHolds)
{
    struct Case {
        const char* what;
        std::optional<std::string> file;
        bool on;
    };
    // Just the exact text YES means on; small letters or a trailing blank count as off. Each case
    // compares the checkbox with SettingsFiles::pageTurnSound() as well, so that the screen and
    // the code that reads the setting can't disagree.
    const Case cases[] = {
        {"no file", std::nullopt, false},
        {"YES", plistOf("sound", "YES"), true},
        {"NO", plistOf("sound", "NO"), false},
        {"yes in small letters", plistOf("sound", "yes"), false},
        {"YES with a blank", plistOf("sound", "YES "), false},
        {"another key", plistOf("font", "YES"), false},
        {"not a property list", std::string("sound=YES"), false},
    };
    launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        files::removeRecursively(DataRoot::path("/Application/SetSound.plist"));
        if (c.file) {
            ASSERT_TRUE(files::writeFileAtomically(DataRoot::path("/Application/SetSound.plist"), *c.file));
        }
        ASSERT_TRUE(openSettings());
        EXPECT_EQ(checkboxOn(), c.on);
        EXPECT_EQ(SettingsFiles::pageTurnSound(), c.on);
        // Back to the main screen, where the next openSettings() starts its taps. The screen
        // opened then has to show the next case's file.
        navigation().popViewControllerAnimated(false);
        advance(0.5);
    }
}

TEST_F(SetViewControllerTest, TheSoundRowAndTheCheckboxSwitchTheSound)
{
    launch();
    auto screen = openSettings();
    ASSERT_TRUE(screen);
    const IndexPath soundRow = IndexPath::forRow(SetViewController::SoundRow, SetViewController::SettingsSection);
    struct Step {
        const char* what;
        bool onRow;  // a tap on the row, else on the checkbox
        const char* stored;
        bool remembered;
    };
    // A row tap goes by lastIndexPath(), not by the checkbox: with a path remembered it stores NO
    // and forgets the path, without one it stores YES and remembers the row. A checkbox tap flips
    // the stored value and leaves the path alone. So after "row: on again" and a checkbox tap, the
    // file holds NO with the row still remembered; the next row tap stores NO once more, and it
    // takes a second one to reach YES.
    const Step steps[] = {
        {"row: off to on", true, "YES", true},
        {"row: on to off", true, "NO", false},
        {"row: on again", true, "YES", true},
        {"checkbox: off, the row still remembered", false, "NO", true},
        {"row: stays off and forgets", true, "NO", false},
        {"row: on", true, "YES", true},
        {"checkbox: off", false, "NO", true},
        {"checkbox: on", false, "YES", true},
        {"row: off", true, "NO", false},
    };
    EXPECT_FALSE(checkboxOn());
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.onRow)
            tapRow(soundRow.section, soundRow.row);
        else
            tapCheckbox();
        EXPECT_EQ(storedSound(), step.stored);
        EXPECT_EQ(checkboxOn(), std::string(step.stored) == "YES");
        EXPECT_EQ(screen->lastIndexPath().has_value(), step.remembered);
        // The row comes back deselected; a checkbox tap does not select it.
        EXPECT_FALSE(table().indexPathForSelectedRow());
        if (&step == &steps[0]) {
            render();
            keepPng("settings-sound-on");
        }
    }
}

TEST_F(SetViewControllerTest, TheFontRowOpensThePanelOverTheScreen)
{
    launch();
    auto screen = openSettings();
    ASSERT_TRUE(screen);
    tapRow(0, SetViewController::FontRow);
    std::shared_ptr<SetFontView> panel;
    for (auto& v : screen->view()->subviews())
        if (auto p = std::dynamic_pointer_cast<SetFontView>(v))
            panel = p;
    ASSERT_TRUE(panel);
    // In the view's own coordinates the panel covers the whole area under the 64-point bars, 416
    // points high.
    EXPECT_EQ(panel->frame(), Rect(0, 0, 320, 480 - 64));
    EXPECT_FALSE(panel->delegate());
    EXPECT_EQ(panel->mLabel()->text(), "17");
    // The row stays selected under the panel.
    EXPECT_EQ(table().indexPathForSelectedRow(), IndexPath::forRow(0, 0));
    render();
    keepPng("settings-font-panel");

    // A value between 25 and 26: the fraction is dropped, so 25 is stored, and the reopened panel
    // stands on exactly 25.
    panel->mSlider()->setValue(25.6);
    panel->mSlider()->sendActionsForControlEvents(platform::ControlEventValueChanged);
    auto* confirm = platform::views::withText(*panel, "确定");
    ASSERT_TRUE(confirm);
    tapView(*confirm);
    EXPECT_FALSE(panel->superview());
    EXPECT_EQ(storedText("/Application/SetFont.plist", "font"), "25");
    EXPECT_EQ(SettingsFiles::fontSize(), 25);

    // Opened again, it starts on the new size.
    tapRow(0, SetViewController::FontRow);
    auto again = std::dynamic_pointer_cast<SetFontView>(screen->view()->subviews().back());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->mLabel()->text(), "25");
    EXPECT_EQ(again->mSlider()->value(), 25);
}

TEST_F(SetViewControllerTest, TheFeedbackRowPushesTheForm)
{
    launch();
    ASSERT_TRUE(openSettings());
    tapRow(SetViewController::FeedbackSection, 0);
    advance(0.5);
    auto form = top<SuggestionViewController>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->nibName(), "SuggestionViewController");
    EXPECT_EQ(navigation().viewControllers().size(), 3u);
}

TEST_F(SetViewControllerTest, ClearingEmptiesTheCatalogueCacheAndKeepsEverythingElse)
{
    launch();
    // The folder the clearing has to empty. The wait below makes sure there is something in it, or
    // the later check for an empty folder would prove nothing.
    const std::string permanent = files::join(cacheFolder_, "PermanentStore");
    // Start-up's catalogue calls have stored their replies.
    ASSERT_TRUE(waitFor([&] {
        auto entries = files::listDirectory(permanent);
        return entries && !entries->empty();
    }));

    // What the user keeps: the shelf, the favourites, an issue, both settings, the remote pictures.
    {
        auto issue = std::make_shared<MagezineSaveModel>();
        issue->sid = 31;
        issue->name = "第31期";
        MagezineDao().addMagezineWithMagezinSaveModel(issue);
        auto favourite = std::make_shared<FavouriteSaveModel>();
        favourite->aid = 311;
        favourite->magid = 31;
        favourite->title = "卷首语";
        FavouriteDao().addMagezineWithMagezinSaveModel(favourite);
    }
    // Both values differ from what the app uses without files, 17 and off, so a settings file lost
    // in the clearing would show up as a change.
    ASSERT_TRUE(SettingsFiles::setFontSize(21));
    ASSERT_TRUE(SettingsFiles::setPageTurnSound(true));
    const std::string issueFile = DataRoot::path("/Application/31/articlelist/31.xml");
    ASSERT_TRUE(files::createDirectories(DataRoot::path("/Application/31/articlelist")));
    ASSERT_TRUE(files::writeFileAtomically(issueFile, "<articlelist/>"));
    const std::string caches = platform::Sandbox::cachesDirectory();
    // This folder sits beside the app's own one in the same caches directory: it must survive the
    // clearing while the other is deleted, so emptying the whole directory would fail the test.
    const std::string picture = files::join(caches, "RemoteImageCache/ab/cd/picture.jpg");
    ASSERT_TRUE(files::createDirectories(files::join(caches, "RemoteImageCache/ab/cd")));
    ASSERT_TRUE(files::writeFileAtomically(picture, "jpeg"));
    // The app's own caches folder goes.
    ASSERT_TRUE(files::createDirectories(files::join(caches, "PeloraReader/deep")));
    ASSERT_TRUE(files::writeFileAtomically(files::join(caches, "PeloraReader/deep/x"), "x"));

    auto screen = openSettings();
    ASSERT_TRUE(screen);
    // The second round clears a cache that is already empty, with the app's own caches folder
    // already gone; it must end with the same alert.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        tapRow(0, SetViewController::ClearCacheRow);
        auto alert = waitForAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "提示");
        EXPECT_EQ(alert->message(), "清理完毕");
        ASSERT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "知道了");
        EXPECT_FALSE(alert->delegate());
        if (round == 0) {
            advance(0.3);  // the alert's fade
            render();
            keepPng("settings-cleared");
        }
        // The alert has to be gone before the next round, or waitForAlert() would return this one
        // at once.
        ASSERT_TRUE(input().tapAlertButton(0));
        advance(0.5);
        EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());

        auto stored = files::listDirectory(permanent);
        ASSERT_TRUE(stored);
        EXPECT_TRUE(stored->empty());
        EXPECT_TRUE(files::isDirectory(files::join(cacheFolder_, "SessionStore")));
        EXPECT_FALSE(files::exists(files::join(caches, "PeloraReader")));
        EXPECT_TRUE(files::exists(picture));
        EXPECT_TRUE(files::exists(issueFile));
        EXPECT_EQ(MagezineDao().getAllTheMagezine().size(), 1u);
        EXPECT_EQ(FavouriteDao().getAllTheMagezine().size(), 1u);
        EXPECT_EQ(SettingsFiles::fontSize(), 21);
        EXPECT_TRUE(SettingsFiles::pageTurnSound());
    }

    // The cache goes on storing at once, without a restart.
    auto log = std::make_shared<CategoriesLog>();
    // A catalogue call made after the clearing. Since the folder was just emptied, the two entries
    // found afterwards belong to this reply.
    auto call = std::make_shared<MainCategoryInterface>();
    call->setDelegate(log);
    call->getMainCategory();
    ASSERT_TRUE(waitFor([&] { return log->answers == 1; }));
    auto stored = files::listDirectory(permanent);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 2u);  // headers and body
}

TEST_F(SetViewControllerTest, AClearingOutlivesTheScreenThatStartedIt)
{
    launch();
    auto screen = openSettings();
    ASSERT_TRUE(screen);
    std::weak_ptr<SetViewController> weak = screen;
    screen.reset();
    // The main loop does not run between the tap and the pop: the clearing
    // cannot have shown its alert yet.
    input().tap(rowPoint(0, SetViewController::ClearCacheRow));
    navigation().popViewControllerAnimated(false);
    // Popping took away the navigation's reference, so what keeps the screen alive now is the
    // clearing still under way.
    EXPECT_FALSE(weak.expired());
    auto alert = waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "清理完毕");
    ASSERT_TRUE(input().tapAlertButton(0));
    // The screen can be let go only when the background work and what it queued on the main loop
    // are done, so both are drained before the weak pointer is checked.
    platform::waitForGlobalQueue();
    settle();
    EXPECT_TRUE(weak.expired());
}

}  // namespace
