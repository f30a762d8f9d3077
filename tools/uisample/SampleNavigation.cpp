/*
 * Builds a small magazine app on the platform's views and drives it with synthetic input, writing
 * a picture at each stop. buildNavigationSample registers the interface classes, loads the
 * navigation controller and puts it into the window; runNavigationTour then taps through the list,
 * a magazine's details, its download alert and the settings. The row number is the only data
 * handed from the list to the details: issueName and issueCover derive the name and cover from it.
 * The tour depends on the screens' layout and row order, so a change to either may need a change
 * there.
 */
#include "tools/uisample/SampleNavigation.h"

#include "platform/core/Files.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceClasses.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/SyntheticInput.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tools/uisample/SampleScreen.h"

#include <cmath>
#include <cstdio>

namespace uisample {

using namespace platform;

namespace {

const Color kAppBlue = Color::rgb255(46, 149, 206);

// One made-up magazine; its cover is drawn from the two colours and the mark, with no picture file
// behind it.
struct Magazine {
    const char* name;
    const char* mark;
    Color top, bottom;
};

const std::vector<Magazine>& magazines()
{
    static const std::vector<Magazine> list{
        {"读者", "读", Color::rgb255(230, 80, 60), Color::rgb255(150, 30, 30)},
        {"中国国家地理", "地", Color::rgb255(60, 150, 90), Color::rgb255(20, 90, 50)},
        {"三联生活周刊", "周", Color::rgb255(70, 110, 200), Color::rgb255(30, 50, 130)},
        {"时尚芭莎", "尚", Color::rgb255(200, 90, 170), Color::rgb255(120, 40, 100)},
        {"财经", "财", Color::rgb255(240, 170, 40), Color::rgb255(180, 100, 10)},
        {"看天下", "看", Color::rgb255(90, 90, 100), Color::rgb255(40, 40, 50)},
        {"瑞丽服饰美容", "丽", Color::rgb255(240, 120, 140), Color::rgb255(170, 50, 80)},
        {"汽车之友", "车", Color::rgb255(60, 170, 200), Color::rgb255(20, 100, 140)},
    };
    return list;
}

// The magazine repeats every 8 rows and the issue number drops by one each round: row 17 is
// magazine 1 with 10 - 17 / 8 = 8, so issue 8.
std::string issueName(int i)
{
    const Magazine& m = magazines()[static_cast<size_t>(i) % magazines().size()];
    return std::string(m.name) + " 2013年第" + std::to_string(10 - i / 8 % 10) + "期";
}

// The covers are drawn once, on the first call, and shared by every row and view that shows the
// same magazine. The list is in the order of magazines(), so one index serves both.
std::shared_ptr<Image> issueCover(int i)
{
    static std::vector<std::shared_ptr<Image>> covers;
    size_t k = static_cast<size_t>(i) % magazines().size();
    if (covers.empty())
        for (const auto& m : magazines())
            covers.push_back(coverPicture(m.top, m.bottom, m.mark));
    return covers[k];
}

}  // namespace

// --- The list ---------------------------------------------------------------------

class SampleMagazineCell : public TableViewCell {
public:
    std::shared_ptr<ImageView> cover;
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<Label> detailLabel;
    void connectInterface(InterfaceConnections& c) override
    {
        TableViewCell::connectInterface(c);
        // The names given here must match those in the cell's interface file; the members are used
        // without a check once a cell has loaded.
        c.outlet("cover", cover);
        c.outlet("titleLabel", titleLabel);
        c.outlet("detailLabel", detailLabel);
    }
};

class MagazineDetailController;

// Serves as data source and delegate of its own table, and opens the other two screens through the
// navigation controller it sits in.
class MagazineListController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    // Five rounds of the eight magazines, so the issue numbers run from 10 down to 6.
    static constexpr int kCount = 40;
    std::shared_ptr<TableView> table;

    void loadView() override
    {
        table = View::create<TableView>({0, 0, 320, 416});
        table->setRowHeight(72);
        table->setDataSource(sharedAs<MagazineListController>());
        table->setDelegate(sharedAs<MagazineListController>());
        setView(table);
    }
    void viewDidLoad() override
    {
        setTitle("杂志列表");
        // The button belongs to this controller's own navigation item; a strong pointer in its
        // callback would form a cycle and keep the controller alive.
        std::weak_ptr<MagazineListController> weak = sharedAs<MagazineListController>();
        navigationItem().setRightBarButtonItem(BarButtonItem::withTitle("设置", [weak] {
            if (auto self = weak.lock())
                self->openSettings();
        }));
    }
    void viewWillAppear(bool animated) override
    {
        // A tapped row stays selected while its details are shown and is released here, when the
        // list comes back.
        if (auto row = table->indexPathForSelectedRow())
            table->deselectRowAtIndexPath(*row, animated);
    }
    void openSettings();

    int tableViewNumberOfRowsInSection(TableView&, int) override { return kCount; }
    // Takes a cell that scrolled out of sight if there is one, and otherwise loads a new one from
    // the interface file.
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t, const IndexPath& ip) override
    {
        // The cast gives null both when no cell is waiting and when the cell is of another class;
        // either way a new one is loaded.
        auto cell = std::dynamic_pointer_cast<SampleMagazineCell>(t.dequeueReusableCellWithIdentifier("magCell"));
        if (!cell) {
            auto loaded = InterfaceFile::load("SampleMagazineCell", this);
            cell = loaded.first<SampleMagazineCell>();
            if (!cell) {
                std::fprintf(stderr, "%s\n", loaded.error().c_str());
                // A plain, empty cell keeps the list working when the file fails to load; the
                // reason goes to standard error.
                return TableViewCell::withStyle(TableViewCell::Style::Default, "plain");
            }
        }
        // A reused cell still shows its former row, so the cover and both texts are set each time.
        cell->cover->setImage(issueCover(ip.row));
        cell->titleLabel->setText(issueName(ip.row));
        // Row 3 is marked as the newest issue; row 17 was last read on day 10 + 17 = 27. The day
        // stays between 10 and 27, so it needs no padding.
        cell->detailLabel->setText(ip.row % 3 == 0 ? "最新一期 · 2013/05/20" : "已下载 · 上次阅读 2013/05/" +
                std::to_string(10 + ip.row % 18));
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& ip) override;
};

// --- The detail screen ------------------------------------------------------------------

class MagazineDetailController : public ViewController, public AlertViewDelegate, public ScrollViewDelegate {
public:
    // `issue` is the row tapped in the list and is fed to issueName and issueCover unchanged.
    explicit MagazineDetailController(int issue)
        : issue_(issue)
    {
    }
    std::shared_ptr<ScrollView> scrollView;
    std::shared_ptr<ImageView> coverView;
    std::shared_ptr<Label> nameLabel;
    std::shared_ptr<Label> periodLabel;
    std::shared_ptr<Button> downloadButton;
    std::shared_ptr<TextView> introView;
    std::shared_ptr<ScrollView> relatedView;
    std::shared_ptr<PageControl> relatedDots;

    void connectInterface(InterfaceConnections& c) override
    {
        ViewController::connectInterface(c);
        c.outlet("scrollView", scrollView);
        c.outlet("coverView", coverView);
        c.outlet("nameLabel", nameLabel);
        c.outlet("periodLabel", periodLabel);
        c.outlet("downloadButton", downloadButton);
        c.outlet("introView", introView);
        c.outlet("relatedView", relatedView);
        c.outlet("relatedDots", relatedDots);
        // Ties the button's action, by name, to the method that asks before downloading.
        c.action("downloadTapped", &MagazineDetailController::downloadTapped);
    }

    void viewDidLoad() override
    {
        setTitle("杂志详情");
        if (!coverView)
            return;  // the interface file did not load; the plain view shows
        // From here on the other outlets are used without a check of their own, so a file that
        // connects coverView has to connect the labels, introView and relatedView too.
        coverView->setImage(issueCover(issue_));
        nameLabel->setText(issueName(issue_));
        periodLabel->setText("2013/05/20 出版 · 共 96 页");
        introView->setText("本期聚焦城市生活的变迁，收录散文、小说与访谈二十余篇。"
                           "读者热线 400-820-1234，投稿请寄 editor@example.com，"
                           "更多内容见 www.example.com/issue/10。");
        // Three pages of back issues, paging by the strip's width.
        for (int i = 0; i < 9; ++i) {
            // Starts one past this issue. With eight magazines, i = 7 comes round to this
            // magazine's own cover again.
            auto back = ImageView::withImage(issueCover(issue_ + i + 1));
            // Three covers to a page, 100 points apart, each page 320 further on: i = 4 lies at 20
            // + 100 + 320 = 440, in the middle of the second page.
            back->setFrame({20 + (i % 3) * 100.0 + (i / 3) * 320.0, 14, 80, 106});
            back->layer().setBorderWidth(1);
            back->layer().setBorderColor(Color::white(0.8));
            relatedView->addSubview(back);
        }
        // 960 points wide, three pages of 320, to match the step between groups of covers above.
        relatedView->setContentSize({3 * 320, 0});
        relatedView->setDelegate(sharedAs<MagazineDetailController>());
    }

    void downloadTapped(Button&)
    {
        auto alert = AlertView::withTitle("下载提示", "确定下载《" + issueName(issue_) + "》吗？",
            sharedAs<MagazineDetailController>(), "取消", {"确定"});
        alert->show();
    }
    void alertViewClickedButtonAtIndex(AlertView&, int index) override
    {
        // The cancel button counts as 0, so the confirming button is 1; cancelling changes
        // nothing.
        if (index == 1) {
            downloadButton->setTitle("下载中…");
            // Disabled so that the same download cannot be asked for twice. The sample fetches
            // nothing, so the button stays like this.
            downloadButton->setEnabled(false);
        }
    }
    void scrollViewDidEndDecelerating(ScrollView& s) override
    {
        // Only the strip of back issues moves the dots; the comparison keeps any other scroll view
        // that reports here from doing so.
        if (&s == relatedView.get() && relatedDots)
            relatedDots->setCurrentPage(ScrollView::nearestPage(s.contentOffset().x, s.bounds().width()));
    }

private:
    int issue_;
};

// Defined after MagazineDetailController, because creating one needs the complete class. Outside a
// navigation controller a tap does nothing.
void MagazineListController::tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& ip)
{
    if (auto nav = navigationController())
        nav->pushViewController(ViewController::create<MagazineDetailController>("SampleMagazineDetail", ip.row), true);
}

// --- Settings ----------------------------------------------------------------------------

class SampleSettingsController : public ViewController, public TableViewDataSource, public TableViewDelegate,
                                 public TextFieldDelegate {
public:
    std::shared_ptr<TableView> table;
    // Null until the row holding the field has been made, so users of it check first.
    std::shared_ptr<TextField> feedback;
    std::shared_ptr<Label> sizeLabel;

    void loadView() override
    {
        table = View::create<TableView>({0, 0, 320, 416}, TableView::Style::Grouped);
        table->setRowHeight(50);
        table->setDataSource(sharedAs<SampleSettingsController>());
        table->setDelegate(sharedAs<SampleSettingsController>());
        setView(table);
    }
    void viewDidLoad() override
    {
        setTitle("设置");
        // The keyboard covers the bottom of the screen: the rows make room and the field stays in sight.
        std::weak_ptr<SampleSettingsController> weak = sharedAs<SampleSettingsController>();
        // The subscriptions are kept in members and the callbacks hold only a weak pointer, so
        // they do not keep the screen alive.
        keyboardShows_ = NotificationCenter::defaultCenter().addObserver(KeyboardWillShowNotification,
            [weak](const Notification& n) {
                auto self = weak.lock();
                const Rect* end = n.value<Rect>(KeyboardFrameEndUserInfoKey);
                // Nothing is done when the screen is gone, when the notification carries no frame,
                // or when the table is in no window and so has no position to compare.
                if (!self || !end || !self->table->window())
                    return;
                // Brings the table into the window's coordinates, to compare it with the
                // keyboard's frame. If the table ends at 480 and the keyboard begins at 264, 216
                // points are covered; a keyboard below the table gives 0.
                Rect table = self->table->convertRectToView(self->table->bounds(), nullptr);
                double covered = std::max(0.0, table.maxY() - end->y());
                self->table->setContentInset({0, 0, covered, 0});
                // Section 1, row 0 is the feedback row. The inset is set first, since without it
                // the table might not scroll far enough to show the row.
                if (self->feedback)
                    self->table->scrollRectToVisible(self->table->rectForRowAtIndexPath({1, 0}), true);
            });
        keyboardHides_ = NotificationCenter::defaultCenter().addObserver(KeyboardWillHideNotification,
            [weak](const Notification&) {
                if (auto self = weak.lock()) {
                    self->table->setContentInset({});
                    self->table->setContentOffset({0, 0}, true);
                }
            });
    }

    int numberOfSectionsInTableView(TableView&) override { return 3; }
    // Three settings, then one row each for feedback and version; the branches that build the
    // cells rely on these numbers.
    int tableViewNumberOfRowsInSection(TableView&, int section) override { return section == 0 ? 3 : 1; }
    std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, int section) override
    {
        // Indexed by section, so it needs one title for each section counted by
        // numberOfSectionsInTableView.
        const char* titles[] = {"设置", "意见", "版本"};
        return std::string(titles[section]);
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, const IndexPath& ip) override
    {
        // A few rows of their own kinds: made once, never reused.
        bool value = ip.section == 2;
        // Only the version row uses Value1, because it alone fills in a detail label beside its
        // title.
        auto cell = TableViewCell::withStyle(value ? TableViewCell::Style::Value1 : TableViewCell::Style::Default, "");
        cell->setFrame({0, 0, 320, 50});
        cell->textLabel()->setFont(Font::boldSystemFont(17));
        if (ip.section == 0 && ip.row == 0) {
            cell->textLabel()->setText("字体大小");
            cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
            auto slider = View::create<Slider>({110, 13, 140, Slider::kHeight});
            slider->setMinimumValue(10);
            slider->setMaximumValue(32);
            // The label beside the slider starts with the same 17 as text; the two have to be
            // changed together.
            slider->setValue(17);
            sizeLabel = View::create<Label>({256, 10, 34, 30});
            sizeLabel->setBackgroundColor(Color::clearColor());
            sizeLabel->setTextColor(Color::rgba(0.22, 0.33, 0.53));
            sizeLabel->setText("17");
            // The slider's action may outlive the label, so it holds the label weakly and does
            // nothing once that is gone.
            std::weak_ptr<Label> label = sizeLabel;
            // The cast to Slider holds because the action is added to this slider alone. The value
            // is cut to a whole number, so 17.9 shows as 17.
            slider->addAction([label](Control& c) {
                if (auto l = label.lock())
                    l->setText(std::to_string(static_cast<int>(static_cast<Slider&>(c).value())));
            }, ControlEventValueChanged);
            cell->contentView()->addSubview(slider);
            cell->contentView()->addSubview(sizeLabel);
        } else if (ip.section == 0 && ip.row == 1) {
            cell->textLabel()->setText("翻页声音");
            cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
            auto toggle = View::create<Switch>();
            toggle->setOn(true);
            cell->setAccessoryView(toggle);
        } else if (ip.section == 0) {
            cell->textLabel()->setText("清除缓存");
            cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
        } else if (ip.section == 1) {
            cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
            // If the row is made again, the member moves to the new field, which is the one the
            // keyboard handler and the tour then use.
            feedback = View::create<TextField>({10, 10, 280, 30});
            feedback->setPlaceholder("请写下您的意见");
            feedback->setFont(Font::systemFont(16));
            feedback->setReturnKeyType(ReturnKeyType::Send);
            feedback->setClearButtonMode(TextField::ViewMode::WhileEditing);
            feedback->setDelegate(sharedAs<SampleSettingsController>());
            cell->contentView()->addSubview(feedback);
        } else {
            cell->textLabel()->setText("版本");
            cell->detailTextLabel()->setText("版本号:V2.1.2");
            cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        }
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(TableView& t, const IndexPath& ip) override
    {
        // Deselected at once, since no row here opens a screen to come back from.
        t.deselectRowAtIndexPath(ip, true);
        // Row 2 of the first section only shows the message; no files are touched.
        if (ip.section == 0 && ip.row == 2)
            AlertView::withTitle("提示", "清理完毕", {}, "知道了")->show();
    }
    bool textFieldShouldReturn(TextField& field) override
    {
        // Giving up the focus closes the keyboard, and the hide handler then takes back the
        // table's inset. The text is not sent anywhere.
        field.resignFirstResponder();
        return true;
    }

private:
    Subscription keyboardShows_;
    Subscription keyboardHides_;
};

// Defined down here because SampleSettingsController has to be complete before one can be created.
void MagazineListController::openSettings()
{
    if (auto nav = navigationController())
        nav->pushViewController(ViewController::create<SampleSettingsController>(), true);
}

// --- Building and touring ---------------------------------------------------------------------

void prepareNavigationSample()
{
    // Makes repeated calls harmless: the classes and the resource folder are registered once per
    // run, even if several samples are built.
    static bool done = false;
    if (done)
        return;
    done = true;
    PELORA_INTERFACE_CLASS(SampleMagazineCell);
    PELORA_INTERFACE_CLASS(MagazineListController);
    Bundle::main().addResourceDirectory(UISAMPLE_RESOURCES_DIR);
}

NavigationSample buildNavigationSample(const std::shared_ptr<Window>& window)
{
    // Must come before the load below, which looks for its file in the added folder and creates
    // classes by name.
    prepareNavigationSample();
    window->setBackgroundColor(Color::whiteColor());
    std::shared_ptr<NavigationController> nav;
    auto loaded = InterfaceFile::load("SampleNavigationController", nullptr);
    nav = loaded.first<NavigationController>();
    // Without the interface file the same list is put into a navigation controller made in code,
    // so the sample still starts.
    if (!nav) {
        std::fprintf(stderr, "%s\n", loaded.error().c_str());
        nav = NavigationController::withRootViewController(ViewController::create<MagazineListController>());
    }
    window->setRootViewController(nav);
    return {window, nav};
}

// Returns the paths that were really written, in order of the tour; a picture that failed is left
// out and the tour goes on.
std::vector<std::string> runNavigationTour(NavigationSample& sample, const std::string& folder)
{
    files::createDirectories(folder);
    Window& window = *sample.window;
    SyntheticInput input(window);
    std::vector<std::string> written;
    auto shot = [&](const std::string& name) {
        std::string path = files::join(folder, name + ".png");
        if (window.writePng(path))
            written.push_back(path);
    };
    // Moves the run loop on by a set time; the short waits catch animations half way, the longer
    // ones let them finish.
    auto wait = [](double seconds) { RunLoop::main().advance(seconds); };
    wait(0.5);
    shot("01-list");
    input.drag({160, 400}, {160, 160}, 0.25, 10);
    // Short enough to catch the list still moving after the drag; the four seconds further down
    // let it come to rest.
    wait(0.35);
    shot("02-list-scrolling");
    wait(4);
    // Back to the top and open the third magazine.
    if (auto list = std::dynamic_pointer_cast<MagazineListController>(sample.navigation->topViewController()))
        list->table->setContentOffset({0, 0});
    // The middle of row 2: 64 for the top of the list, two rows of 72 and half a row, 244 in all.
    // This holds only with the list scrolled to its top.
    input.tap({160, 64 + 72 * 2 + 36});
    wait(0.16);
    shot("03-push-sliding");
    wait(0.5);
    shot("04-detail");
    // When the push did not happen the cast gives null, and the tour skips the detail steps.
    if (auto detail = std::dynamic_pointer_cast<MagazineDetailController>(sample.navigation->topViewController())) {
        if (detail->relatedView) {
            // The back issues page sideways.
            Point strip = detail->relatedView->convertPointToView({160, 60}, nullptr);
            // Scrolls to the end to bring the strip of back issues into sight before dragging it.
            detail->scrollView->setContentOffset(detail->scrollView->maximumContentOffset(), true);
            wait(0.5);
            // Worked out again, because scrolling has moved the strip within the window and a drag
            // needs window coordinates.
            strip = detail->relatedView->convertPointToView({160, 60}, nullptr);
            // Moves 240 points to the left across the strip, which brings in the next page.
            input.drag({strip.x + 120, strip.y}, {strip.x - 120, strip.y}, 0.2, 6);
            wait(1);
            shot("05-detail-scrolled");
            // Returns to the top so that the download button is back in its place for the tap.
            detail->scrollView->setContentOffset({0, 0}, true);
            wait(0.5);
        }
        if (detail->downloadButton)
            input.tap(*detail->downloadButton);
        wait(0.3);
        shot("06-alert");
        // Button 1 confirms, which changes the download button's title and disables it.
        input.tapAlertButton(1);
        wait(0.3);
    }
    if (auto* back = sample.navigation->navigationBar()->leftView())
        input.tap(*back);
    wait(0.5);
    if (auto* settings = sample.navigation->navigationBar()->rightView())
        input.tap(*settings);
    wait(0.5);
    shot("07-settings");
    if (auto s = std::dynamic_pointer_cast<SampleSettingsController>(sample.navigation->topViewController())) {
        // Null if the table has not made the feedback row yet; then there is nothing to type into.
        if (s->feedback) {
            input.tap(*s->feedback);
            wait(0.4);
            input.typeText("内容很丰富");
            // Shows the state of an input method in mid-word: the five letters are marked text,
            // not yet committed, when the picture is taken.
            window.sendMarkedText("zazhi", 5);
            wait(0.1);
            shot("08-keyboard");
            // Commits the finished word in place of the marked letters before Return ends the
            // editing.
            window.sendText("杂志");
            input.press(Key::Return);
            wait(0.4);
        }
    }
    return written;
}

}  // namespace uisample
