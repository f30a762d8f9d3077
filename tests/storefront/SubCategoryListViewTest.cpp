#include "platform/media/RemoteImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SyntheticInput.h"
#include "platform/ui/TableView.h"
#include "storefront/MainViewController.h"
#include "storefront/SubCategoryListCell.h"
#include "storefront/SubCategoryListView.h"
#include "tests/storefront/CategoryTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;
using namespace categorytest;

namespace {

// Five titles a page; the lifestyle category has six.
constexpr uint32_t kLifestyle = 4;
constexpr uint32_t kFashion = 1;
// A list this high shows two and a bit rows of a page of five.
constexpr double kShortList = 150;

std::string pagePath(uint32_t category, uint32_t page)
{
    return std::string(kTitlePages) + std::to_string(category) + "/" + std::to_string(page);
}

class SubCategoryListViewTest : public CategoryTest {
protected:
    // A title list loaded as the category screen loads it, laid over the
    // main screen's view at its top, `height` points high.
    std::shared_ptr<SubCategoryListView> mountList(double height)
    {
        auto main = mainScreen();
        auto loaded = InterfaceFile::load(SubCategoryListView::InterfaceName, main.get());
        EXPECT_TRUE(loaded) << loaded.error();
        auto list = loaded.first<SubCategoryListView>();
        if (!list)
            return nullptr;
        list->setFrame({0, 0, 320, height});
        main->view()->addSubview(list);
        return list;
    }
    std::shared_ptr<SubCategoryListView> loadedList(uint32_t category, double height)
    {
        auto list = mountList(height);
        if (!list)
            return nullptr;
        list->setCategoryID(category);
        return waitUntilAnswered(*list) ? list : nullptr;
    }
    bool waitUntilAnswered(const SubCategoryListView& list)
    {
        return waitFor([&] { return !list.isLoading(); });
    }
    size_t asked(uint32_t category, uint32_t page) { return server_->log().count(pagePath(category, page)); }
    // Waits for the page under way; then the lifestyle's second page has been
    // asked for `times` times and the list holds `titles` titles.
    void expectAnswered(const SubCategoryListView& list, size_t times, size_t titles)
    {
        ASSERT_TRUE(waitUntilAnswered(list));
        EXPECT_EQ(asked(kLifestyle, 2), times);
        EXPECT_EQ(list.arrayTotal().size(), titles);
    }

    // A flick up that carries the table to its bottom.
    void flickToBottom(const SubCategoryListView& list)
    {
        Point from = inWindow(list, {160, list.bounds().height() - 10});
        input().drag(from, {from.x, from.y - 120}, 0.1, 5);
        advance(3);
    }
    // A finger that moves the table `by` points and rests before it lifts.
    void dragAndHold(const SubCategoryListView& list, double by)
    {
        Point at = inWindow(list, {160, list.bounds().height() - 10});
        input().down(7, at);
        double start = list.myTable()->contentOffset().y;
        double y = at.y;
        while (list.myTable()->contentOffset().y < start + by && y > at.y - 400) {
            input().wait(0.02);
            y -= 1;
            input().move(7, {at.x, y});
        }
        input().wait(0.3);
        input().up(7, {at.x, y});
    }
};

TEST_F(SubCategoryListViewTest, ShowsAPageOfTitlesAndAsksNothingShortOfTheBottom)
{
    launch();
    auto list = loadedList(kLifestyle, kShortList);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->arrayTotal().size(), 5u);
    EXPECT_EQ(list->totalNumber(), 6u);
    EXPECT_EQ(list->pageNumber(), 2u);
    EXPECT_EQ(asked(kLifestyle, 1), 1u);
    const auto& table = list->myTable();
    EXPECT_EQ(table->separatorStyle(), TableView::SeparatorStyle::None);
    EXPECT_FALSE(table->backgroundView());
    EXPECT_EQ(table->contentSize().height, 5 * 63);

    // The rows show each title's name, date and logo.
    table->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<SubCategoryListCell>(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->labelTitle()->text(), *list->arrayTotal()[0]->sname);
    EXPECT_EQ(cell->labelDate()->text(), *list->arrayTotal()[0]->lastUpdate);
    EXPECT_EQ(cell->logo()->imageURL(), *list->arrayTotal()[0]->logoUrl);
    EXPECT_EQ(cell->selectionStyle(), TableViewCell::SelectionStyle::None);

    // Dragged, and flicked, short of the bottom.
    dragAndHold(*list, 40);
    advance(2);
    EXPECT_LT(table->contentOffset().y + kShortList, table->contentSize().height);
    input().drag(inWindow(*list, {160, 120}), inWindow(*list, {160, 100}), 0.1, 5);
    advance(3);
    EXPECT_LT(table->contentOffset().y + kShortList, table->contentSize().height);
    settle();
    EXPECT_EQ(asked(kLifestyle, 2), 0u);
    EXPECT_FALSE(list->isLoading());
}

TEST_F(SubCategoryListViewTest, AtTheBottomTheNextPageComesUntilAllTitlesAreHeld)
{
    launch();
    auto list = loadedList(kLifestyle, kShortList);
    ASSERT_TRUE(list);
    flickToBottom(*list);
    ASSERT_NO_FATAL_FAILURE(expectAnswered(*list, 1, 6));
    EXPECT_EQ(list->pageNumber(), 3u);
    EXPECT_EQ(list->myTable()->numberOfRowsInSection(0), 6);
    EXPECT_EQ(*list->arrayTotal()[5]->sname, "霓裳志");  // kept in page order

    // Everything is held: the bottom asks nothing more.
    flickToBottom(*list);
    settle();
    EXPECT_EQ(list->myTable()->contentOffset().y + kShortList, list->myTable()->contentSize().height);
    EXPECT_EQ(asked(kLifestyle, 3), 0u);
    EXPECT_EQ(asked(kLifestyle, 2), 1u);
}

TEST_F(SubCategoryListViewTest, ADragLetGoAtTheBottomWithoutDeceleratingAsksToo)
{
    launch();
    auto list = loadedList(kLifestyle, kShortList);
    ASSERT_TRUE(list);
    // Without a bounce the table rests where the finger leaves it: exactly at the bottom.
    const auto& table = list->myTable();
    table->setBounces(false);
    double bottom = table->contentSize().height - kShortList;
    dragAndHold(*list, bottom);
    EXPECT_EQ(table->contentOffset().y, bottom);
    EXPECT_FALSE(table->isDecelerating());
    EXPECT_TRUE(list->isLoading());
    ASSERT_NO_FATAL_FAILURE(expectAnswered(*list, 1, 6));
}

TEST_F(SubCategoryListViewTest, OnePageIsAskedForAtATime)
{
    server_->switches().setDelay(1.0, pagePath(kLifestyle, 2));
    launch();
    auto list = loadedList(kLifestyle, kShortList);
    ASSERT_TRUE(list);
    flickToBottom(*list);
    flickToBottom(*list);
    flickToBottom(*list);
    EXPECT_TRUE(list->isLoading());
    ASSERT_NO_FATAL_FAILURE(expectAnswered(*list, 1, 6));
}

TEST_F(SubCategoryListViewTest, AFailedPageIsAskedForAgainAtTheNextBottom)
{
    server_->switches().setServerError(true, pagePath(kLifestyle, 2));
    launch();
    auto list = loadedList(kLifestyle, kShortList);
    ASSERT_TRUE(list);
    flickToBottom(*list);
    ASSERT_NO_FATAL_FAILURE(expectAnswered(*list, 1, 5));
    EXPECT_EQ(list->pageNumber(), 2u);

    flickToBottom(*list);
    ASSERT_NO_FATAL_FAILURE(expectAnswered(*list, 2, 5));

    server_->switches().setServerError(false, pagePath(kLifestyle, 2));
    flickToBottom(*list);
    ASSERT_NO_FATAL_FAILURE(expectAnswered(*list, 3, 6));
}

TEST_F(SubCategoryListViewTest, AFailedFirstPageIsAskedForAgainToo)
{
    server_->switches().setServerError(true, pagePath(kFashion, 1));
    launch();
    auto list = loadedList(kFashion, 384);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->arrayTotal().empty());
    server_->switches().setServerError(false, pagePath(kFashion, 1));
    flickToBottom(*list);
    ASSERT_TRUE(waitUntilAnswered(*list));
    EXPECT_EQ(list->arrayTotal().size(), 3u);
    EXPECT_EQ(list->totalNumber(), 3u);
}

TEST_F(SubCategoryListViewTest, ATotalOfNoTitlesStopsAllRequests)
{
    launch();
    auto list = mountList(kShortList);
    ASSERT_TRUE(list);
    list->getSubCategorySuccess({}, 0, 0);
    flickToBottom(*list);
    flickToBottom(*list);
    settle();
    EXPECT_FALSE(list->subCategoryInterface());
    EXPECT_EQ(server_->log().count(kTitlePages), 0u);
    EXPECT_EQ(list->myTable()->numberOfRowsInSection(0), 0);
}

TEST_F(SubCategoryListViewTest, RowsThatDoNotFillTheListBringTheNextPageAtOnce)
{
    launch();
    // Five rows (315 points) do not fill 384: the sixth title comes without a touch.
    auto lifestyle = loadedList(kLifestyle, 384);
    ASSERT_TRUE(lifestyle);
    ASSERT_TRUE(waitFor([&] { return lifestyle->arrayTotal().size() == 6u; }));
    EXPECT_EQ(asked(kLifestyle, 2), 1u);
    // All three fashion titles come on the first page: nothing more is asked.
    auto fashion = loadedList(kFashion, 384);
    ASSERT_TRUE(fashion);
    settle();
    EXPECT_EQ(fashion->arrayTotal().size(), 3u);
    EXPECT_EQ(asked(kFashion, 2), 0u);
    EXPECT_EQ(asked(kLifestyle, 3), 0u);
}

}  // namespace
