/*
 * Tests the main screen: five pages in a sideways pager, a strip of tabs that follows it, the
 * search button and the offer of an update. Pure geometry functions are checked first without an
 * app; the remaining tests launch one, act by taps, drags or direct delegate calls, and compare
 * the pager's offset, the strip's offset and the marked tab. Pages count from 0 with the home page
 * at 2, while tab tags count from 1, so page 3 belongs to tag 4. Screen size, registered classes,
 * interface files and server switches are set before launch(), because the screen is built and the
 * update record answered during it. The update tests replace the URL opener with one that records
 * links.
 */
#include "platform/core/Settings.h"
#include "platform/core/UrlOpener.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceClasses.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "storefront/MainViewController.h"
#include "storefront/SearchViewController.h"
#include "storefront/SubCategoryViewController.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::Point;
using platform::Rect;

// Window points: the strip lies under the status bar and the bar.
constexpr double kStripY = 64 + 15;
// The strip moves by one tab width for each page, so these three positions keep meaning the
// previous, the current and the next tab whichever page is selected.
constexpr double kLeftNeighbourX = 40;
constexpr double kCurrentTabX = 160;
constexpr double kRightNeighbourX = 280;
constexpr double kSearchButton[2] = {214 + 22, 20 + 22};

// Shared helpers for tests on a launched main screen. They reach the screen through the navigation
// stack at each call, so launch() has to come first.
class MainViewControllerTest : public testsupport::AppTest {
protected:
    void TearDown() override
    {
        // Index 0 is the cancel button of the update offer, so closing an alert left behind by a
        // test opens no link.
        for (auto& alert : platform::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        // The handler set by UpdateOfferTest captures its fixture, so it has to go before that
        // object does.
        platform::UrlOpener::setHandler(nullptr);
        AppTest::TearDown();
    }

    // Takes the bottom of the navigation stack, so it still finds the main screen while another
    // screen lies on top of it.
    std::shared_ptr<MainViewController> main() const
    {
        return std::dynamic_pointer_cast<MainViewController>(navigation().viewControllers().front());
    }
    // Both helpers dereference without a check, so they need a launched main screen.
    platform::ScrollView& pager() const { return *main()->DetailScrollView(); }
    platform::ScrollView& strip() const { return *main()->topScrolllView(); }

    // Which tabs show as current: black title and a shown mark.
    std::vector<int> currentTabs() const
    {
        // Collected as a list, so that no current tab, or two at once, fails the comparison with a
        // single page.
        std::vector<int> current;
        for (int f = 0; f < MainViewController::PageCount; ++f) {
            // Tabs carry the tags 1 to 5 and their marks 6 to 10: page 3 has tab 4 and mark 9.
            auto* tab = dynamic_cast<platform::Button*>(strip().viewWithTag(1 + f));
            auto* mark = strip().viewWithTag(6 + f);
            EXPECT_TRUE(tab && mark);
            if (!tab || !mark)
                continue;
            auto colour = tab->titleColorForState(platform::ControlStateNormal);
            bool black = colour == platform::Color::blackColor();
            EXPECT_TRUE(black || colour == platform::Color::grayColor()) << "tab " << f;
            // Title colour and mark must agree on each tab; a black title with a hidden mark fails
            // here, even when the list of current tabs would match.
            EXPECT_EQ(black, !mark->isHidden()) << "tab " << f;
            if (black)
                current.push_back(f);
        }
        return current;
    }

    // Ties the three signs of a selected page together. For page 3 the pager stands at 960, the
    // strip at 384, and tab 3 alone is current.
    void expectPage(int page)
    {
        EXPECT_EQ(pager().contentOffset(), (Point{320.0 * page, 0})) << "page " << page;
        EXPECT_EQ(strip().contentOffset(), (Point{128.0 * page, 0})) << "page " << page;
        EXPECT_EQ(currentTabs(), std::vector<int>{page});
    }
};

TEST(MainViewControllerGeometryTest, PageFromOffset)
{
    struct Case {
        double offset;
        int page;
    };
    const double w = 320;
    // The offset is rounded to the nearest page, and exactly half way counts as the later one:
    // 2.49 widths give page 2, 2.5 widths give page 3.
    for (auto c : std::vector<Case>{{0, 0}, {0.49 * w, 0}, {0.5 * w, 1}, {w, 1}, {2 * w, 2}, {2.49 * w, 2},
             {2.5 * w, 3}, {3.51 * w, 4}, {4 * w, 4}})
        EXPECT_EQ(MainViewController::pageFromOffset(c.offset, w), c.page) << c.offset;
}

TEST(MainViewControllerGeometryTest, TabStripAndStartOffsets)
{
    const double w = 320;
    EXPECT_EQ(MainViewController::tabWidth(w), 128);
    // 896 is seven tab widths of 128. The last page puts the strip at 512, and 512 plus the 320
    // points in view is 832, so that offset stays within the content.
    EXPECT_EQ(MainViewController::stripContentWidth(w), 896);
    EXPECT_EQ(MainViewController::stripStartOffset(w), 256);
    // The home tab's offset is two tab widths.
    EXPECT_EQ(MainViewController::stripStartOffset(w), 2 * MainViewController::tabWidth(w));
}

TEST(MainViewControllerGeometryTest, PageFramesOnBothScreens)
{
    struct Case {
        double screenHeight;
        Rect frames[5];
    };
    // The strip is 32 points high: H = screen - 64 - 32; the bookshelf is always 420.
    for (const auto& c : {Case{480, {{0, 0, 320, 384}, {320, 0, 320, 384}, {640, 0, 320, 384}, {960, 0, 320, 420},
                               {1280, 0, 320, 384}}},
             Case{568, {{0, 0, 320, 472}, {320, 0, 320, 472}, {640, 0, 320, 472}, {960, 0, 320, 420},
                           {1280, 0, 320, 472}}}})
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(MainViewController::pageFrame(i, 320, c.screenHeight, 32), c.frames[i])
                << c.screenHeight << " page " << i;
}

// A screen size by its settings name, with the height expected for the pager and for each page but
// the bookshelf, whose height is fixed.
struct ScreenCase {
    const char* screen;
    double pageHeight;
};

// GoogleTest finds this by argument lookup and prints the screen's name for the parameter instead
// of its raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.screen; }

// Joins the launched-app helpers with the screen parameter, so the same test runs once for each
// screen size.
class MainViewControllerScreenTest : public MainViewControllerTest, public testing::WithParamInterface<ScreenCase> {};

TEST_P(MainViewControllerScreenTest, StartsOnTheHomePageWithFivePagesInOrder)
{
    // Chosen before launch, so the pager and its pages are laid out at this size from the start.
    platform::Settings::shared().set("screen", GetParam().screen);
    launch();
    auto screen = main();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->viewLoadError()) << *screen->viewLoadError();
    EXPECT_EQ(pager().tag(), MainViewController::PagerTag);
    EXPECT_EQ(strip().tag(), MainViewController::StripTag);
    EXPECT_EQ(strip().frame().height(), 32);
    // 1600 is five pages of 320. The height is 0 although the bookshelf frame is 420 points high,
    // so the content size gives the pager no vertical range.
    EXPECT_EQ(pager().contentSize(), (platform::Size{1600, 0}));
    EXPECT_EQ(strip().contentSize(), (platform::Size{896, 32}));
    // The strip is not for dragging; its offset is set to follow the selected page.
    EXPECT_FALSE(strip().isScrollEnabled());
    // The cast picks the delegate base inside the controller, so both sides of the comparison are
    // pointers of the same type.
    EXPECT_EQ(pager().delegate().get(), static_cast<platform::ScrollViewDelegate*>(screen.get()));
    expectPage(MainViewController::HomePage);

    const double h = GetParam().pageHeight;
    const Rect frames[] = {{0, 0, 320, h}, {320, 0, 320, h}, {640, 0, 320, h}, {960, 0, 320, 420}, {1280, 0, 320, h}};
    for (int i = 0; i < 5; ++i) {
        auto page = screen->page(i);
        ASSERT_TRUE(page) << i;
        EXPECT_EQ(page->frame(), frames[i]) << i;
        EXPECT_EQ(page->superview(), &pager()) << i;
    }
    // The pager fills the screen under the strip.
    EXPECT_EQ(pager().frame().height(), h);
    render();
    keepPng(std::string("main-screen-") + GetParam().screen);
}

// The last argument names each instance, such as "screen320x480"; GoogleTest takes only letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Screens, MainViewControllerScreenTest,
    testing::Values(ScreenCase{"320x480", 384}, ScreenCase{"320x568", 472}),
    [](const testing::TestParamInfo<ScreenCase>& info) { return std::string("screen") + info.param.screen; });

TEST_F(MainViewControllerTest, TappedTabsMoveThePagerAndTheStrip)
{
    launch();
    // From the home page, step right to the end and then left to the start,
    // tapping the neighbour tab that shows at each side of the strip.
    struct Step {
        double x;
        int page;
    };
    // Starting from page 2, the steps visit both ends. The tap on the current tab at page 4 must
    // leave the pager and strip where they are.
    const std::vector<Step> steps = {{kRightNeighbourX, 3}, {kRightNeighbourX, 4}, {kCurrentTabX, 4},
        {kLeftNeighbourX, 3}, {kLeftNeighbourX, 2}, {kLeftNeighbourX, 1}, {kLeftNeighbourX, 0}, {kRightNeighbourX, 1}};
    for (const auto& step : steps) {
        tap(step.x, kStripY);
        expectPage(step.page);
    }
    // The far tabs by their buttons: tag 1 gives offsets 0 and 0, tag 5 4 W and 512.
    auto* last = dynamic_cast<platform::Button*>(strip().viewWithTag(5));
    ASSERT_TRUE(last);
    // The steps ended on page 1, where the strip shows content from 128 to 448. The last tab lies
    // beyond that and cannot be tapped, so the action is called directly.
    main()->doClicked(*last);
    advance(0.5);
    EXPECT_EQ(pager().contentOffset(), (Point{1280, 0}));
    EXPECT_EQ(strip().contentOffset(), (Point{512, 0}));
    main()->doClicked(*dynamic_cast<platform::Button*>(strip().viewWithTag(1)));
    advance(0.5);
    EXPECT_EQ(pager().contentOffset(), (Point{0, 0}));
    EXPECT_EQ(strip().contentOffset(), (Point{0, 0}));
    EXPECT_EQ(currentTabs(), std::vector<int>{0});
}

TEST_F(MainViewControllerTest, ADraggedPagerSelectsTheTabOfThePageItRestsOn)
{
    launch();
    // A flick to the left shows the bookshelf; two to the right the categories.
    input().drag({260, 250}, {60, 250}, 0.2);
    // Gives the pager time to finish slowing down; before that its offset may lie between two
    // pages.
    advance(2);
    EXPECT_FALSE(pager().isDecelerating());
    expectPage(3);
    input().drag({60, 250}, {260, 250}, 0.2);
    advance(2);
    input().drag({60, 250}, {260, 250}, 0.2);
    advance(2);
    expectPage(1);
    // A slow drag let go at rest, exactly on the next page, still moves the tabs.
    // The finger moves until the next page lies exactly under it, stops, and lifts.
    double x = 300;
    input().down(1, {x, 250});
    // The pager starts at 320 and needs 320 more points, so the finger goes from 300 to about -20,
    // or further if the first moves only start the drag. The bound of -100 ends the loop if the
    // pager does not follow.
    while (pager().contentOffset().x < 640 && x > -100) {
        input().wait(0.02);
        x -= 10;
        input().move(1, {x, 250});
    }
    ASSERT_EQ(pager().contentOffset().x, 640);
    // The pause takes the speed out of the drag, so lifting the finger starts no deceleration. The
    // tabs then have to change from the end of the drag, because there is no end of slowing down
    // to react to.
    input().wait(0.3);
    input().up(1, {x, 250});
    EXPECT_FALSE(pager().isDecelerating());
    advance(2);
    EXPECT_EQ(pager().contentOffset().x, 640);
    EXPECT_EQ(currentTabs(), std::vector<int>{2});
}

TEST_F(MainViewControllerTest, ThePagerRestingAtHalfWaySelectsTheLaterPage)
{
    launch();
    struct Case {
        double offset;
        int page;
    };
    for (auto c : {Case{2.5 * 320, 3}, Case{2.49 * 320, 2}, Case{0.2 * 320, 0}, Case{3.7 * 320, 4}}) {
        // The offset is set and the delegate method called by hand, which puts the pager at exact
        // fractions of a page that a paged drag would not rest on.
        pager().setContentOffset({c.offset, 0});
        main()->scrollViewDidEndDecelerating(pager());
        advance(0.5);
        // Only the strip and the tabs are compared: 3.7 pages round to page 4, which puts the
        // strip at 512.
        EXPECT_EQ(strip().contentOffset(), (Point{128.0 * c.page, 0})) << c.offset;
        EXPECT_EQ(currentTabs(), std::vector<int>{c.page}) << c.offset;
    }
    // Another scroll view coming to rest changes nothing.
    auto other = platform::View::create<platform::ScrollView>({0, 0, 320, 100});
    // Its offset of one full width would mean page 1 if the controller took it for the pager; the
    // last case left page 4 selected, and that must stay.
    other->setContentSize({640, 100});
    other->setContentOffset({320, 0});
    main()->scrollViewDidEndDecelerating(*other);
    EXPECT_EQ(currentTabs(), std::vector<int>{4});
}

TEST_F(MainViewControllerTest, TheSearchButtonPushesTheSearchScreen)
{
    launch();
    tap(kSearchButton[0], kSearchButton[1]);
    auto search = top<SearchViewController>();
    ASSERT_TRUE(search);
    EXPECT_EQ(search->nibName(), "SearchViewController");
    // The main screen stays below the pushed one.
    EXPECT_EQ(navigation().viewControllers().size(), 2u);
}

// A categories page as the categories issue will make it: made in code by
// its registered name, reporting taps through its "CellViewdelegate" outlet.
class FakeCategoriesPage : public platform::View {
public:
    // The base class connects its own outlets first. The added name lets the main screen hand
    // itself over as the delegate while it builds the page.
    void connectInterface(platform::InterfaceConnections& c) override
    {
        View::connectInterface(c);
        c.outlet("CellViewdelegate", CellViewdelegate);
    }
    // Held weakly, because the main screen keeps the page alive and a strong pointer back would
    // make a cycle.
    std::weak_ptr<MainCategoryCellViewDelegate> CellViewdelegate;
};

TEST_F(MainViewControllerTest, ARegisteredCategoriesPageIsMadeByNameAndOpensACategory)
{
    // Must come before launch, since the page is looked up by this name while the main screen is
    // built.
    platform::InterfaceClasses::add<FakeCategoriesPage>("MainCategoryView");
    launch();
    auto page = std::dynamic_pointer_cast<FakeCategoriesPage>(main()->page(1));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->frame(), Rect(320, 0, 320, 384));
    auto delegate = page->CellViewdelegate.lock();
    // Shows that the outlet was filled with the main screen itself, seen through its delegate
    // base.
    ASSERT_EQ(delegate.get(), static_cast<MainCategoryCellViewDelegate*>(main().get()));

    MainCategoryModel model;
    model.mcategoryid = 7;
    model.mname = "时尚";
    // Plays the part of a tapped category. The id and the name of the model must reach the pushed
    // screen as its category id and head title.
    delegate->changeViewController(model);
    advance(0.5);
    auto category = top<SubCategoryViewController>();
    ASSERT_TRUE(category);
    EXPECT_EQ(category->categoryId(), 7u);
    EXPECT_EQ(category->headTitle(), "时尚");
    EXPECT_EQ(category->nibName(), "SubCategoryViewController");
}

TEST_F(MainViewControllerTest, PagesFromInterfaceFilesAreLoadedWithTheScreenAsOwner)
{
    // The home page's file, and a damaged bookshelf file whose page stays plain.
    addInterfaceFile("MagazineSelectionView", R"({"objects": [{"class": "View", "frame": [0, 0, 10, 10],
        "subviews": [{"class": "Button", "frame": [20, 20, 100, 40], "tag": 4,
                      "actions": [{"target": "owner", "action": "doClicked"}]}]}]})");
    addInterfaceFile("MyBookShelfView", R"({"objects": [{"class": "NoSuchShelf", "frame": [0, 0, 10, 10]}]})");
    // Both interface files have to be in place by now, because launching loads the pages.
    launch();
    auto home = main()->page(2);
    ASSERT_TRUE(home);
    // The file gives its view a 10 by 10 frame; the main screen replaces it with the frame of page
    // 2.
    EXPECT_EQ(home->frame(), Rect(640, 0, 320, 384));
    ASSERT_EQ(home->subviews().size(), 1u);
    EXPECT_EQ(home->subviews().front()->tag(), 4);
    auto shelf = main()->page(3);
    ASSERT_TRUE(shelf);
    EXPECT_EQ(shelf->frame(), Rect(960, 0, 320, 420));
    EXPECT_TRUE(shelf->subviews().empty());
    // The file's action reaches its owner: a button tagged as the bookshelf's tab moves there.
    tap(20 + 50, 64 + 32 + 20 + 20);
    // The button's centre is at 70, 40 in the page, which begins 96 points down, so the tap went
    // to 70, 136. Its tag 4 means page 3, as with a tab.
    expectPage(3);
}

// --- The update offer ---------------------------------------------------------------

class UpdateOfferTest : public MainViewControllerTest {
protected:
    // Installs a handler that only records the link and returns true, so a confirmed offer can be
    // checked without leaving the app.
    void SetUp() override
    {
        MainViewControllerTest::SetUp();
        platform::UrlOpener::setHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // Links in the order they were opened. Comparing the whole list also shows that a link was not
    // opened twice.
    std::vector<std::string> opened;
};

constexpr const char* kUpdateLink = "http://127.0.0.1/pelorareader-2.2.ipa";

TEST_F(UpdateOfferTest, TheAlertOffersTheUpdateAndConfirmOpensTheLink)
{
    // The switch is set first, since the answer with the link arrives while the app launches.
    server_->switches().setUpdateUrl(kUpdateLink);
    launch();
    auto alerts = platform::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    auto& alert = *alerts.front();
    EXPECT_EQ(alert.title(), "版本更新");
    EXPECT_EQ(alert.message(), "体验新感觉，请下载新版本");
    ASSERT_EQ(alert.numberOfButtons(), 2);
    EXPECT_EQ(alert.cancelButtonIndex(), 0);
    EXPECT_EQ(alert.buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(alert.buttonTitleAtIndex(1), "确定");
    EXPECT_EQ(main()->updateUrl(), kUpdateLink);
    render();
    keepPng("update-offer");

    ASSERT_TRUE(input().tapAlertButton(1));
    advance(0.5);
    EXPECT_EQ(opened, std::vector<std::string>{kUpdateLink});
    EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
}

TEST_F(UpdateOfferTest, CancelOnlyClosesTheAlert)
{
    server_->switches().setUpdateUrl(kUpdateLink);
    launch();
    ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
    ASSERT_TRUE(input().tapAlertButton(0));
    advance(0.5);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
    // Cancelling also leaves the main screen on top.
    EXPECT_EQ(topViewController(), main());
}

TEST_F(UpdateOfferTest, NoLinkOrAFailedRecordShowsNothing)
{
    launch();
    EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
    EXPECT_FALSE(main()->updateUrl());

    // Covers the answers that carry no link: a success without one, and a failure with and without
    // an error code.
    main()->PeloraReaderProductUpdateConnectDidFinished("success", std::nullopt);
    main()->PeloraReaderProductUpdateConnectDidFailed(std::string("101"));
    main()->PeloraReaderProductUpdateConnectDidFailed(std::nullopt);
    EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
}

TEST_F(UpdateOfferTest, AServerErrorOnTheRecordIsSilent)
{
    server_->switches().setUpdateUrl(kUpdateLink);
    // The link is still switched on, but the failing record call keeps it from reaching the
    // screen, so neither an alert nor a kept link may appear.
    server_->switches().setServerError(true, "/record/access/iphone");
    launch();
    EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
    EXPECT_FALSE(main()->updateUrl());
}

TEST_F(UpdateOfferTest, OnlyAnAbsoluteWebLinkIsOffered)
{
    struct Case {
        const char* link;
        bool offered;
    };
    for (auto c : {Case{"http://example.com/app", true}, Case{"HTTPS://example.com/app", true},
             Case{"https://example.com", true}, Case{"itms-apps://itunes.apple.com/app/id1", false},
             Case{"javascript:alert(1)", false}, Case{"/relative/app.ipa", false}, Case{"http://", false},
             Case{"http:///path", false}, Case{"file:///etc/passwd", false}, Case{"http://a b/", false}, Case{"", false}})
        EXPECT_EQ(MainViewController::isOpenableUpdateLink(c.link), c.offered) << c.link;

    launch();
    // Sends a refused link through the delegate call as well, so the check is seen to apply to the
    // server's answer and not only in the helper.
    main()->PeloraReaderProductUpdateConnectDidFinished("success", std::string("javascript:alert(1)"));
    EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
    // Even a link that slipped into the kept one is not opened.
    main()->alertViewClickedButtonAtIndex(*platform::AlertView::withTitle("", "", {}, "x"), 1);
    EXPECT_TRUE(opened.empty());
}

TEST_F(UpdateOfferTest, TheAnswerOverAnotherScreenShowsOneAlertOnTop)
{
    launch();
    tap(kSearchButton[0], kSearchButton[1]);
    ASSERT_TRUE(top<SearchViewController>());
    // The record is answered again (a login in between resends it): one offer still.
    main()->PeloraReaderProductUpdateConnectDidFinished("success", std::string(kUpdateLink));
    main()->PeloraReaderProductUpdateConnectDidFinished("success", std::string(kUpdateLink));
    auto alerts = platform::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    // The alert hangs on the window as its last subview, which puts it in front of the search
    // screen rather than inside the main screen below.
    EXPECT_EQ(alerts.front()->window(), &window());
    EXPECT_EQ(window().subviews().back(), alerts.front());
    ASSERT_TRUE(input().tapAlertButton(1));
    advance(0.5);
    // One entry, although the link was answered twice.
    EXPECT_EQ(opened, std::vector<std::string>{kUpdateLink});
    EXPECT_TRUE(top<SearchViewController>());
}

}  // namespace
