/*
 * Drives the popover menu behind the "more" button through real touches at fixed window points and
 * checks its layout, how it closes and where its rows lead. The tests share one cycle: launch the
 * app, open the menu, touch a row or a spot outside it, then look at the popover list, the
 * navigation stack or the host view. Lifetime is checked with weak pointers, so a test must drop
 * its own strong references before it expects a popover to be gone. Files and settings a test
 * replaces are put in place before launch().
 */
#include "platform/core/Settings.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "storefront/BarCodeScanViewController.h"
#include "storefront/MainViewController.h"
#include "storefront/PopoverController.h"
#include "storefront/PopoverMenuTableController.h"
#include "storefront/SetViewController.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using platform::Rect;

// The main bar's "more" button, in window points.
constexpr double kMoreX = 264 + 22, kMoreY = 20 + 22;
// The menu's rows: the bubble lies at (182, 64), its content at (10, 20) in it, rows 38 high.
constexpr double kRowX = 182 + 10 + 59;
// Gives the middle of a row: row 0 is at 64 + 20 + 19 = 103 and row 2 at 179.
double rowY(int row) { return 64 + 20 + 38 * row + 19; }

class PopoverMenuTest : public testsupport::AppTest {
protected:
    // Null means either no popover or more than one, so a test that asserts a result also rules
    // out a second popover.
    std::shared_ptr<PopoverController> shown() const
    {
        auto all = PopoverController::presentedPopovers();
        return all.size() == 1 ? all.front() : nullptr;
    }

    // The returned pointer keeps the popover alive. Tests about closing store it in a weak_ptr, so
    // that the strong reference ends with the statement.
    std::shared_ptr<PopoverController> openMenu()
    {
        tap(kMoreX, kMoreY);
        return shown();
    }
};

TEST_F(PopoverMenuTest, TheMoreButtonOpensTheMenuUnderItInGreen)
{
    launch();
    auto popover = openMenu();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->contentSize(), (platform::Size{138, 142}));
    EXPECT_EQ(popover->tint(), PopoverTintGreen);
    EXPECT_EQ(popover->arrowDirection(), PopoverArrowDirectionAny);
    EXPECT_FALSE(popover->delegate());
    // Over the navigation controller's view, bar included.
    EXPECT_EQ(popover->parentView(), navigation().view());
    // The popover's own view covers the whole host, which is what lets it catch touches outside
    // the bubble; the bubble is the smaller popoverView().
    EXPECT_EQ(popover->view()->frame(), Rect(0, 0, 320, 480));
    EXPECT_EQ(popover->popoverView()->arrowDirection(), PopoverArrowDirectionUp);
    EXPECT_EQ(popover->popoverView()->frame(), Rect(182, 64, 138, 142));

    auto menu = std::dynamic_pointer_cast<PopoverMenuTableController>(popover->viewController());
    ASSERT_TRUE(menu);
    // The cast gives both sides the same pointer type and the address of the same base part, which
    // can differ from the address of the whole object.
    EXPECT_EQ(menu->popDelegate().get(), static_cast<PopoverMenuTableControllerDelegate*>(popover.get()));
    // The bubble keeps 10 points at the left, right and bottom and 20 at the top: 138 - 20 = 118
    // wide and 142 - 30 = 112 high.
    EXPECT_EQ(menu->view()->frame(), Rect(10, 20, 118, 112));
    auto* table = menu->tableView();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->style(), platform::TableView::Style::Plain);
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);
    const char* texts[] = {"设置", "条码扫描", "关于"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(table->rectForRowAtIndexPath(platform::IndexPath::forRow(row, 0)).height(), 38);
        auto cell = table->cellForRowAtIndexPath(platform::IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(cell->reuseIdentifier(), "Cell");
        EXPECT_EQ(cell->style(), platform::TableViewCell::Style::Value1);
        EXPECT_EQ(cell->textLabel()->text(), texts[row]);
        EXPECT_TRUE(cell->imageView()->image()) << row;
    }
    render();
    keepPng("more-menu");
    // The bubble's green shows beside the rows, the bar's blue beside the bubble.
    uint32_t fill = pixel(182 + 5, 64 + 100);
    // The sampled point (187, 164) lies between the bubble's edge at 182 and the rows' left edge
    // at 192, so no cell can cover the tint there.
    EXPECT_GT((fill >> 8) & 0xff, 180u);
    EXPECT_LT(fill & 0xff, 60u);
}

TEST_F(PopoverMenuTest, OnAPadTheMenuIsLarger)
{
    platform::Settings::shared().set("device_idiom", "pad");
    launch();
    auto popover = openMenu();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->contentSize(), (platform::Size{300, 500}));
}

TEST_F(PopoverMenuTest, ATouchOutsideClosesTheMenuAndReachesNothingBeneath)
{
    launch();
    auto screen = std::dynamic_pointer_cast<MainViewController>(topViewController());
    ASSERT_TRUE(screen);
    // The temporary from openMenu() has died by the next line, so the popover being alive there
    // shows that the app itself holds it.
    std::weak_ptr<PopoverController> popover = openMenu();
    ASSERT_FALSE(popover.expired());
    // The left neighbour tab lies under the touch catcher: it stays where it is.
    tap(40, 64 + 15);
    EXPECT_TRUE(popover.expired());
    EXPECT_EQ(screen->DetailScrollView()->contentOffset().x, 640);
    // A second tap on "more" while one menu shows closes it rather than opening another.
    openMenu();
    ASSERT_TRUE(shown());
    // The popover is still listed right after this tap and leaves only once time advances. A count
    // of 1 here shows that no second one was added.
    input().tap({kMoreX, kMoreY});
    EXPECT_EQ(PopoverController::presentedPopovers().size(), 1u);
    advance(0.5);
    EXPECT_TRUE(PopoverController::presentedPopovers().empty());
}

// The name serves both as the expected nib name and as the test's suffix, so it must be unique and
// hold only letters, digits and underscores.
struct RowCase {
    int row;
    const char* name;
};

void PrintTo(const RowCase& c, std::ostream* out) { *out << c.name; }

class PopoverMenuRowTest : public PopoverMenuTest, public testing::WithParamInterface<RowCase> {};

TEST_P(PopoverMenuRowTest, ARowOpensItsScreenAndTheMenuIsGoneAtOnce)
{
    launch();
    std::weak_ptr<PopoverController> popover;
    std::weak_ptr<platform::ViewController> menu;
    {
        // The inner scope releases shownNow before the row is touched; held any longer, it would
        // keep both weak pointers from expiring.
        auto shownNow = openMenu();
        ASSERT_TRUE(shownNow);
        popover = shownNow;
        menu = shownNow->viewController();
    }
    input().tap({kRowX, rowY(GetParam().row)});
    // No fade: both are gone before any time passes.
    EXPECT_TRUE(popover.expired());
    EXPECT_TRUE(menu.expired());
    EXPECT_TRUE(navigation().isInTransition());
    advance(0.5);
    ASSERT_EQ(navigation().viewControllers().size(), 2u);
    EXPECT_EQ(topViewController()->nibName(), GetParam().name);
    // A template argument cannot come from the parameter, so the row picks the type. Any row but 0
    // expects the scan screen, and a new case needs its own branch.
    if (GetParam().row == 0)
        EXPECT_TRUE(top<SetViewController>());
    else
        EXPECT_TRUE(top<BarCodeScanViewController>());
}

// Row 2 is left out because it pushes no screen; the overlay tests below cover it.
INSTANTIATE_TEST_SUITE_P(Rows, PopoverMenuRowTest,
    testing::Values(RowCase{0, "SetViewController"}, RowCase{1, "BarCodeScanViewController"}),
    [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

TEST_F(PopoverMenuTest, AboutLaysItsOverlayOverTheWholeNavigationView)
{
    addInterfaceFile("AboutUsView", R"({"objects": [{"class": "View", "frame": [0, 0, 100, 100],
        "backgroundColor": [0, 0, 0, 128], "subviews": [{"class": "Label", "frame": [140, 95, 35, 20], "text": "关于"}]}]})");
    launch();
    std::weak_ptr<PopoverController> popover = openMenu();
    input().tap({kRowX, rowY(2)});
    EXPECT_TRUE(popover.expired());
    auto& host = *navigation().view();
    auto about = host.subviews().back();
    // The file gives the root a frame of 100 by 100, so 320 by 480 shows that the overlay was
    // stretched to its host.
    EXPECT_EQ(about->frame(), Rect(0, 0, 320, 480));
    EXPECT_EQ(about->subviews().size(), 1u);
    EXPECT_FALSE(navigation().isInTransition());
    EXPECT_EQ(navigation().viewControllers().size(), 1u);
}

TEST_F(PopoverMenuTest, WithADamagedInterfaceFileAboutOnlyClosesTheMenu)
{
    addInterfaceFile("AboutUsView", "not an interface file");
    launch();
    // Counted before the menu opens, so an equal count afterwards proves both that the popover's
    // view was removed and that no overlay was added.
    size_t before = navigation().view()->subviews().size();
    std::weak_ptr<PopoverController> popover = openMenu();
    input().tap({kRowX, rowY(2)});
    EXPECT_TRUE(popover.expired());
    EXPECT_EQ(navigation().view()->subviews().size(), before);
    EXPECT_EQ(navigation().viewControllers().size(), 1u);
}

TEST_F(PopoverMenuTest, TheMenuOfAPushedScreenComesFromItsDetailBar)
{
    launch();
    openMenu();
    input().tap({kRowX, rowY(0)});
    advance(0.5);
    ASSERT_TRUE(top<SetViewController>());
    // A detail bar's "more" button sits at the bar's right end.
    auto more = top<SetViewController>();
    more->setDetailViewNavigationBar("设置");
    advance(0.5);
    // Lays the new bar out before its button's frame is read, as the tap below is aimed from that
    // frame.
    window().layoutTree();
    auto* right = navigation().navigationBar()->rightView();
    ASSERT_TRUE(right);
    Rect frame = right->convertRectToView(right->bounds(), nullptr);
    // The button starts at 320 - 6 - 44 = 270, so the tap goes to (292, 42), not to the main bar's
    // point at (286, 42).
    EXPECT_EQ(frame, Rect(320 - 6 - 44, 20, 44, 44));
    tap(frame.midX(), frame.midY());
    auto popover = shown();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->popoverView()->arrowDirection(), PopoverArrowDirectionUp);
    EXPECT_EQ(popover->popoverView()->frame().y(), 64);
}

}  // namespace
