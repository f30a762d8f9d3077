// Discover: a cover opens its issue's detail, whose introduction folds and
// whose other issues open; the ranking, the new issues and the apps open
// from the home page; a category opens its screen, its titles page on to
// the end, and a title opens its issue list.
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "storefront/ApplicationView.h"
#include "storefront/IntroductionFold.h"
#include "storefront/MagazineCoverView.h"
#include "storefront/MagazineDetailListViewController.h"
#include "storefront/MagazinePopularCell.h"
#include "storefront/MagazinePopularView.h"
#include "storefront/MagazinePopularViewController.h"
#include "storefront/MagazineSelectionView.h"
#include "storefront/MagezineDetailViewController.h"
#include "storefront/MainCategoryView.h"
#include "storefront/MainViewController.h"
#include "storefront/NewPubsHeadView.h"
#include "storefront/NewPubsViewCell.h"
#include "storefront/NewPubsViewController.h"
#include "storefront/SubCategoryListView.h"
#include "storefront/SubCategoryViewController.h"
#include "tests/journeys/JourneyTest.h"

#include <gtest/gtest.h>

namespace journey {
namespace {

using platform::View;

// The lifestyle category: six titles, two pages of five.
constexpr const char* kCategory = "生活";
constexpr size_t kCategoryTitles = 6;
constexpr const char* kTitle = "栖居";
constexpr const char* kTitlePages = "/pelorareader/magazine2/sub_category/4/";

class DiscoverJourney : public JourneyTest {
protected:
    std::shared_ptr<MagezineDetailViewController> openedDetail()
    {
        auto detail = top<MagezineDetailViewController>();
        EXPECT_TRUE(detail);
        if (detail) {
            EXPECT_TRUE(waitFor([&] { return detail->magezineDeatilModel() != nullptr; }));
        }
        return detail;
    }
    // Drags the page up until `view` can be touched.
    void scrollToSee(const View& view, const View& page)
    {
        for (int i = 0; i < 6 && !touchable(view); ++i) {
            platform::Point middle = platform::SyntheticInput::centreOf(page);
            input().drag({middle.x, middle.y + 80}, {middle.x, middle.y - 40}, 0.3, 6);
            advance(1.0);
        }
    }
};

TEST_F(DiscoverJourney, Discover)
{
    startAndWait();
    ASSERT_TRUE(waitFor([&] { return !home()->arrayRecommender().empty(); }));

    // A cover opens its issue's detail.
    const uint32_t sid = home()->arrayRecommender().front()->sid;
    auto detail = openCoverDetail();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->magId(), sid);
    EXPECT_EQ(detail->titleLabel()->text(), "霓裳志");
    shot("issue-detail");

    // The introduction unfolds under a tap in its band, and folds again.
    const auto& intro = *detail->magezineIntro();
    EXPECT_EQ(intro.frame().height(), IntroductionFold::kFoldedHeight);
    platform::Point band = detail->view()->convertPointToView({160, 250}, nullptr);
    touch(band);
    EXPECT_GT(intro.frame().height(), IntroductionFold::kFoldedHeight);
    shot("introduction-unfolded");
    touch(band);
    EXPECT_EQ(intro.frame().height(), IntroductionFold::kFoldedHeight);

    // The title's other issues unfold; one of them opens its own detail.
    const auto& mark = *detail->seriesExpensiveBtn();
    scrollToSee(mark, *detail->myScrollView());
    touch(mark);
    shot("other-issues");
    touchText("2013年第3期");
    auto other = openedDetail();
    ASSERT_TRUE(other);
    EXPECT_EQ(other->magId(), 1003u);
    EXPECT_EQ(other->dateLabel()->text(), "2013年第3期");
    shot("other-issue-detail");
    back();
    back();
    ASSERT_EQ(navigation().viewControllers().size(), 1u);

    // The ranking, from the home page's first button: a row opens its issue.
    touchText("杂志排行");
    auto ranking = top<MagazinePopularViewController>();
    ASSERT_TRUE(ranking);
    auto& ranked = *ranking->popularView();
    ASSERT_TRUE(waitFor([&] { return !ranked.myArray().empty(); }));
    shot("ranking");
    window().layoutTree();
    auto* second = dynamic_cast<MagazinePopularCell*>(ranked.cellForRowAtIndexPath(platform::IndexPath::forRow(1, 0)).get());
    ASSERT_TRUE(second && second->model());
    touch(*second->nameLable);
    auto ranked2 = openedDetail();
    ASSERT_TRUE(ranked2);
    EXPECT_EQ(ranked2->magId(), second->model()->sid);
    back();
    back();

    // The new issues, from the second: dated bars that fold, over covers that open their issue.
    touchText("最新上架");
    auto newIssues = top<NewPubsViewController>();
    ASSERT_TRUE(newIssues);
    ASSERT_TRUE(waitFor([&] { return !newIssues->arrayTotal().empty(); }));
    shot("new-issues");
    auto& table = *newIssues->myTable();
    const int firstRows = table.numberOfRowsInSection(0);
    ASSERT_GT(firstRows, 0);
    ASSERT_FALSE(newIssues->headViewArray().empty());
    touch(*newIssues->headViewArray().front()->titleButton());
    EXPECT_EQ(table.numberOfRowsInSection(0), 0);
    touch(*newIssues->headViewArray().front()->titleButton());
    EXPECT_EQ(table.numberOfRowsInSection(0), firstRows);
    window().layoutTree();
    auto* row = dynamic_cast<NewPubsViewCell*>(table.cellForRowAtIndexPath(platform::IndexPath::forRow(0, 0)).get());
    ASSERT_TRUE(row && row->nm1());
    touch(*row->bookView1);
    auto fresh = openedDetail();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->magId(), row->nm1()->sid);
    back();
    back();
    ASSERT_EQ(navigation().viewControllers().size(), 1u);

    // The apps, the first page: a page of them, and the next at the end of the list.
    goToPage(0);
    auto apps = std::dynamic_pointer_cast<ApplicationView>(mainScreen()->page(0));
    ASSERT_TRUE(apps);
    ASSERT_TRUE(waitFor([&] { return !apps->myArray().empty(); }));
    EXPECT_EQ(apps->myArray().size(), ApplicationView::PageSize);
    shot("apps");
    EXPECT_TRUE(scrollUntil(*apps->myTable(), [&] { return apps->myArray().size() > ApplicationView::PageSize; }));

    // A category opens its screen, with its recommendations first.
    goToPage(1);
    auto categories = std::dynamic_pointer_cast<MainCategoryView>(mainScreen()->page(1));
    ASSERT_TRUE(categories);
    ASSERT_TRUE(waitFor([&] { return !categories->arrayTotal().empty(); }));
    touchText(kCategory);
    auto category = top<SubCategoryViewController>();
    ASSERT_TRUE(category);
    EXPECT_EQ(category->headTitle(), kCategory);
    const auto& titles = category->subCategoryListView();
    ASSERT_TRUE(waitFor([&] { return titles && !titles->isLoading() && !titles->arrayTotal().empty(); }));
    shot("category");

    // Its titles, by the strip's second tab, page on to the last one.
    auto* titlesTab = category->topScrollView()->viewWithTag(2);
    ASSERT_TRUE(titlesTab);
    touch(*titlesTab);
    EXPECT_EQ(category->DetailScrollView()->contentOffset().x, 320);
    EXPECT_TRUE(scrollUntil(*titles->myTable(), [&] { return titles->arrayTotal().size() == kCategoryTitles; }));
    // At the end, dragging on asks for nothing past the last page.
    const auto& list = *titles->myTable();
    scrollUntil(list, [] { return false; }, 2);
    EXPECT_EQ(titles->arrayTotal().size(), kCategoryTitles);
    EXPECT_EQ(server_->log().count(std::string(kTitlePages) + "2"), 1u);
    EXPECT_EQ(server_->log().count(std::string(kTitlePages) + "3"), 0u);
    shot("category-titles-to-the-end");

    // A title opens its issue list.
    scrollUntil(*titles->myTable(), [&] { return visibleText(kTitle) != nullptr; }, 3);
    touchText(kTitle);
    auto issues = top<MagazineDetailListViewController>();
    ASSERT_TRUE(issues);
    EXPECT_EQ(issues->headTitle(), kTitle);
    ASSERT_TRUE(waitFor([&] { return issues->magazineDetailModel() != nullptr; }));
    shot("title-issues");
}

}  // namespace
}  // namespace journey
