/*
 * Checks the page that lists main categories two to a table row, first with models handed to it
 * directly and then with the categories a test server answers. The first test drives a page of its
 * own through getMainCategorySuccessed and reads back its rows and cells. The other two launch the
 * app, reach the page through the main screen, and follow taps to the screen they push. The
 * server's request log is shared between steps, so it tells whether a category request was made
 * and whether one was repeated.
 */
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/SyntheticInput.h"
#include "storefront/MainCategoryCell.h"
#include "storefront/MainCategoryView.h"
#include "storefront/MainViewController.h"
#include "storefront/SubCategoryViewController.h"
#include "tests/storefront/CategoryTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using namespace categorytest;

namespace {

// Builds models whose ids and names come from their index, so a tile bound to another model shows
// at once: index 3 gives id 103, "分类3" and "Category 3".
std::vector<std::shared_ptr<MainCategoryModel>> categories(int count)
{
    std::vector<std::shared_ptr<MainCategoryModel>> list;
    for (int i = 0; i < count; ++i) {
        auto model = std::make_shared<MainCategoryModel>();
        model->mcategoryid = static_cast<uint32_t>(100 + i);
        model->mname = "分类" + std::to_string(i);
        model->ename = "Category " + std::to_string(i);
        list.push_back(model);
    }
    return list;
}

// Lays the table out before asking for the cell. The result is null when the row has no cell or
// the cell is of another class.
std::shared_ptr<MainCategoryCell> cellOfRow(MainCategoryView& page, int row)
{
    page.layoutIfNeeded();
    return std::dynamic_pointer_cast<MainCategoryCell>(page.cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
}

class MainCategoryViewTest : public CategoryTest {};

TEST_F(MainCategoryViewTest, TwoCategoriesToARowTheLastHalfHiddenWhenThereIsNone)
{
    launch();
    struct Case {
        int categories;
        int rows;
        bool lastRowHasSecond;
    };
    // At 105 points a row, the three rows of the largest case take 315 of the 384 points, so every
    // row checked lies inside the page.
    auto page = View::create<MainCategoryView>({0, 0, 320, 384});
    // The row count is half the categories rounded up: 5 give 3 rows and 2 give 1. The cases run
    // on one page, so each answer must also replace the rows of the case before it.
    for (const auto& c : {Case{0, 0, false}, Case{1, 1, false}, Case{2, 1, true}, Case{5, 3, false}}) {
        SCOPED_TRACE(testing::Message() << c.categories << " categories");
        auto models = categories(c.categories);
        page->getMainCategorySuccessed(models);
        ASSERT_EQ(page->numberOfRowsInSection(0), c.rows);
        EXPECT_EQ(MainCategoryView::numberOfRows(static_cast<size_t>(c.categories)), c.rows);
        for (int row = 0; row < c.rows; ++row) {
            auto cell = cellOfRow(*page, row);
            ASSERT_TRUE(cell);
            EXPECT_EQ(page->rectForRowAtIndexPath(IndexPath::forRow(row, 0)).height(), 105);
            const auto& first = models[static_cast<size_t>(2 * row)];
            EXPECT_EQ(cell->model1(), first);
            EXPECT_FALSE(cell->view1->isHidden());
            EXPECT_EQ(cell->view1->tag(), static_cast<int>(first->mcategoryid));
            EXPECT_EQ(cell->mNameNum1->text(), *first->mname);
            EXPECT_EQ(cell->eNameNum1->text(), *first->ename);
            // A row before the last one is full, and the last is full only for an even count. With
            // 5 models, rows 0 and 1 have a second tile, while row 2 holds model 4 alone.
            bool second = row < c.rows - 1 || c.lastRowHasSecond;
            EXPECT_EQ(cell->view2->isHidden(), !second);
            if (second) {
                const auto& other = models[static_cast<size_t>(2 * row + 1)];
                EXPECT_EQ(cell->model2(), other);
                EXPECT_EQ(cell->view2->tag(), static_cast<int>(other->mcategoryid));
                EXPECT_EQ(cell->mNameNum2->text(), *other->mname);
                EXPECT_EQ(cell->eNameNum2->text(), *other->ename);
            } else {
                EXPECT_FALSE(cell->model2());
            }
        }
    }
    // The page has its paper behind the rows and no lines between them.
    EXPECT_EQ(page->separatorStyle(), TableView::SeparatorStyle::None);
    EXPECT_FALSE(page->backgroundView());
}

TEST_F(MainCategoryViewTest, TheCataloguesCategoriesOpenTheirScreenWhenTapped)
{
    launch();
    ASSERT_TRUE(showCategories());
    auto page = categoriesPage();
    ASSERT_EQ(page->arrayTotal().size(), 6u);
    // Taken once the page is filled, so the comparison at the end counts only requests made by the
    // later taps.
    size_t asked = server_->log().count(kMainCategories);
    EXPECT_EQ(page->numberOfRowsInSection(0), 3);
    // Row 1 holds the list entries 2 and 3, the third and fourth categories, which is why its
    // second tile must open id 4.
    auto row = cellOfRow(*page, 1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->mNameNum1->text(), "科技");
    EXPECT_EQ(row->eNameNum1->text(), "Technology");
    EXPECT_EQ(row->mNameNum2->text(), "生活");
    render();
    keepPng("categories");

    // The second tile of the second row.
    tapAt(*row->view2, {74, 48});
    auto screen = top<SubCategoryViewController>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->categoryId(), 4u);
    EXPECT_EQ(screen->headTitle(), "生活");
    advance(0.5);
    auto* barTitle = views::withText(*navigation().navigationBar(), "生活");
    ASSERT_TRUE(barTitle);
    EXPECT_TRUE(views::isVisible(*barTitle));
    popToMain();

    // The first tile of the first row; the categories are not asked for again.
    tapAt(*cellOfRow(*page, 0)->view1, {74, 48});
    screen = top<SubCategoryViewController>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->categoryId(), 1u);
    EXPECT_EQ(screen->headTitle(), "时尚");
    settle();
    EXPECT_EQ(server_->log().count(kMainCategories), asked);
}

TEST_F(MainCategoryViewTest, AFailedCallLeavesThePageEmptyAndQuiet)
{
    // Switched on before launch, so even the first request for the categories fails.
    server_->switches().setServerError(true, kMainCategories);
    launch();
    tap(40, 79);
    // Without a request seen by the server, an empty page would prove nothing about the failed
    // call.
    ASSERT_TRUE(waitFor([&] { return server_->log().count(kMainCategories) > 0; }));
    settle();
    auto page = categoriesPage();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->arrayTotal().empty());
    EXPECT_EQ(page->numberOfRowsInSection(0), 0);
    // A tap on the empty page opens nothing.
    tap(160, 200);
    EXPECT_EQ(navigation().viewControllers().size(), 1u);
    render();
    keepPng("categories-failed");
}

}  // namespace
