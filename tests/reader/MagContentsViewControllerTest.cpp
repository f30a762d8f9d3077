/*
 * Checks the contents list of an issue: which rows it makes from the article list, what a tapped
 * star does to the stored favourites, and where a tapped row leads. Issue files and favourites are
 * written first, the list is pushed, and the tests tap at window points and compare the cells with
 * the store. A row can lead to two places. With the page stack below, it turns the stack to the
 * article's first page; with article lists handed over before the push, it opens a new article
 * view, and the second fixture prepares that case.
 */
#include "platform/core/Files.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "reader/ArticleDetailViewController.h"
#include "reader/IssueFiles.h"
#include "reader/MagContentsViewCell.h"
#include "reader/MagContentsViewController.h"
#include "reader/PicPageStackViewController.h"
#include "reader/PicViewController.h"
#include "store/DataRoot.h"
#include "store/FavouriteDao.h"
#include "store/MagezineDao.h"
#include "tests/reader/ReaderTestSupport.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Window points: the status bar takes 20, the navigation bar 44; the rows
// are 60 high; the star sits at the row's right end.
constexpr double kRowsTop = 64;
constexpr double kStarX = 288;
// Row 2 gives 64 + 120 + 30 = 214. This holds only while the table is not scrolled.
double rowMiddle(int row) { return kRowsTop + 60 * row + 30; }

constexpr uint32_t kIssue = 41;
constexpr const char* kIssueName = "目录测试刊";

class MagContentsTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        launch();
    }

    // An issue of three articles; the first spans two pages.
    void writeSampleIssue(uint32_t sid = kIssue)
    {
        // Four entries for three articles: 411 comes twice, which lets the tests tell entries, and
        // so pages, from rows.
        readertest::writeIssue(sid, {{"411", "卷首语", ""}, {"411", "卷首语", "4112"}, {"412", "城市与河流", ""},
                                        {"413", "一个漫长的冬天", ""}});
    }
    // Stores just the number and the name. A favourite of this issue takes its subhead from that
    // name, and without a shelf record it has none.
    void putOnShelf(uint32_t sid, const std::string& name)
    {
        auto model = std::make_shared<MagezineSaveModel>();
        model->sid = sid;
        model->name = name;
        ASSERT_TRUE(MagezineDao().addMagezineWithMagezinSaveModel(model));
    }

    std::shared_ptr<MagContentsViewController> push(std::shared_ptr<MagContentsViewController> contents)
    {
        navigation().pushViewController(contents, true);
        advance(0.5);
        EXPECT_EQ(topViewController(), contents);
        // The message is evaluated only when the check fails, so the error is dereferenced only
        // when there is one.
        EXPECT_FALSE(contents->viewLoadError()) << *contents->viewLoadError();
        return contents;
    }
    std::shared_ptr<MagContentsViewController> open(uint32_t sid = kIssue)
    {
        return push(platform::ViewController::create<MagContentsViewController>("MagContentsViewController", sid));
    }

    // Finds the cell afresh on each call, since a reload may put another one in its place. The row
    // has to be on screen. A cell of another class makes the cast throw.
    static MagContentsViewCell& cell(MagContentsViewController& contents, int row)
    {
        auto found = contents.myTable()->cellForRowAtIndexPath({0, row});
        EXPECT_TRUE(found) << "row " << row << " is not on screen";
        return dynamic_cast<MagContentsViewCell&>(*found);
    }
    // Reads the labels and not the models, so it checks what a reader sees. It goes through cell,
    // so the whole list must fit on screen; four rows end at 64 + 240 = 304.
    static std::vector<std::string> titles(MagContentsViewController& contents)
    {
        std::vector<std::string> shown;
        for (int row = 0; row < contents.myTable()->numberOfRowsInSection(0); ++row)
            shown.push_back(cell(contents, row).titleLabel()->text());
        return shown;
    }

    // Taps a star and answers the alert; returns its message.
    std::string tapStar(int row)
    {
        tap(kStarX, rowMiddle(row));
        auto alerts = platform::AlertView::visibleAlerts();
        EXPECT_EQ(alerts.size(), 1u);
        // An ASSERT cannot be used in a function that returns a value. The empty string returned
        // here matches none of the messages the tests expect.
        if (alerts.size() != 1)
            return {};
        EXPECT_EQ(alerts[0]->title(), "提示");
        EXPECT_EQ(alerts[0]->numberOfButtons(), 1);
        EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "知道了");
        // Taken before the button is tapped, while the alert is still up.
        std::string message = alerts[0]->message();
        EXPECT_TRUE(input().tapAlertButton(0));
        advance(0.5);
        return message;
    }
};

TEST_F(MagContentsTest, ListsEachArticleOnceUnderItsBar)
{
    writeSampleIssue();
    auto contents = open();
    // The raw list keeps both entries of article 411, while the list of contents keeps one for
    // each article, in the order of first appearance.
    ASSERT_EQ(contents->arrayXML().size(), 4u);
    ASSERT_EQ(contents->arrayContents().size(), 3u);
    EXPECT_EQ(titles(*contents), (std::vector<std::string>{"卷首语", "城市与河流", "一个漫长的冬天"}));
    for (const auto& model : contents->arrayContents())
        EXPECT_EQ(model->magid, kIssue);
    EXPECT_EQ(contents->arrayContents()[1]->aid, 412u);
    EXPECT_EQ(contents->myTable()->rectForRowAtIndexPath({0, 1}).height(), 60);
    EXPECT_EQ(cell(*contents, 0).selectionStyle(), platform::TableViewCell::SelectionStyle::None);
    EXPECT_EQ(cell(*contents, 0).reuseIdentifier(), "magCell");

    // Back and the title on the left, nothing on the right.
    auto& item = contents->navigationItem();
    ASSERT_TRUE(item.leftBarButtonItem());
    EXPECT_FALSE(item.rightBarButtonItem());
    EXPECT_TRUE(platform::views::withText(*item.leftBarButtonItem()->customView(), "目录"));
    render();
    keepPng("contents-list");
    // Paper under the rows, ink in a title, the bar's blue above.
    EXPECT_GT((pixel(160, 470) >> 16) & 0xFF, 0xD0u);
    // Compares blue with red instead of testing for an exact shade, so a gradient or a small
    // change of tint does not matter.
    uint32_t bar = pixel(300, 40);
    EXPECT_GT(bar & 0xFF, (bar >> 16) & 0xFF) << std::hex << bar;

    tap(22, 42);
    EXPECT_NE(topViewController(), contents);
}

TEST_F(MagContentsTest, ArticleIdsAreComparedAsNumbers)
{
    // Pages of one article, ids written differently, and entries without a
    // usable id, which all count as article 0 and share the first's row.
    readertest::writeFile(IssueFiles::articleListPath(42),
        readertest::articleList({readertest::article("7", "七"), readertest::article("007", "七之二"),
            "<article><title>无编号</title></article>", readertest::article("abc", "字母"),
            readertest::article("8", "八"), readertest::article("", "空"),
            "<article><aid>9</aid><title>旧题</title><title>新题</title><extra>x</extra></article>"}));
    auto contents = open(42);
    // Every entry stays in the raw list, with its unknown elements; only the rows are merged.
    EXPECT_EQ(contents->arrayXML().size(), 7u);
    EXPECT_EQ(contents->arrayXML()[6].at("extra"), "x");
    std::vector<uint32_t> ids;
    for (const auto& model : contents->arrayContents())
        ids.push_back(model->aid);
    // "7" and "007" are both 7. The missing id, "abc" and the empty id all become 0 and share one
    // row, placed where the first of them stood.
    EXPECT_EQ(ids, (std::vector<uint32_t>{7, 0, 8, 9}));
    // A merged row keeps the title of its first entry, so "七之二" and "字母" do not appear. Within one
    // entry a repeated element is overwritten, so "新题" replaces "旧题".
    EXPECT_EQ(titles(*contents), (std::vector<std::string>{"七", "无编号", "八", "新题"}));
}

// An unreadable or empty list is not an error for the view: push still expects it to load, and a
// tap where the first row would be does nothing.
TEST_F(MagContentsTest, AListThatCannotBeReadGivesAnEmptyTable)
{
    struct Case {
        const char* name;
        std::optional<std::string> list;  // none: no file
    } cases[] = {
        {"missing", std::nullopt},
        {"not XML", std::string("\x01\x02<<< nothing")},
        {"empty", std::string()},
        {"no articles", std::string("<articlelist><note>空</note></articlelist>")},
    };
    uint32_t sid = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A number of its own for each case, 51 to 54, so that no case finds the file of another.
        // The first writes none.
        ++sid;
        if (c.list)
            readertest::writeFile(IssueFiles::articleListPath(sid), *c.list);
        auto contents = open(sid);
        EXPECT_TRUE(contents->arrayContents().empty());
        EXPECT_EQ(contents->myTable()->numberOfRowsInSection(0), 0);
        tap(160, rowMiddle(0));
        EXPECT_EQ(topViewController(), contents);
        navigation().popViewControllerAnimated(false);
        advance(0.1);
    }
}

TEST_F(MagContentsTest, TheStarAddsAndRemovesTheFavourite)
{
    writeSampleIssue();
    putOnShelf(kIssue, kIssueName);
    int posts = 0;
    auto observation = platform::NotificationCenter::defaultCenter().addObserver("refreshMyFavorite",
        [&](const platform::Notification& n) {
            ++posts;
            EXPECT_EQ(n.object, nullptr);
        });
    auto contents = open();
    // Looks the button up on every use, because the list redraws its stars after a change and an
    // old button could show the old state.
    auto star = [&](int row) { return cell(*contents, row).buttonStar(); };
    EXPECT_EQ(star(1)->tag(), MagContentsViewCell::StarTagNotFavourite);
    EXPECT_EQ(star(1)->imageForState(platform::ControlStateNormal), platform::Image::named("collectNormal.png"));

    EXPECT_EQ(tapStar(1), "收藏成功！");
    // One post for adding and, further down, a second for removing: other views depend on hearing
    // of both.
    EXPECT_EQ(posts, 1);
    auto favourite = FavouriteDao().getTheMagezineWithAid(412);
    ASSERT_TRUE(favourite);
    EXPECT_EQ(favourite->magid, kIssue);
    EXPECT_EQ(favourite->title, "城市与河流");
    // The subhead is the issue's name, taken from the shelf record stored above.
    EXPECT_EQ(favourite->subhead, kIssueName);
    // Read from the store again on the post.
    EXPECT_EQ(star(1)->tag(), MagContentsViewCell::StarTagFavourite);
    EXPECT_EQ(star(1)->imageForState(platform::ControlStateNormal), platform::Image::named("collectSelect.png"));
    EXPECT_EQ(star(0)->tag(), MagContentsViewCell::StarTagNotFavourite);
    render();
    keepPng("contents-star");

    EXPECT_EQ(tapStar(1), "取消收藏！");
    EXPECT_EQ(posts, 2);
    EXPECT_FALSE(FavouriteDao().getTheMagezineWithAid(412));
    EXPECT_EQ(star(1)->tag(), MagContentsViewCell::StarTagNotFavourite);
}

// A favourite is identified by article and issue together. With the article id alone, the star
// would start out lit by the other issue's record, and removing it would delete that record.
TEST_F(MagContentsTest, TheStarLeavesAnotherIssuesArticleOfTheSameIdAlone)
{
    writeSampleIssue();
    constexpr uint32_t kOtherIssue = 42;
    auto other = std::make_shared<FavouriteSaveModel>();
    other->aid = 412;
    other->title = "别期的文章";
    other->magid = kOtherIssue;
    ASSERT_TRUE(FavouriteDao().addMagezineWithMagezinSaveModel(other));

    auto contents = open();
    EXPECT_EQ(cell(*contents, 1).buttonStar()->tag(), MagContentsViewCell::StarTagNotFavourite);
    EXPECT_EQ(tapStar(1), "收藏成功！");
    ASSERT_TRUE(FavouriteDao().getTheMagezineWithAid(412, kIssue));
    EXPECT_EQ(tapStar(1), "取消收藏！");
    EXPECT_FALSE(FavouriteDao().getTheMagezineWithAid(412, kIssue));
    // Removing this issue's favourite must leave the other record with its title unchanged.
    auto kept = FavouriteDao().getTheMagezineWithAid(412, kOtherIssue);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->title, "别期的文章");
}

TEST_F(MagContentsTest, AFavouriteOfAnIssueNotOnTheShelfHasNoSubtitle)
{
    writeSampleIssue();
    auto contents = open();
    EXPECT_EQ(tapStar(2), "收藏成功！");
    auto favourite = FavouriteDao().getTheMagezineWithAid(413);
    ASSERT_TRUE(favourite);
    // Without a shelf record there is no name to use, so the subhead stays unset and the article
    // is stored all the same.
    EXPECT_FALSE(favourite->subhead);
}

TEST_F(MagContentsTest, AFavouriteTheStoreCannotKeepIsNotCalledASuccess)
{
    writeSampleIssue();
    {
        // As a full disk would: every insert into the table fails.
        sqlite3* db = nullptr;
        // A second connection to the app's own database file, which already has its tables after
        // launch.
        ASSERT_EQ(sqlite3_open(platform::files::join(DataRoot::applicationFolder(), "PeloraReader.db").c_str(), &db),
            SQLITE_OK);
        // The trigger becomes part of the database's schema, so it also stops inserts made through
        // the app's connection after this one is closed.
        ASSERT_EQ(sqlite3_exec(db, "CREATE TRIGGER refuse BEFORE INSERT ON favorite BEGIN SELECT RAISE(ABORT, 'full'); END;",
                      nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    auto contents = open();
    EXPECT_EQ(tapStar(0), "收藏失败！");
    EXPECT_FALSE(FavouriteDao().getTheMagezineWithAid(411));
    // The star must follow the store and not the tap, so after a refused insert it stays unlit.
    EXPECT_EQ(cell(*contents, 0).buttonStar()->tag(), MagContentsViewCell::StarTagNotFavourite);
}

TEST_F(MagContentsTest, StarsFollowFavouritesChangedWhileTheListWasCovered)
{
    writeSampleIssue();
    auto contents = open();
    // The article view (above the list) marks article 412.
    auto above = platform::ViewController::create<platform::ViewController>();
    navigation().pushViewController(above, false);
    auto model = std::make_shared<FavouriteSaveModel>();
    model->aid = 412;
    model->magid = kIssue;
    // Written straight to the store, which does not redraw the list by itself, as the second half
    // of this test shows. The star can only change because the list reads the store again when it
    // comes back.
    ASSERT_TRUE(FavouriteDao().addMagezineWithMagezinSaveModel(model));
    navigation().popViewControllerAnimated(false);
    advance(0.1);
    EXPECT_EQ(cell(*contents, 1).buttonStar()->tag(), MagContentsViewCell::StarTagFavourite);

    // A star drawn before such a change never stores the article twice.
    auto second = std::make_shared<FavouriteSaveModel>();
    second->aid = 413;
    second->magid = kIssue;
    ASSERT_TRUE(FavouriteDao().addMagezineWithMagezinSaveModel(second));
    // The list was not covered this time, so the star is out of date: the store already has 413
    // while the star still says it does not.
    ASSERT_EQ(cell(*contents, 2).buttonStar()->tag(), MagContentsViewCell::StarTagNotFavourite);
    // The tap counts as adding, because that is what the star offered, and it is reported as a
    // success although the record was already there.
    EXPECT_EQ(tapStar(2), "收藏成功！");
    size_t stored = 0;
    // Counts over all favourites, because a lookup by id would not reveal a second copy.
    for (const auto& f : FavouriteDao().getAllTheMagezine())
        stored += f->aid == 413;
    EXPECT_EQ(stored, 1u);
}

// Here the list is opened from the page stack and has no article lists, so a row goes back to the
// stack and turns it instead of opening an article view.
TEST_F(MagContentsTest, FromThePageStackARowTurnsToTheArticlesFirstPage)
{
    writeSampleIssue();
    auto stack = platform::ViewController::create<PicPageStackViewController>("PicPageStackViewController", kIssue,
        std::string(kIssueName));
    navigation().pushViewController(stack, true);
    advance(0.5);
    auto shown = [&] {
        return dynamic_cast<PicViewController&>(*stack->pageController()->viewControllers().front()).pageIndex;
    };

    // The four entries are pages 1 to 4 in file order. Article 411 has 1 and 2, so row 1 leads to
    // page 3 and row 2 to page 4. Counting rows instead of pages would give 2 and 3. Each case
    // after the first starts from a different page than the one it expects, so a stack that did
    // not turn would fail.
    struct Case {
        int row;
        size_t page;  // the lead article's first page, not its second
    } cases[] = {{2, 4}, {0, 1}, {1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        tap(283, 40);  // the page stack's contents control
        auto contents = top<MagContentsViewController>();
        ASSERT_TRUE(contents);
        EXPECT_EQ(contents->picViewController(), stack);
        tap(120, rowMiddle(c.row));
        // The row also takes the list off the screen, and the stack is on top again for the next
        // turn.
        EXPECT_EQ(topViewController(), stack);
        EXPECT_EQ(shown(), c.page);
        EXPECT_TRUE(navigation().isNavigationBarHidden());
    }
}

class MagContentsFromArticleTest : public MagContentsTest {
protected:
    // The article view's lists for the sample issue: one entry per article.
    static std::vector<CatalogPicModel> articles(const std::vector<std::string>& aids)
    {
        std::vector<CatalogPicModel> list;
        for (const auto& aid : aids)
            list.push_back({aid, std::to_string(kIssue), "文章" + aid, std::nullopt});
        return list;
    }
    std::shared_ptr<MagContentsViewController> openFromArticle(
        const std::vector<CatalogPicModel>& list, size_t paths, bool favourites = false)
    {
        auto contents = platform::ViewController::create<MagContentsViewController>("MagContentsViewController", kIssue);
        // Everything is handed over before the push, so it is in place when the view first loads.
        contents->setPicViewController(stack_);
        contents->setArticleInfoArray(list);
        // The same folder repeated, which lets a test choose the number of paths apart from the
        // number of records.
        contents->setPathStringArray(std::vector<std::string>(paths, IssueFiles::issueFolder(kIssue)));
        contents->setIsFavorView(favourites);
        return push(contents);
    }
    void SetUp() override
    {
        // The base fixture launches the app first; the issue and the stack are made after it.
        MagContentsTest::SetUp();
        writeSampleIssue();
        stack_ = platform::ViewController::create<PicPageStackViewController>("PicPageStackViewController", kIssue,
            std::string(kIssueName));
    }
    // Never pushed in these tests. It only has to reach the article view as the same object.
    std::shared_ptr<PicPageStackViewController> stack_;
};

TEST_F(MagContentsFromArticleTest, ARowOpensItsArticleInANewArticleView)
{
    auto list = articles({"411", "412", "413"});
    auto contents = openFromArticle(list, 3);
    for (int row : {2, 0}) {
        SCOPED_TRACE(row);
        tap(120, rowMiddle(row));
        auto article = top<ArticleDetailViewController>();
        ASSERT_TRUE(article);
        EXPECT_EQ(article->magazineFilePath(), IssueFiles::issueFolder(kIssue));
        EXPECT_EQ(article->magId(), kIssue);
        EXPECT_EQ(article->articleId(), static_cast<uint32_t>(411 + row));
        EXPECT_EQ(article->articleTitle(), "文章" + std::to_string(411 + row));
        // Start pages count from 1 while rows count from 0, so row 2 starts at page 3.
        EXPECT_EQ(article->startPage(), row + 1);
        EXPECT_EQ(article->articleInfoArray(), list);
        EXPECT_EQ(article->pathStringArray().size(), 3u);
        EXPECT_EQ(article->picViewController(), stack_);
        EXPECT_FALSE(article->isFavorView());
        // Returns to the same list, so that the second row is tapped on a list that has already
        // opened an article.
        navigation().popViewControllerAnimated(false);
        advance(0.1);
    }
}

// Each case taps a row of the full three-article list while the lists handed over are shorter or
// in another order. A row's number must therefore not be used as an index into them: row 2 would
// lie past the end of a list of two.
TEST_F(MagContentsFromArticleTest, HandedListsAreNeverReadPastTheirEnds)
{
    struct Case {
        const char* name;
        std::vector<std::string> aids;
        size_t paths;
        int row;
        std::optional<int> startPage;  // none: nothing opens
    } cases[] = {
        {"lists of two", {"411", "412"}, 2, 2, std::nullopt},
        {"fewer paths than records", {"411", "412", "413"}, 2, 2, std::nullopt},
        {"no lists", {}, 0, 0, std::nullopt},
        // Favourites mode hands the favourites page's records of the issue,
        // in another order: a row finds its article by id.
        {"another order", {"413", "411"}, 2, 0, 2},
        {"another order, last", {"413", "411"}, 2, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto contents = openFromArticle(articles(c.aids), c.paths, true);
        tap(120, rowMiddle(c.row));
        auto article = top<ArticleDetailViewController>();
        if (!c.startPage) {
            // With no match the tap is ignored and the list stays on top.
            EXPECT_EQ(topViewController(), contents);
        } else {
            ASSERT_TRUE(article);
            EXPECT_EQ(article->startPage(), *c.startPage);
            EXPECT_EQ(article->articleId(), contents->arrayContents()[static_cast<size_t>(c.row)]->aid);
            EXPECT_TRUE(article->isFavorView());
            navigation().popViewControllerAnimated(false);
            advance(0.1);
        }
        // Takes the list off in both outcomes. Where an article had opened, it was popped just
        // above, so every case begins from the same screen.
        navigation().popViewControllerAnimated(false);
        advance(0.1);
    }
}

}  // namespace
