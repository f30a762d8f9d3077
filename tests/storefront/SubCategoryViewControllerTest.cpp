/*
 * Drives the category screen as a user would: two pages side by side, the recommendations and the
 * titles, with a tab strip that scrolls along with them. The fixture's helpers read screen_, so a
 * test has to launch the app and set it before calling them. Gestures go in as window points,
 * advance lets the movement run out, and expectPage then compares both offsets and the current tab
 * in one go. Further cases cover the rounding of offsets, two screen heights, the screens opened
 * from either page, the end of the screen and a broken titles file.
 */
#include "platform/core/Settings.h"
#include "platform/media/RemoteImageView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SyntheticInput.h"
#include "platform/ui/TableView.h"
#include "storefront/MagazineDetailListViewController.h"
#include "storefront/MagezineDetailViewController.h"
#include "storefront/MainViewController.h"
#include "storefront/SubCategoryListCell.h"
#include "storefront/SubCategoryListView.h"
#include "storefront/SubCategoryView.h"
#include "storefront/SubCategoryViewController.h"
#include "tests/storefront/CategoryTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;
using namespace categorytest;

namespace {

// Window points: the strip lies under the status bar and the bar.
constexpr double kStripY = 64 + 15;
// Where the other tab shows: at the right while the first page is current, at the left on the second.
constexpr double kRightTabX = 280;
constexpr double kLeftTabX = 40;
// Comes to 296: past 64 points of bars and 32 of strip, then 200 points down into the pages.
constexpr double kPagesY = 64 + 32 + 200;

// A view still on its placeholder gives false, so a caller waiting on this does not go on with a
// picture that has not come. Null gives false too, since dynamic_cast passes null through.
bool showsLoadedPicture(const View* view)
{
    auto* image = dynamic_cast<const RemoteImageView*>(view);
    return image && image->image() && image->image() != image->placeholderImage() && !image->isLoading();
}

class SubCategoryViewControllerTest : public CategoryTest {
protected:
    // The helpers below dereference this unchecked. It also keeps the screen alive, so a test of
    // its end must reset it first.
    std::shared_ptr<SubCategoryViewController> screen_;
    ScrollView& pages() const { return *screen_->DetailScrollView(); }
    ScrollView& strip() const { return *screen_->topScrollView(); }

    // Which tab shows as current: black title and a shown mark; the other grey and unmarked.
    int currentTab() const
    {
        // Stays -1 if no tab is black, and -2 is returned if a tab or mark is missing. Neither is
        // a page number, so expectPage fails on both.
        int current = -1;
        for (int f = 0; f < 2; ++f) {
            // Tabs carry tags 1 and 2 and their marks 3 and 4, so f = 1 pairs tab 2 with mark 4.
            auto* tab = dynamic_cast<Button*>(strip().viewWithTag(1 + f));
            auto* mark = strip().viewWithTag(3 + f);
            EXPECT_TRUE(tab && mark);
            if (!tab || !mark)
                return -2;
            auto colour = tab->titleColorForState(ControlStateNormal);
            bool black = colour == Color::blackColor();
            EXPECT_TRUE(black || colour == Color::grayColor()) << "tab " << f;
            EXPECT_EQ(black, !mark->isHidden()) << "tab " << f;
            if (black) {
                EXPECT_EQ(current, -1) << "two current tabs";
                current = f;
            }
        }
        return current;
    }
    void expectPage(int page)
    {
        // The comparison is exact and assumes a screen 320 points wide: page 1 means 320 for the
        // pages and 128 for the strip. Any animation must have ended before this is called.
        EXPECT_EQ(pages().contentOffset(), (Point{320.0 * page, 0})) << "page " << page;
        EXPECT_EQ(strip().contentOffset(), (Point{128.0 * page, 0})) << "page " << page;
        EXPECT_EQ(currentTab(), page);
    }
};

TEST(SubCategoryViewControllerGeometryTest, PageAtRestFromOffset)
{
    // The last two rows lie beyond the ends: -40 is held to page 0, and 700 / 320, nearer to 2, is
    // held to page 1.
    struct Case {
        double offset, step;
        int page;
    };
    // The pages a width apart, the strip two fifths of it; half-way counts as the later page.
    for (auto c : std::vector<Case>{{0, 320, 0}, {159.9, 320, 0}, {160, 320, 1}, {320, 320, 1}, {0, 128, 0},
             {63.9, 128, 0}, {64, 128, 1}, {128, 128, 1}, {-40, 320, 0}, {700, 320, 1}})
        EXPECT_EQ(SubCategoryViewController::pageAt(c.offset, c.step), c.page) << c.offset << " / " << c.step;
    // One step wider than the screen, 320 + 128, so the strip's furthest offset is exactly its
    // place for the second tab.
    EXPECT_EQ(SubCategoryViewController::stripContentWidth(320), 448);
    EXPECT_EQ(SubCategoryViewController::stripStep(320), 128);
}

struct ScreenCase {
    const char* screen;
    // What the bars and the strip leave of the screen: 480 - 64 - 32 = 384 and 568 - 64 - 32 =
    // 472.
    double pageHeight;
};

// GoogleTest finds this by argument lookup and prints the screen's name in its messages instead of
// the raw bytes of the struct.
void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.screen; }

class SubCategoryScreenSizeTest : public SubCategoryViewControllerTest, public testing::WithParamInterface<ScreenCase> {};

TEST_P(SubCategoryScreenSizeTest, OpensOnTheRecommendationsWithTheTitlesBesideThem)
{
    // Set before launch() so that the app comes up with this screen size.
    Settings::shared().set("screen", GetParam().screen);
    launch();
    screen_ = openCategory(1, "时尚");
    ASSERT_TRUE(screen_);
    EXPECT_FALSE(screen_->viewLoadError());
    EXPECT_EQ(pages().tag(), SubCategoryViewController::PagerTag);
    EXPECT_EQ(strip().tag(), SubCategoryViewController::StripTag);
    EXPECT_EQ(pages().contentSize(), (Size{640, 0}));
    EXPECT_EQ(strip().contentSize(), (Size{448, 0}));
    // The screen implements several delegate interfaces, whose subobjects can have different
    // addresses, so it is cast to the one in question before the pointers are compared.
    EXPECT_EQ(pages().delegate().get(), static_cast<ScrollViewDelegate*>(screen_.get()));
    EXPECT_EQ(strip().delegate().get(), static_cast<ScrollViewDelegate*>(screen_.get()));
    expectPage(0);

    const double h = GetParam().pageHeight;
    const auto& recommends = screen_->subCategoryView();
    const auto& titles = screen_->subCategoryListView();
    EXPECT_EQ(recommends->superview(), &pages());
    EXPECT_EQ(titles->superview(), &pages());
    EXPECT_EQ(recommends->frame(), Rect(0, 0, 320, h));
    EXPECT_EQ(titles->frame(), Rect(320, 0, 320, h));
    EXPECT_EQ(recommends->categoryID(), 1u);
    EXPECT_EQ(titles->categoryID(), 1u);
    EXPECT_EQ(recommends->delegate().get(), static_cast<SubCategoryViewDelegate*>(screen_.get()));
    EXPECT_EQ(titles->listDelegate().get(), static_cast<SubCategoryListViewDelegate*>(screen_.get()));
    EXPECT_EQ(titles->arrayTotal().size(), 3u);
    // The middle entry, index 1, is the slide on show. The wait keeps placeholders out of the
    // picture saved below.
    ASSERT_TRUE(waitFor([&] {
        return showsLoadedPicture(recommends->lunboScrollView()->curViews()[1].get())
            && showsLoadedPicture(recommends->imageViewDown().get());
    }));
    render();
    keepPng(std::string("category-recommends-") + GetParam().screen);

    tap(kRightTabX, kStripY);
    expectPage(1);
    // Laid out first so that the table has its visible cells before the wait looks through them.
    titles->myTable()->layoutIfNeeded();
    ASSERT_TRUE(waitFor([&] {
        for (const auto& cell : titles->myTable()->visibleCells())
            if (auto* row = dynamic_cast<SubCategoryListCell*>(cell.get()); !row || !showsLoadedPicture(row->logo().get()))
                return false;
        return true;
    }));
    render();
    keepPng(std::string("category-titles-") + GetParam().screen);
}

INSTANTIATE_TEST_SUITE_P(Screens, SubCategoryScreenSizeTest,
    testing::Values(ScreenCase{"320x480", 384}, ScreenCase{"320x568", 472}),
    [](const testing::TestParamInfo<ScreenCase>& info) { return std::string("screen") + info.param.screen; });

TEST_F(SubCategoryViewControllerTest, TappedTabsMoveThePagesAndTheStrip)
{
    launch();
    screen_ = openCategory(2, "财经");
    ASSERT_TRUE(screen_);
    // On a 320-point screen tab 2 moves the pages to 320 and the strip to 128.
    tap(kRightTabX, kStripY);
    expectPage(1);
    tap(kLeftTabX, kStripY);
    expectPage(0);
    // The current tab again changes nothing.
    tap(160, kStripY);
    expectPage(0);
    // Tag 2 is the second tab. Its handler is called directly here, without a touch, and has to
    // end in the same place as a tap.
    auto* second = dynamic_cast<Button*>(strip().viewWithTag(2));
    ASSERT_TRUE(second);
    screen_->doClicked(*second);
    advance(0.5);
    expectPage(1);
}

TEST_F(SubCategoryViewControllerTest, DraggedPagesMoveTheStripAndADraggedStripMovesThePages)
{
    launch();
    screen_ = openCategory(2, "财经");
    ASSERT_TRUE(screen_);
    // A flick to the titles and back.
    input().drag({260, kPagesY}, {60, kPagesY}, 0.2);
    advance(2);
    EXPECT_FALSE(pages().isDecelerating());
    expectPage(1);
    input().drag({60, kPagesY}, {260, kPagesY}, 0.2);
    advance(2);
    expectPage(0);

    // A slow drag let go at rest, exactly on the next page, still moves the strip.
    double x = 300;
    // The finger moves 10 points at a time until the pages have gone a full width. The limit of
    // -100 ends the loop after 40 moves if the pages do not follow, and the assertion after it
    // then stops the test.
    input().down(1, {x, kPagesY});
    while (pages().contentOffset().x < 320 && x > -100) {
        input().wait(0.02);
        x -= 10;
        input().move(1, {x, kPagesY});
    }
    ASSERT_EQ(pages().contentOffset().x, 320);
    // Resting before the lift leaves the drag no speed. No deceleration follows, so the strip has
    // to be moved on the end of the drag alone.
    input().wait(0.3);
    input().up(1, {x, kPagesY});
    EXPECT_FALSE(pages().isDecelerating());
    advance(2);
    expectPage(1);

    // The strip dragged back to its start takes the pages with it; held and
    // let go short of half a step it settles back on its tab.
    input().drag({100, kStripY}, {260, kStripY}, 0.3);
    advance(2);
    expectPage(0);
    // The finger goes from 200 to 150, and 50 points is less than the 64 that make half a step.
    input().down(2, {200, kStripY});
    for (double at = 190; at >= 150; at -= 10) {
        input().wait(0.05);
        input().move(2, {at, kStripY});
    }
    input().wait(0.3);
    input().up(2, {150, kStripY});
    // Above 0 shows that the strip really moved; below 64 it still belongs to the first tab, as
    // pageAt(63.9, 128) is 0 and pageAt(64, 128) is 1.
    EXPECT_GT(strip().contentOffset().x, 0);
    EXPECT_LT(strip().contentOffset().x, 64);
    advance(2);
    expectPage(0);
    // This drag covers 150 points, well over half a step, so it ends on the second tab.
    input().drag({250, kStripY}, {100, kStripY}, 0.3);
    advance(2);
    expectPage(1);
}

TEST_F(SubCategoryViewControllerTest, ATitleOpensItsIssuesAndAFeaturedMagazineItsDetail)
{
    launch();
    screen_ = openCategory(1, "时尚");
    ASSERT_TRUE(screen_);
    tap(kRightTabX, kStripY);
    // The second title.
    const auto& list = screen_->subCategoryListView();
    // Rows are 63 points high, so 63 + 30 lands inside the second one.
    tapAt(*list, {160, 63 + 30});
    auto issues = top<MagazineDetailListViewController>();
    ASSERT_TRUE(issues);
    EXPECT_EQ(issues->nibName(), "MagazineDetailListViewController");
    EXPECT_EQ(issues->magId(), 102u);
    EXPECT_EQ(issues->headTitle(), "型格周刊");
    navigation().popViewControllerAnimated(false);
    advance(0.5);
    // The same screen must be back on top, or the taps below would go to another one.
    ASSERT_EQ(top<SubCategoryViewController>(), screen_);

    // The pages still stand on the titles after the return, so the recommendations have to be
    // brought back before one of them can be tapped.
    tap(kLeftTabX, kStripY);
    auto* featured = views::withText(*screen_->subCategoryView()->middleView1(), "型格周刊");
    ASSERT_TRUE(featured);
    tapView(*featured);
    auto detail = top<MagezineDetailViewController>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->nibName(), "MagezineDetailViewController");
    // The same name as in the list above, but a featured block opens an issue by its id, 1024,
    // where the title's row passed on the title's id, 102.
    EXPECT_EQ(detail->magId(), 1024u);
}

TEST_F(SubCategoryViewControllerTest, TheRecommendationsStopTurningWhenTheScreenGoes)
{
    launch();
    screen_ = openCategory(1, "时尚");
    ASSERT_TRUE(screen_);
    // Held weakly so that the test does not itself keep the page alive. The carousel is held
    // strongly, so it can still be examined once its page has gone.
    std::weak_ptr<SubCategoryView> page = screen_->subCategoryView();
    auto carousel = page.lock()->lunboScrollView();
    advance(SubCategoryView::kAutoAdvancePeriod + 0.5);
    EXPECT_EQ(carousel->currentPage(), 1);

    std::weak_ptr<SubCategoryViewController> gone = screen_;
    // The test's own reference has to go before the pop, or the screen could not expire.
    screen_.reset();
    popToMain();
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(page.expired());
    EXPECT_FALSE(carousel->datasource());
    EXPECT_FALSE(carousel->delegate());
    Point rest = carousel->scrollView()->contentOffset();
    // A timer that outlived the page would have moved the carousel three times by now.
    advance(3 * SubCategoryView::kAutoAdvancePeriod);
    EXPECT_EQ(carousel->scrollView()->contentOffset(), rest);
    EXPECT_EQ(carousel->currentPage(), 1);
}

TEST_F(SubCategoryViewControllerTest, ADamagedTitlesFileLeavesTheRecommendationsWorking)
{
    // The replaced file names a class that cannot be created, so loading the list fails while the
    // screen itself still opens.
    addInterfaceFile("SubCategoryListView", R"({"objects": [{"class": "NoSuchList", "frame": [0, 0, 10, 10]}]})");
    launch();
    MainCategoryModel model;
    model.mcategoryid = 1;
    model.mname = "时尚";
    mainScreen()->changeViewController(model);
    advance(0.5);
    screen_ = top<SubCategoryViewController>();
    ASSERT_TRUE(screen_);
    EXPECT_FALSE(screen_->subCategoryListView());
    const auto& recommends = screen_->subCategoryView();
    ASSERT_TRUE(recommends);
    EXPECT_EQ(recommends->superview(), &pages());
    // The carousel is made when the reply comes, so its presence shows that the recommendations
    // were still asked for and shown.
    EXPECT_TRUE(waitFor([&] { return recommends->lunboScrollView() != nullptr; }));
    // The titles' tab still moves to its empty page.
    tap(kRightTabX, kStripY);
    expectPage(1);
}

}  // namespace
