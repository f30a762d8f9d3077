/*
 * Tests the favourites page, the main screen's page 4, from the stored favourites to the article
 * screen it opens. Most tests put favourites in the store and write article lists to disk, then
 * launch the app, so the page finds both when it loads. Later changes to the store are followed by
 * a posted notification, which makes the page read its rows again. Taps and long presses go
 * through window points worked out from the table's row frames. One table of cases calls
 * favouriteLists directly to pin down how titles are matched to articles and which page opens
 * first.
 */
#include "platform/core/Files.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "reader/ArticleDetailViewController.h"
#include "store/DataRoot.h"
#include "store/FavouriteDao.h"
#include "storefront/FavouriteBookCell.h"
#include "storefront/MainViewController.h"
#include "storefront/MyFavouriteBookView.h"
#include "tests/support/AppTestSupport.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using platform::IndexPath;
using Model = MyFavouriteBookView::Model;
namespace files = platform::files;

// The strip's right neighbour tab; twice from the home page is the favourites page.
constexpr double kStripY = 64 + 15, kRightNeighbourX = 280;

// An empty subhead is replaced by one made from the issue, such as "第7期" for issue 7. A title of
// nullopt stands for a favourite stored without one.
Model favourite(uint32_t aid, uint32_t magid, std::optional<std::string> title, const std::string& subhead = "")
{
    auto model = std::make_shared<FavouriteSaveModel>();
    model->aid = aid;
    model->magid = magid;
    model->title = std::move(title);
    model->subhead = subhead.empty() ? "第" + std::to_string(magid) + "期" : subhead;
    return model;
}

// One article of a list file; the id is text because it is written into the XML as it stands.
struct Entry {
    std::string aid;
    std::string title;
};

// An issue's article list as its package leaves it.
void writeArticleList(uint32_t issue, const std::vector<Entry>& entries)
{
    // Ids and titles are put into the XML without escaping, so test data must not contain markup
    // characters.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<articlelist>\n";
    for (const auto& e : entries)
        xml += "<article><aid>" + e.aid + "</aid><title>" + e.title + "</title><magid>" + std::to_string(issue) +
               "</magid><author>编辑部</author></article>\n";
    xml += "</articlelist>\n";
    // Issue 7 gets its list at articlelist/7.xml inside its own folder.
    std::string folder = DataRoot::issueFolder(issue) + "/articlelist";
    // A failed assertion leaves only this helper; the calling test is marked as failed but runs
    // on.
    ASSERT_TRUE(files::createDirectories(folder));
    ASSERT_TRUE(files::writeFileAtomically(folder + "/" + std::to_string(issue) + ".xml", xml));
}

// Writes each article as "aid/magid", such as "72/7", so that articles of different issues cannot
// be confused. A missing field becomes "-".
std::vector<std::string> aidsOf(const std::vector<CatalogPicModel>& articles)
{
    std::vector<std::string> out;
    for (const auto& a : articles)
        out.push_back(a.aid.value_or("-") + "/" + a.magId.value_or("-"));
    return out;
}

// The overload for raw records looks the id up by field name and leaves the issue out.
std::vector<std::string> aidsOf(const std::vector<ArticleRecord>& articles)
{
    std::vector<std::string> out;
    for (const auto& a : articles)
        out.push_back(ArticleListReader::value(a, "aid").value_or("-"));
    return out;
}

// Reaches the page and its rows afresh through the running app at each call, so the helpers see
// the table as it is after a reload.
class MyFavouriteBookViewTest : public testsupport::AppTest {
protected:
    void TearDown() override
    {
        // Closes with the cancel button, so clearing up confirms no pending deletion.
        for (auto& alert : platform::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
        AppTest::TearDown();
    }

    // Adds the favourites one by one; the order given here is the order in which the tests expect
    // the rows.
    static void store(const std::vector<Model>& favourites)
    {
        FavouriteDao dao;
        for (const auto& f : favourites)
            ASSERT_TRUE(dao.addMagezineWithMagezinSaveModel(f));
    }

    // Finds the page without moving the pager, so it also works while another page is in view. The
    // result is null when either class does not match.
    std::shared_ptr<MyFavouriteBookView> page()
    {
        auto main = std::dynamic_pointer_cast<MainViewController>(navigation().viewControllers().front());
        return main ? std::dynamic_pointer_cast<MyFavouriteBookView>(main->page(4)) : nullptr;
    }

    // The user's way there: two taps on the strip's right neighbour.
    std::shared_ptr<MyFavouriteBookView> showPage()
    {
        // The app starts on page 2, so the two taps pass page 3 and stop on page 4.
        tap(kRightNeighbourX, kStripY);
        tap(kRightNeighbourX, kStripY);
        advance(0.5);
        // Lays out the whole window, so the rows have their cells and places before a test reads
        // or taps them.
        window().layoutTree();
        return page();
    }

    // The centre of the row in window coordinates, which the input calls expect; a null target
    // view stands for the window.
    platform::Point rowPoint(int row)
    {
        auto p = page();
        platform::Rect r = p->rectForRowAtIndexPath(IndexPath::forRow(row, 0));
        return p->convertPointToView({r.midX(), r.midY()}, nullptr);
    }

    // A borrowed pointer into the table. It is null without a matching cell, and a reload may give
    // the row another cell, so it is fetched again for each use.
    FavouriteBookCell* cell(int row)
    {
        return dynamic_cast<FavouriteBookCell*>(page()->cellForRowAtIndexPath(IndexPath::forRow(row, 0)).get());
    }

    // A row without a cell is written as "?", so the list keeps one entry per row and the
    // comparison shows the gap.
    std::vector<std::string> titlesShown()
    {
        std::vector<std::string> titles;
        for (int r = 0; r < page()->numberOfRowsInSection(0); ++r)
            titles.push_back(cell(r) ? cell(r)->titleLable()->text() : "?");
        return titles;
    }

    // Returns the alert shown last, or null when the press brought none.
    std::shared_ptr<platform::AlertView> longPressRow(int row)
    {
        input().longPress(rowPoint(row));
        advance(0.5);
        auto alerts = platform::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }
};

TEST_F(MyFavouriteBookViewTest, WithoutFavouritesAGreyNoticeCoversThePageOnce)
{
    launch();
    auto shown = showPage();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->frame(), (platform::Rect{1280, 0, 320, 384}));
    EXPECT_EQ(shown->separatorStyle(), platform::TableView::SeparatorStyle::None);
    EXPECT_FALSE(shown->backgroundView());
    ASSERT_TRUE(shown->mView());
    // The notice lies inside the page, so its frame starts at 0, 0 and not at the page's own 1280.
    EXPECT_EQ(shown->mView()->frame(), (platform::Rect{0, 0, 320, 384}));
    EXPECT_EQ(shown->mView()->backgroundColor(), platform::Color::white(0.5, 0.4));
    auto* label = platform::views::withText(*shown->mView(), "暂时没有收藏杂志");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->frame(), (platform::Rect{95, 180, 180, 50}));
    // With no rows the table is locked; it must scroll again once a favourite arrives.
    EXPECT_FALSE(shown->isScrollEnabled());
    render();
    keepPng("favourites-empty");

    // Each of these names makes the page look at the store again. Four posts over an empty store
    // must not pile up further notices.
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : {"getBookFromDao2", "refreshMyFavorite", "updateFavoriteView", "getBookFromDao2"})
        center.post(name);
    EXPECT_EQ(platform::views::allWithText(*shown, "暂时没有收藏杂志").size(), 1u);

    // One favourite from the reader: the notice is gone completely and the table scrolls.
    store({favourite(71, 7, "卷首语")});
    // The favourite is already stored by now; the post makes the page read it.
    center.post("getBookFromDao2");
    EXPECT_FALSE(shown->mView());
    EXPECT_TRUE(platform::views::allWithText(*shown, "暂时没有收藏杂志").empty());
    EXPECT_TRUE(shown->isScrollEnabled());
    EXPECT_EQ(titlesShown(), std::vector<std::string>{"卷首语"});
}

TEST_F(MyFavouriteBookViewTest, RowsShowTheTitleAndTheIssueInStoreOrder)
{
    writeArticleList(7, {{"71", "卷首语"}, {"72", "城市的夜"}, {"73", "山居笔记"}});
    writeArticleList(8, {{"81", "春天的书单"}});
    store({favourite(72, 7, "城市的夜", "城市画报 第7期"), favourite(81, 8, "春天的书单", "读书 第8期"),
        favourite(71, 7, "卷首语", "城市画报 第7期")});
    launch();
    auto shown = showPage();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->mView());
    // The order is that of storing: ids 72, 81 and 71, sorted neither by article nor by issue.
    EXPECT_EQ(titlesShown(), (std::vector<std::string>{"城市的夜", "春天的书单", "卷首语"}));
    EXPECT_EQ(cell(1)->intrLable()->text(), "读书 第8期");
    EXPECT_EQ(cell(1)->reuseIdentifier(), "magCell");
    EXPECT_EQ(cell(1)->selectionStyle(), platform::TableViewCell::SelectionStyle::None);
    EXPECT_EQ(shown->rectForRowAtIndexPath(IndexPath::forRow(2, 0)).height(), 62);
    render();
    keepPng("favourites");

    // A cell without a model hides its labels.
    cell(0)->setNm(nullptr);
    EXPECT_TRUE(cell(0)->titleLable()->isHidden());
    EXPECT_TRUE(cell(0)->intrLable()->isHidden());
}

TEST_F(MyFavouriteBookViewTest, EachFavouriteHoldsItsIssuesArticlesOnceEach)
{
    // Issue 7 repeats article 72; issue 9 has no list at all.
    writeArticleList(7, {{"71", "卷首语"}, {"72", "城市的夜"}, {"72", "城市的夜（续）"}, {"73", "山居笔记"}});
    store({favourite(71, 7, "卷首语"), favourite(73, 7, "山居笔记"), favourite(91, 9, "不在了")});
    launch();
    // The page is taken without going to it, so its entries have to be ready after launch alone.
    auto shown = page();
    ASSERT_TRUE(shown);
    const auto& entries = shown->articleInfoArr();
    ASSERT_EQ(entries.size(), 3u);
    // Both favourites are from issue 7, and each holds the full article list of that issue rather
    // than only its own article.
    for (int i : {0, 1}) {
        EXPECT_EQ(aidsOf(entries[i].articles), (std::vector<std::string>{"71", "72", "73"})) << i;
        // Folders run in step with articles: three articles give the same folder three times, and
        // the repeated 72 adds to neither list.
        EXPECT_EQ(entries[i].folders, std::vector<std::string>(3, DataRoot::issueFolder(7))) << i;
        // The first entry of an article wins.
        EXPECT_EQ(ArticleListReader::value(entries[i].articles[1], "title"), "城市的夜");
    }
    // An issue without a list still takes up an entry, so index 2 here stays the entry of
    // favourite 2.
    EXPECT_TRUE(entries[2].articles.empty());
    EXPECT_TRUE(entries[2].folders.empty());
}

TEST_F(MyFavouriteBookViewTest, TheFavouritesListsFindEachFavouriteByItsTitleAndOpenOnTheChosenOne)
{
    // Builds an issue in memory in the shape the page keeps, with one folder for each article, so
    // the cases need no files.
    auto issueOf = [](uint32_t magid, std::vector<std::pair<std::string, std::string>> list) {
        MyFavouriteBookView::IssueArticles issue;
        for (auto& [aid, title] : list) {
            issue.articles.push_back({{"aid", aid}, {"title", title}, {"magid", std::to_string(magid)}});
            issue.folders.push_back(DataRoot::issueFolder(magid));
        }
        return issue;
    };
    auto issue7 = issueOf(7, {{"71", "卷首语"}, {"72", "城市的夜"}, {"73", "编后记"}, {"74", "编后记"}});
    auto issue8 = issueOf(8, {{"81", "春天的书单"}, {"82", "编后记"}});
    // Stands for an issue whose article list is missing.
    const MyFavouriteBookView::IssueArticles none;
    // issues[i] belongs to favourites[i], and row is the favourite that was tapped. startPage
    // counts from 1, so it is one more than an index into articles.
    struct Case {
        const char* what;
        std::vector<Model> favourites;
        std::vector<MyFavouriteBookView::IssueArticles> issues;
        size_t row;
        std::vector<std::string> articles;  // aid/magid
        int startPage;
    };
    // Favourites are taken in row order, and each adds the articles of its issue that bear its
    // title. "编后记" of issue 7 matches 73 and 74, so both are added: favourite 74 opens at page 2,
    // and favourite 81 after it at page 3 rather than 2. A favourite without a match is left out,
    // unless it is the chosen one, which then gets an entry from its own id and issue. If titles
    // match but no id does, the first match is opened, as with 76, which opens 82.
    const Case cases[] = {
        {"one match each: row r opens at r + 1",
            {favourite(72, 7, "城市的夜"), favourite(81, 8, "春天的书单"), favourite(71, 7, "卷首语")},
            {issue7, issue8, issue7}, 2, {"72/7", "81/8", "71/7"}, 3},
        {"two favourites of one issue, in row order", {favourite(71, 7, "卷首语"), favourite(72, 7, "城市的夜")},
            {issue7, issue7}, 0, {"71/7", "72/7"}, 1},
        {"a title matching two articles adds both, and opens at its own",
            {favourite(74, 7, "编后记"), favourite(81, 8, "春天的书单")}, {issue7, issue8}, 0,
            {"73/7", "74/7", "81/8"}, 2},
        {"after such a favourite the next one opens where it lies",
            {favourite(74, 7, "编后记"), favourite(81, 8, "春天的书单")}, {issue7, issue8}, 1,
            {"73/7", "74/7", "81/8"}, 3},
        {"an unmatched title adds nothing for another row",
            {favourite(75, 7, "改了名字"), favourite(81, 8, "春天的书单")}, {issue7, issue8}, 1, {"81/8"}, 1},
        {"the chosen favourite with an unmatched title gets its own entry",
            {favourite(72, 7, "城市的夜"), favourite(75, 7, "改了名字"), favourite(81, 8, "春天的书单")},
            {issue7, issue7, issue8}, 1, {"72/7", "75/7", "81/8"}, 2},
        {"a missing article list: its own entry", {favourite(91, 9, "不在了"), favourite(72, 7, "城市的夜")},
            {none, issue7}, 0, {"91/9", "72/7"}, 1},
        {"no title in the store matches nothing", {favourite(72, 7, std::nullopt)}, {issue7}, 0, {"72/7"}, 1},
        {"a title matching others but not its own article id opens at its first match",
            {favourite(76, 8, "编后记")}, {issue8}, 0, {"82/8"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // favouriteLists is called without a page, since its result depends on these three
        // arguments alone.
        auto lists = MyFavouriteBookView::favouriteLists(c.favourites, c.issues, c.row);
        EXPECT_EQ(aidsOf(lists.articles), c.articles);
        EXPECT_EQ(lists.startPage, c.startPage);
        // The two lists are read with the same index, so their lengths must be equal.
        ASSERT_EQ(lists.folders.size(), lists.articles.size());
        // Never past the lists, and on the chosen favourite's own article when it is there.
        ASSERT_GE(lists.startPage, 1);
        ASSERT_LE(lists.startPage, int(lists.articles.size()));
        const auto& opened = lists.articles[static_cast<size_t>(lists.startPage - 1)];
        // The issue is compared and not the article id, because the last case opens another
        // article of the same issue.
        EXPECT_EQ(opened.magId, std::to_string(c.favourites[c.row]->magid));
        EXPECT_EQ(lists.folders[static_cast<size_t>(lists.startPage - 1)],
            DataRoot::issueFolder(c.favourites[c.row]->magid));
    }
}

TEST_F(MyFavouriteBookViewTest, ATapOpensTheArticleViewInFavouritesMode)
{
    writeArticleList(7, {{"71", "卷首语"}, {"72", "城市的夜"}, {"73", "编后记"}});
    writeArticleList(8, {{"81", "春天的书单"}, {"82", "编后记"}});
    // "编后记" stands in both issues, but the favourite belongs to issue 7, so only 73 may enter the
    // favourites lists and not 82 of issue 8.
    store({favourite(73, 7, "编后记"), favourite(81, 8, "春天的书单"), favourite(72, 7, "城市的夜")});
    launch();
    ASSERT_TRUE(showPage());
    // Row 2 is the third favourite, article 72 of issue 7.
    tap(rowPoint(2).x, rowPoint(2).y);
    advance(0.5);
    auto article = top<ArticleDetailViewController>();
    ASSERT_TRUE(article);
    EXPECT_EQ(article->nibName(), "ArticleDetailViewController");
    // The folder is that of the tapped favourite's issue, although the favourites lists also reach
    // into issue 8.
    EXPECT_EQ(article->magazineFilePath(), DataRoot::issueFolder(7));
    EXPECT_EQ(article->magId(), 7u);
    EXPECT_EQ(article->articleId(), 72u);
    EXPECT_EQ(article->articleTitle(), "城市的夜");
    EXPECT_TRUE(article->isFavorView());
    EXPECT_FALSE(article->picViewController());
    // Its own issue's articles, and the favourites lists opened at the chosen one.
    EXPECT_EQ(aidsOf(article->articleInfoArray()), (std::vector<std::string>{"71/7", "72/7", "73/7"}));
    EXPECT_EQ(article->pathStringArray(), std::vector<std::string>(3, DataRoot::issueFolder(7)));
    // In favourites mode the screen holds a second set of lists, next to those of the issue, which
    // run across all favourites.
    ASSERT_TRUE(article->favorArticleInfoArray());
    EXPECT_EQ(aidsOf(*article->favorArticleInfoArray()), (std::vector<std::string>{"73/7", "81/8", "72/7"}));
    EXPECT_EQ(article->favorPathStringArray(),
        (std::vector<std::string>{DataRoot::issueFolder(7), DataRoot::issueFolder(8), DataRoot::issueFolder(7)}));
    // Page 3 is index 2, where 72/7 lies; the title is checked at that place below.
    EXPECT_EQ(article->startPage(), 3);
    EXPECT_EQ((*article->favorArticleInfoArray())[2].title, "城市的夜");
}

TEST_F(MyFavouriteBookViewTest, ALongPressAsksAndOnlyConfirmingDeletes)
{
    writeArticleList(7, {{"71", "卷首语"}, {"72", "城市的夜"}});
    // Article 71 of issue 7, and an article 71 of issue 8 that must stay.
    store({favourite(71, 7, "卷首语"), favourite(72, 7, "城市的夜"), favourite(71, 8, "另一期的卷首语")});
    launch();
    ASSERT_TRUE(showPage());
    auto alert = longPressRow(0);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "");
    // The question names the favourite by its title, which ties the answer to that article and not
    // to a row number.
    EXPECT_EQ(alert->message(), "您确定删除 卷首语 吗？");
    ASSERT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "确定");
    // A long press is no tap: no article opens.
    EXPECT_EQ(navigation().viewControllers().size(), 1u);
    render();
    keepPng("favourites-delete");
    ASSERT_TRUE(input().tapAlertButton(1));
    advance(0.5);
    EXPECT_EQ(titlesShown(), (std::vector<std::string>{"城市的夜", "另一期的卷首语"}));
    // The store is read again to show that the row has gone from there too, not just from the
    // table.
    auto left = FavouriteDao().getAllTheMagezine();
    ASSERT_EQ(left.size(), 2u);
    // Article id 71 exists in two issues, so the deletion has to match the id and the issue
    // together.
    EXPECT_EQ(std::pair(left[1]->aid, left[1]->magid), std::pair(71u, 8u));

    // "取消" on another row changes nothing.
    alert = longPressRow(1);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "您确定删除 另一期的卷首语 吗？");
    ASSERT_TRUE(input().tapAlertButton(0));
    advance(0.5);
    EXPECT_EQ(titlesShown(), (std::vector<std::string>{"城市的夜", "另一期的卷首语"}));
    EXPECT_EQ(FavouriteDao().getAllTheMagezine().size(), 2u);
    // One press asks once, however often the cell was filled.
    page()->reloadData();
    page()->reloadData();
    longPressRow(0);
    EXPECT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
}

TEST_F(MyFavouriteBookViewTest, ConfirmingDeletesTheFavouriteTheQuestionNamed)
{
    store({favourite(71, 7, "卷首语"), favourite(72, 7, "城市的夜")});
    launch();
    ASSERT_TRUE(showPage());
    auto alert = longPressRow(0);
    ASSERT_TRUE(alert);
    // While the question is up the reader takes the first favourite away: its row now shows the second.
    FavouriteDao().deleteMagezineWithAid(71, 7);
    // After this reload row 0 shows article 72, so a deletion by row number would now take the
    // favourite that nobody asked about.
    platform::NotificationCenter::defaultCenter().post("getBookFromDao2");
    EXPECT_EQ(titlesShown(), std::vector<std::string>{"城市的夜"});
    ASSERT_TRUE(input().tapAlertButton(1));
    advance(0.5);
    // The favourite the user was asked about is gone already; the other stays.
    EXPECT_EQ(titlesShown(), std::vector<std::string>{"城市的夜"});
    // The confirmed deletion finds nothing left to remove and ends quietly.
    EXPECT_EQ(FavouriteDao().getAllTheMagezine().size(), 1u);
}

TEST_F(MyFavouriteBookViewTest, TheShelfsDeletionOfAnIssueRefreshesThePage)
{
    store({favourite(71, 7, "卷首语"), favourite(81, 8, "春天的书单")});
    launch();
    ASSERT_TRUE(showPage());
    ASSERT_EQ(titlesShown().size(), 2u);
    // Removes every favourite of the issue at once, which is why no article id is given.
    FavouriteDao().deleteMagezineWithMagid(7);
    platform::NotificationCenter::defaultCenter().post("updateFavoriteView");
    EXPECT_EQ(titlesShown(), std::vector<std::string>{"春天的书单"});
    FavouriteDao().deleteMagezineWithMagid(8);
    // The second removal is announced under another name, so both names are seen to refresh the
    // page. With the last favourite gone, the notice comes back and scrolling is locked again.
    platform::NotificationCenter::defaultCenter().post("refreshMyFavorite");
    EXPECT_TRUE(titlesShown().empty());
    EXPECT_TRUE(page()->mView());
    EXPECT_FALSE(page()->isScrollEnabled());
}

}  // namespace
