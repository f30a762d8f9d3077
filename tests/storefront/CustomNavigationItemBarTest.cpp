/*
 * Checks the navigation bar that detail screens put up from viewDidLoad: its measurements, its
 * back button and its way back to the root screen. Two small screens mix CustomNavigationItemBar
 * into a view controller; one keeps the inherited back action and the other replaces it with a
 * counter, so a tap shows which action ran. The tests launch the app, push these screens on its
 * navigation stack and read the bar from the screen's navigation item.
 */
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"
#include "storefront/CustomNavigationItemBar.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

namespace {

class DetailScreen : public platform::ViewController, public CustomNavigationItemBar {
public:
    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        setDetailViewNavigationBar("往期杂志");
    }
};

class SubDetailScreen : public platform::ViewController, public CustomNavigationItemBar {
public:
    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        setSubDetailViewNavigationBar("往期杂志");
    }
    // Counts instead of popping, so after a tap on the back button this screen must still be on
    // top.
    void backBtnAction(platform::Button&) override { ++backs; }
    int backs = 0;
};

using CustomNavigationItemBarTest = testsupport::AppTest;

TEST_F(CustomNavigationItemBarTest, TheDetailBarsAreOneBarAndTheBackButtonPopsTheScreen)
{
    launch();
    auto detail = platform::ViewController::create<DetailScreen>();
    navigation().pushViewController(detail, true);
    advance(0.5);
    ASSERT_EQ(topViewController(), detail);

    auto& item = detail->navigationItem();
    ASSERT_TRUE(item.leftBarButtonItem() && item.rightBarButtonItem());
    auto left = item.leftBarButtonItem()->customView();
    ASSERT_TRUE(left);
    // The 250 is the 44-point button, a gap of 6 and the 200-point label. The bar item itself is
    // 10 wider than its view.
    EXPECT_EQ(left->frame(), platform::Rect(0, 0, 250, 44));
    EXPECT_EQ(item.leftBarButtonItem()->width(), 260);
    ASSERT_EQ(left->subviews().size(), 2u);
    EXPECT_EQ(left->subviews()[0]->frame(), platform::Rect(0, 0, 44, 44));
    auto* title = dynamic_cast<platform::Label*>(left->subviews()[1].get());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "往期杂志");
    EXPECT_EQ(title->frame(), platform::Rect(50, 0, 200, 44));
    EXPECT_EQ(item.rightBarButtonItem()->customView()->frame(), platform::Rect(0, 0, 44, 44));

    // The same bar under the other name, with the screen's own back action.
    auto sub = platform::ViewController::create<SubDetailScreen>();
    navigation().pushViewController(sub, true);
    advance(0.5);
    auto subLeft = sub->navigationItem().leftBarButtonItem()->customView();
    EXPECT_EQ(subLeft->frame(), left->frame());
    EXPECT_EQ(sub->navigationItem().leftBarButtonItem()->width(), 260);

    // The back button sits at the bar's left end, under the status bar.
    tap(22, 42);
    EXPECT_EQ(sub->backs, 1);
    EXPECT_EQ(topViewController(), sub);
    // Uncovers the detail screen, which has no back action of its own; the same tap then pops it
    // too and leaves the root.
    navigation().popViewControllerAnimated(false);
    tap(22, 42);
    EXPECT_EQ(topViewController(), navigation().viewControllers().front());
}

TEST_F(CustomNavigationItemBarTest, BackToRootPopsEveryScreenAndALongTitleIsCutByItsLabel)
{
    launch();
    auto first = platform::ViewController::create<DetailScreen>();
    navigation().pushViewController(first, false);
    auto second = platform::ViewController::create<SubDetailScreen>();
    navigation().pushViewController(second, false);
    // Sets the bar again on a screen that already sets one in viewDidLoad; the frames must be
    // those of the short title.
    second->setDetailViewNavigationBar("一个比标签宽得多的标题，一个比标签宽得多的标题，一个比标签宽得多的标题");
    advance(0.5);
    auto left = second->navigationItem().leftBarButtonItem()->customView();
    EXPECT_EQ(left->frame(), platform::Rect(0, 0, 250, 44));
    EXPECT_EQ(left->subviews()[1]->frame(), platform::Rect(50, 0, 200, 44));
    render();
    keepPng("detail-bar-long-title");

    auto* button = dynamic_cast<platform::Button*>(left->subviews()[0].get());
    ASSERT_TRUE(button);
    // Called directly, as a tap on this screen's back button would just count. Three screens are
    // on the stack, and one must remain.
    second->backToRootAction(*button);
    advance(0.5);
    EXPECT_EQ(navigation().viewControllers().size(), 1u);
    EXPECT_EQ(topViewController(), navigation().viewControllers().front());
}

}  // namespace
