/*
 * Checks the search results screen against a local catalogue server: its sentences, paging,
 * recovery from errors, navigation and lifetime. Most tests push the screen directly with a
 * keyword, wait for the first answer, then drag the list past its end to ask for more. What the
 * screen shows is compared with what the server logged, so both a missing request and a surplus
 * one are caught. Server switches add delays or errors for the search path alone, and they have to
 * be set before the request they are meant to affect.
 */
#include "platform/media/RemoteImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "storefront/MagazineDetailListViewController.h"
#include "storefront/SearchDetailViewController.h"
#include "storefront/SearchViewController.h"
#include "storefront/SubCategoryListCell.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// Used both to pick requests out of the server's log and to aim its delay and error switches.
constexpr const char* kSearchPath = "/pelorareader/magazine2/search";
// Six titles in the lifestyle category: a page of five and a page of one.
constexpr const char* kLifestyle = "生活";
constexpr Point kBackButton{5 + 22, 20 + 22};

// The keyword goes into the sentence exactly as given: the spaces around it stay, and an empty one
// still gets its quotation marks.
TEST(SearchDetailSentences, NameTheCountAndTheKeyword)
{
    struct Case {
        std::string sentence, expected;
    };
    const Case cases[] = {
        {SearchDetailViewController::resultSentence("12", "abc"), "12项符合“abc”条件的搜索结果"},
        {SearchDetailViewController::resultSentence("1", " 时装 "), "1项符合“ 时装 ”条件的搜索结果"},
        {SearchDetailViewController::notFoundSentence("abc"), "很抱歉，未找到“abc”"},
        {SearchDetailViewController::notFoundSentence(""), "很抱歉，未找到“”"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.sentence, c.expected);
}

class SearchDetailViewControllerTest : public testsupport::AppTest {
protected:
    // The results screen as the search screen pushes it, once its first answer has come.
    std::shared_ptr<SearchDetailViewController> openResults(const std::string& keyWord, bool waitForAnswer = true)
    {
        auto screen = ViewController::create<SearchDetailViewController>("SearchDetailViewController", keyWord);
        navigation().pushViewController(screen, true);
        advance(0.5);
        // EXPECT is used because an ASSERT cannot return from a function that has a value to give
        // back. With waitForAnswer false the caller gets a screen whose request may still be
        // running.
        if (waitForAnswer) {
            EXPECT_TRUE(waitUntilAnswered(*screen));
        }
        return screen;
    }
    // A failed request ends loading too, so true means only that nothing is pending; callers must
    // check the contents themselves. Call it after a request has started, or it returns at once.
    bool waitUntilAnswered(const SearchDetailViewController& screen)
    {
        return waitFor([&] { return !screen.isLoading(); });
    }
    // The exact comparison keeps out longer paths that begin with the same text, such as the one
    // for the search tags.
    std::vector<catalogue::LoggedRequest> searches() const
    {
        std::vector<catalogue::LoggedRequest> found;
        for (auto& r : server_->log().entries(kSearchPath))
            if (r.path == kSearchPath)
                found.push_back(r);
        return found;
    }
    // Counts the requests the server received, including those it answered with an error. Each
    // comparison adds 0 or 1 to the sum.
    size_t asked(int page) const
    {
        size_t n = 0;
        for (const auto& r : searches())
            n += r.param("page") == std::to_string(page);
        return n;
    }
    // A finger pulls the list up by `by` points and lets it go (slowly: it does not fling).
    void pullUp(const SearchDetailViewController& screen, double by)
    {
        // The start is set in the table's coordinates and converted to window points, which
        // input() works in, so the drag finds the table wherever the interface file puts it.
        const auto& table = *screen.myTable();
        Point from = table.convertPointToView({160, table.bounds().height() - 20}, nullptr);
        input().drag(from, {from.x, from.y - by}, 1.0, 30);
        input().wait(0.1);
        advance(2);
    }
};

TEST_F(SearchDetailViewControllerTest, ListsTheFirstPageUnderTheSentenceWithTheTotal)
{
    launch();
    auto screen = openResults(kLifestyle);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->nibName(), "SearchDetailViewController");
    EXPECT_EQ(asked(1), 1u);
    EXPECT_EQ(searches().back().param("kw"), kLifestyle);
    EXPECT_EQ(screen->pageNumber(), 1u);
    EXPECT_EQ(screen->page(), 1u);
    EXPECT_EQ(screen->totalCount(), 6u);
    // The total is 6 but a page holds five, so one title is still to come; the paging tests rest
    // on this difference.
    ASSERT_EQ(screen->arrayTotal().size(), 5u);

    EXPECT_FALSE(screen->contenLable2()->isHidden());
    EXPECT_EQ(screen->contenLable2()->text(), "6项符合“生活”条件的搜索结果");
    EXPECT_TRUE(screen->contenLable5()->isHidden());
    // These two labels are filled although they stay hidden, so their texts are checked apart from
    // their visibility.
    EXPECT_TRUE(screen->nameLable()->isHidden());
    EXPECT_TRUE(screen->countLable()->isHidden());
    EXPECT_EQ(screen->nameLable()->text(), kLifestyle);
    EXPECT_EQ(screen->countLable()->text(), "6");

    const auto& table = screen->myTable();
    EXPECT_EQ(table->superview(), screen->view().get());
    EXPECT_EQ(table->separatorStyle(), TableView::SeparatorStyle::None);
    EXPECT_FALSE(table->backgroundView());
    EXPECT_EQ(table->numberOfRowsInSection(0), 5);
    EXPECT_EQ(table->contentSize().height, 5 * 65);
    // Laid out explicitly, so that the cell lookup below does not depend on a layout pass having
    // run already.
    table->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<SubCategoryListCell>(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "customCell");
    // The model's fields are dereferenced without a check, so the first sample title must have a
    // name, a date and a logo.
    const auto& first = *screen->arrayTotal()[0];
    EXPECT_EQ(cell->labelTitle()->text(), *first.sname);
    EXPECT_EQ(cell->labelDate()->text(), *first.lastUpdate);
    EXPECT_EQ(cell->logo()->imageURL(), *first.logoUrl);

    // The bar: back and the title.
    auto* title = dynamic_cast<Label*>(screen->navigationItem().titleView().get());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "搜索结果");
    EXPECT_EQ(title->frame().size, (Size{80, 44}));
    EXPECT_TRUE(screen->view()->backgroundColor().isPattern());

    settle();
    advance(1);
    render();
    keepPng("search-results");
}

TEST_F(SearchDetailViewControllerTest, NothingFoundTakesTheListAwayAndSaysSo)
{
    launch();
    auto screen = openResults("abc");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->totalCount(), 0u);
    // The list is taken out of the view tree, not just hidden. The screen still holds it, which is
    // why myTable() can be dereferenced here.
    EXPECT_EQ(screen->myTable()->superview(), nullptr);
    EXPECT_FALSE(screen->contenLable5()->isHidden());
    EXPECT_EQ(screen->contenLable5()->text(), "很抱歉，未找到“abc”");
    EXPECT_TRUE(screen->contenLable2()->isHidden());
    render();
    keepPng("search-results-none");
}

TEST_F(SearchDetailViewControllerTest, PullingBeyondTheEndAsksForTheNextPageUntilAllAreHeld)
{
    launch();
    auto screen = openResults(kLifestyle);
    ASSERT_TRUE(screen);
    // Five of six titles are held, so this pull asks for page 2; its single title makes the list
    // complete.
    pullUp(*screen, 120);
    ASSERT_TRUE(waitUntilAnswered(*screen));
    EXPECT_EQ(asked(2), 1u);
    EXPECT_EQ(screen->pageNumber(), 2u);
    EXPECT_EQ(screen->page(), 2u);
    ASSERT_EQ(screen->arrayTotal().size(), 6u);
    EXPECT_EQ(screen->myTable()->numberOfRowsInSection(0), 6);
    EXPECT_EQ(screen->contenLable2()->text(), "6项符合“生活”条件的搜索结果");

    // All six held: the end asks nothing more.
    pullUp(*screen, 120);
    settle();
    EXPECT_EQ(asked(3), 0u);
    // Exactly two requests in all, one for each page, so the second pull sent nothing under any
    // page number.
    EXPECT_EQ(searches().size(), 2u);
}

TEST_F(SearchDetailViewControllerTest, NoPageIsAskedWhileOneIsOnItsWay)
{
    launch();
    auto screen = openResults(kLifestyle);
    ASSERT_TRUE(screen);
    // Set only after the first answer has come, so that page 2 alone is slow.
    server_->switches().setDelay(1.5, kSearchPath);
    pullUp(*screen, 120);
    // Without this check the test could pass for the wrong reason: had page 2 already arrived, all
    // six titles would be held and the next pulls would ask for nothing anyway.
    EXPECT_TRUE(screen->isLoading());
    pullUp(*screen, 120);
    pullUp(*screen, 120);
    ASSERT_TRUE(waitUntilAnswered(*screen));
    EXPECT_EQ(asked(2), 1u);
    EXPECT_EQ(asked(3), 0u);
    EXPECT_EQ(screen->arrayTotal().size(), 6u);
}

TEST_F(SearchDetailViewControllerTest, ADragLetGoInsideTheListNeverPages)
{
    // A list shorter than its rows: it can be let go short of its end.
    addInterfaceFile("SearchDetailViewController", R"({
      "owner": {"outlets": {"view": "root", "myTable": "table", "nameLable": "name", "countLable": "count", "contenLable2": "found", "contenLable5": "notFound"}},
      "objects": [{"class": "View", "id": "root", "frame": [0, 0, 320, 416], "subviews": [
        {"class": "Label", "id": "found", "frame": [0, 0, 320, 34]},
        {"class": "TableView", "id": "table", "frame": [0, 34, 320, 200], "bounces": false},
        {"class": "Label", "id": "notFound", "frame": [0, 150, 320, 40]},
        {"class": "Label", "id": "name", "frame": [0, 0, 1, 1]},
        {"class": "Label", "id": "count", "frame": [0, 0, 1, 1]}]}]})");
    launch();
    auto screen = openResults(kLifestyle);
    ASSERT_TRUE(screen);
    const auto& table = *screen->myTable();
    ASSERT_EQ(table.contentSize().height, 5 * 65);
    // The rows take 5 * 65 = 325 points and the list shows 200, so it can scroll by 125. A pull of
    // 60 stops well short of that.
    pullUp(*screen, 60);
    EXPECT_GT(table.contentOffset().y, 0);
    EXPECT_LT(table.contentOffset().y + 200, 5 * 65);
    settle();
    EXPECT_EQ(asked(2), 0u);
    // To the very end is not beyond it either: the offset and the height meet the content.
    pullUp(*screen, 200);
    // Bouncing is off, so the pull of 200 stops at offset 125, where 125 + 200 equals 325. Paging
    // needs the sum to exceed the content's height, and equality is not enough.
    EXPECT_EQ(table.contentOffset().y + 200, 5 * 65);
    settle();
    EXPECT_EQ(asked(2), 0u);
}

TEST_F(SearchDetailViewControllerTest, AFailedPageIsAskedForAgain)
{
    launch();
    auto screen = openResults(kLifestyle);
    ASSERT_TRUE(screen);
    server_->switches().setServerError(true, kSearchPath);
    pullUp(*screen, 120);
    ASSERT_TRUE(waitUntilAnswered(*screen));
    EXPECT_EQ(asked(2), 1u);
    // The page number stays at 1 after the failure, so the next pull asks for page 2 again and
    // does not skip to 3.
    EXPECT_EQ(screen->pageNumber(), 1u);
    EXPECT_EQ(screen->arrayTotal().size(), 5u);
    EXPECT_EQ(screen->contenLable2()->text(), "6项符合“生活”条件的搜索结果");

    pullUp(*screen, 120);
    ASSERT_TRUE(waitUntilAnswered(*screen));
    // The second try fails as well but is still counted, which makes the successful one below the
    // third.
    EXPECT_EQ(asked(2), 2u);

    server_->switches().setServerError(false, kSearchPath);
    pullUp(*screen, 120);
    ASSERT_TRUE(waitUntilAnswered(*screen));
    EXPECT_EQ(asked(2), 3u);
    EXPECT_EQ(screen->arrayTotal().size(), 6u);
}

TEST_F(SearchDetailViewControllerTest, AFailedFirstPageIsAskedForAgainToo)
{
    // Set before launch so that the very first search fails.
    server_->switches().setServerError(true, kSearchPath);
    launch();
    auto screen = openResults(kLifestyle);
    ASSERT_TRUE(screen);
    EXPECT_EQ(asked(1), 1u);
    EXPECT_TRUE(screen->arrayTotal().empty());
    // Neither sentence shows after a failure: "not found" is kept for an answer that really has a
    // total of zero.
    EXPECT_TRUE(screen->contenLable2()->isHidden());
    EXPECT_TRUE(screen->contenLable5()->isHidden());

    server_->switches().setServerError(false, kSearchPath);
    // The list has no rows at this point, yet a pull on it must still count as going beyond the
    // end and ask for page 1 again.
    pullUp(*screen, 120);
    ASSERT_TRUE(waitUntilAnswered(*screen));
    EXPECT_EQ(asked(1), 2u);
    EXPECT_EQ(screen->arrayTotal().size(), 5u);
    EXPECT_EQ(screen->contenLable2()->text(), "6项符合“生活”条件的搜索结果");
}

TEST_F(SearchDetailViewControllerTest, AnswersChangeOnlyWhatTheyBring)
{
    launch();
    auto screen = openResults(kLifestyle);
    ASSERT_TRUE(screen);
    // An empty page with a total: only the counts.
    screen->getSearchResultSuccessed({}, 9, 2);
    // The answer is handed straight to the screen as titles, total and page. With no titles the
    // total becomes 9, while the sentence keeps its old 6 and the five rows stay.
    EXPECT_EQ(screen->page(), 2u);
    EXPECT_EQ(screen->totalCount(), 9u);
    EXPECT_EQ(screen->arrayTotal().size(), 5u);
    EXPECT_EQ(screen->contenLable2()->text(), "6项符合“生活”条件的搜索结果");
    // A later page with titles says the sentence again from its own total.
    auto title = std::make_shared<SubCategoryModel>();
    title->sname = "远方旅行";
    screen->getSearchResultSuccessed({title}, 7, 3);
    // One title joins the five held, which gives six rows, while the sentence says 7: it uses the
    // total passed in, not the number of rows.
    EXPECT_EQ(screen->arrayTotal().size(), 6u);
    EXPECT_EQ(screen->contenLable2()->text(), "7项符合“生活”条件的搜索结果");
    EXPECT_EQ(screen->myTable()->numberOfRowsInSection(0), 6);
}

TEST_F(SearchDetailViewControllerTest, ATitleOpensItsIssuesAndBackReturns)
{
    launch();
    auto screen = openResults(kLifestyle);
    ASSERT_TRUE(screen);
    auto& table = *screen->myTable();
    table.layoutIfNeeded();
    // Rows are 65 high, so y = 95 falls in the second one, which spans 65 to 130; hence index 1
    // below.
    Point row = table.convertPointToView({160, 65 + 30}, nullptr);
    tap(row.x, row.y);
    auto issues = top<MagazineDetailListViewController>();
    ASSERT_TRUE(issues);
    const auto& second = *screen->arrayTotal()[1];
    EXPECT_EQ(issues->magId(), second.scategoryId);
    EXPECT_EQ(issues->headTitle(), *second.sname);
    EXPECT_EQ(issues->nibName(), "MagazineDetailListViewController");

    navigation().popViewControllerAnimated(false);
    advance(0.5);
    ASSERT_EQ(top<SearchDetailViewController>(), screen);
    // The test's own reference is dropped before going back, so that expiry shows nothing else
    // keeps the screen alive. The references table and second reach into what the screen holds and
    // must not be used from here on.
    std::weak_ptr<SearchDetailViewController> gone = screen;
    screen.reset();
    tap(kBackButton.x, kBackButton.y);
    advance(0.5);
    EXPECT_FALSE(top<SearchDetailViewController>());
    EXPECT_TRUE(gone.expired());
}

TEST_F(SearchDetailViewControllerTest, AScreenGoneBeforeItsAnswerIsNotTold)
{
    server_->switches().setDelay(0.5, kSearchPath);
    launch();
    // Passing false avoids waiting for the delayed answer, and the weak pointer leaves the
    // navigation controller's hold on the screen as the one that matters.
    std::weak_ptr<SearchDetailViewController> screen = openResults(kLifestyle, false);
    navigation().popViewControllerAnimated(false);
    advance(0.5);
    EXPECT_TRUE(screen.expired());
    // Waits longer than the 0.5 delay, so the answer comes while the screen is already gone.
    // Nothing is checked afterwards: the test passes if the late answer does no harm.
    settle(1.0);
}

}  // namespace
