/*
 * Builds small issues on disk, opens the article screen on them in the launched app, and works it
 * by taps and swipes while the test advances the clock. writeIssue() must come first, since the
 * lists handed to the screen are read back from its files. open() or push() then shows the screen
 * and waits for the page, as the swipe helpers do for the next one. The screen has two web views
 * that take turns, so the page in view must be asked for again after a swipe. Results are read
 * from the controller, the stores and rendered pixels.
 */
#include "platform/core/Files.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/web/WebDocument.h"
#include "reader/ArticleDetailViewController.h"
#include "reader/ImageCropper.h"
#include "reader/IssueFiles.h"
#include "reader/MagContentsViewController.h"
#include "reader/PicPageStackViewController.h"
#include "reader/PicViewController.h"
#include "reader/ReadEndViewController.h"
#include "reader/TWebView.h"
#include "share/MicroblogAdapter.h"
#include "store/FavouriteDao.h"
#include "store/MagezineDao.h"
#include "store/SettingsFiles.h"
#include "storefront/SetFontView.h"
#include "tests/reader/ReaderTestSupport.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using platform::Point;
using platform::Rect;

// Window points: the status bar takes 20; the screen's view is 320 x 460 below it.
constexpr double kTop = 20;
// Frames of the controller's own views are relative to the screen's view, so they compare with
// kViewHeight; taps and pixels are window points and add kTop.
constexpr double kViewHeight = 460;
// The bottom bar's controls when shown, and a point on the text.
constexpr double kBarY = kTop + kViewHeight - 43 + 21;
// The controls tapped on the bar sit 64 points apart, at 32, 96, 160, 224 and 288; the font
// control at 160 is tapped by its literal x. Their row is 20 + 460 - 43 + 21 = 458 in the window.
constexpr double kFavouriteX = 32;
constexpr double kDayNightX = 96;
constexpr double kContentsX = 224;
constexpr double kShareX = 288;
const Point kOnTheText{160, kTop + 90};

constexpr uint32_t kIssue = 7001;
constexpr uint32_t kOtherIssue = 7002;
constexpr const char* kIssueName = "城市画报 第一期";
constexpr const char* kOtherIssueName = "城市画报 第二期";

const char* const kParagraph = "<p>清晨的湖面上飘着一层薄雾，远处的山峦若隐若现。渔民们早早地划着小船出发，"
                               "船桨拨开平静的水面，留下一道道细长的波纹。</p>";

struct TestArticle {
    std::string aid;
    std::string title;
    int pictures = 0;
};

// What a share handed on.
class RecordingAdapter : public MicroblogAdapter {
public:
    void microblogSendMethodWithText(const std::string& text, std::shared_ptr<const platform::Image> image,
        int type) override
    {
        shares.push_back({text, image, type});
    }
    struct Share {
        std::string text;
        std::shared_ptr<const platform::Image> image;
        int type;
    };
    std::vector<Share> shares;
};

class ArticleDetailTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        launch();
        // The stored day or night choice is cleared, so a test that stores none opens by day.
        platform::UserDefaults::standard().removeObject(ArticleDetailViewController::DayOrNightKey);
    }

    // An unpacked issue on the shelf: its list, page pictures, cover, and
    // for each article a file of two paragraphs, its pictures, a paragraph.
    void writeIssue(uint32_t issue, const std::string& name, const std::vector<TestArticle>& articles)
    {
        std::vector<std::string> entries;
        std::string folder = IssueFiles::issueFolder(issue);
        for (const TestArticle& a : articles) {
            entries.push_back("<article><aid>" + a.aid + "</aid><title>" + a.title + "</title><magid>" +
                std::to_string(issue) + "</magid></article>");
            readertest::writeFile(*IssueFiles::pagePicturePath(issue, a.aid, std::nullopt),
                readertest::jpegOfColour(0x336699));
            std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<articledetail>";
            xml += "<content><![CDATA[" + std::string(kParagraph) + "]]></content>";
            xml += "<content><![CDATA[" + std::string(kParagraph) + "]]></content>";
            for (int p = 1; p <= a.pictures; ++p) {
                char picture[32];
                // Numbers start at 1 and are padded to five digits, so picture 2 is pic00002.jpg.
                // The same name ends both the address in the XML and the file in the article's
                // articlemisc folder.
                std::snprintf(picture, sizeof picture, "pic%05d.jpg", p);
                xml += "<content><![CDATA[<!-- img:http://pics.example/" + std::to_string(issue) + "/" + a.aid + "/" +
                    picture + " -->]]></content>";
                readertest::writeFile(folder + "/articlemisc/" + a.aid + "/" + picture,
                    readertest::jpegOfColour(p == 1 ? 0xCC3311 : 0x1133CC, 600, 400));
            }
            // The 420-pixel table overflows the 320-point screen; the day and night test relies on
            // it when it swipes to the second article.
            if (a.aid == "102")  // wider than the screen
                xml += "<content><![CDATA[<table width=\"420\"><tr><td>宽表</td></tr></table>]]></content>";
            xml += "<content><![CDATA[<p>" + a.title + "的最后一段。</p>]]></content></articledetail>";
            readertest::writeFile(folder + "/article/" + a.aid + ".xml", xml);
        }
        readertest::writeFile(IssueFiles::articleListPath(issue), readertest::articleList(entries));
        readertest::writeFile(IssueFiles::coverPicturePath(issue), readertest::jpegOfColour(0xAA3322, 320, 420));
        // The shelf entry gives the issue its name; a favourite takes its second line from here.
        auto model = std::make_shared<MagezineSaveModel>();
        model->sid = issue;
        model->name = name;
        ASSERT_TRUE(MagezineDao().addMagezineWithMagezinSaveModel(model));
    }

    void writeFiveArticles()
    {
        // Ids are 100 plus the page number, so a test can work out an id from an index. 101 has
        // two pictures for the viewer test, and 102 gets the wide table.
        writeIssue(kIssue, kIssueName,
            {{"101", "第一篇", 2}, {"102", "第二篇", 0}, {"103", "第三篇", 1}, {"104", "第四篇", 0}, {"105", "第五篇", 0}});
    }

    static std::vector<CatalogPicModel> sequence(uint32_t issue)
    {
        std::vector<CatalogPicModel> models;
        for (const ArticleRecord& entry : ArticleListReader::readIssue(issue).entries)
            models.push_back(CatalogPicModel::fromRecord(entry));
        return models;
    }

    // Opens the article at `startPage` of the issue as the page stack does.
    std::shared_ptr<ArticleDetailViewController> open(uint32_t issue, int startPage)
    {
        auto articles = sequence(issue);
        // The helper clamps to choose the id and title, but passes startPage on unclamped so that
        // the controller's own handling is tested. With 9 on a five-article issue, shown is 5, the
        // record is at(4) with id 105, and setStartPage() still gets 9. The issue needs at least
        // one article, as std::clamp requires its upper bound to be no lower than 1.
        int shown = std::clamp(startPage, 1, static_cast<int>(articles.size()));
        const CatalogPicModel& first = articles.at(static_cast<size_t>(shown - 1));
        auto article = platform::ViewController::create<ArticleDetailViewController>("ArticleDetailViewController",
            IssueFiles::issueFolder(issue), issue, static_cast<uint32_t>(std::stoul(*first.aid)), *first.title);
        article->setArticleInfoArray(articles);
        article->setPathStringArray(std::vector<std::string>(articles.size(), IssueFiles::issueFolder(issue)));
        article->setStartPage(startPage);
        return push(article);
    }

    std::shared_ptr<ArticleDetailViewController> push(std::shared_ptr<ArticleDetailViewController> article)
    {
        navigation().pushViewController(article, true);
        advance(0.5);
        EXPECT_EQ(topViewController(), article);
        // The error is dereferenced only when the check fails, which is when there is one to read.
        EXPECT_FALSE(article->viewLoadError()) << *article->viewLoadError();
        waitForPage(*article);
        return article;
    }

    // The page of the article shown is loaded, whole.
    void waitForPage(ArticleDetailViewController& article)
    {
        // The current web view is looked up on each poll, because a swipe can change which one is
        // in use. A document alone is not enough: its body must exist and the pictures must have
        // been read, as later checks use both.
        ASSERT_TRUE(waitFor([&] {
            auto web = article.currentWebView();
            return web && web->document() && !web->isLoading() && web->document()->body() &&
                article.hasReadPictures();
        })) << "the article's page did not load";
    }

    // The reference names one of the two web views and does not follow a swipe; call shown() again
    // after the page has changed.
    static TWebView& shown(const ArticleDetailViewController& article) { return *article.currentWebView(); }
    static std::string bodyText(const TWebView& web) { return platform::WebDocument::textOf(web.document()->body()); }
    static uint32_t bodyColor(const TWebView& web)
    {
        litehtml::web_color c = web.document()->body()->get_color("color", true);
        return static_cast<uint32_t>((c.red << 16) | (c.green << 8) | c.blue);
    }
    static std::string headerTitle(const TWebView& web)
    {
        // The first label among the header's direct subviews is taken as the title. A header
        // without one gives an empty string, but the header itself must exist.
        for (const auto& subview : web.headerView()->subviews())
            if (auto* label = dynamic_cast<platform::Label*>(subview.get()))
                return label->text();
        return {};
    }

    void swipeLeft(ArticleDetailViewController& article)
    {
        input().drag({290, kTop + 250}, {40, kTop + 250}, 0.15, 8);
        advance(1.0);
        // Past an end of the issue another screen is pushed on top, and then there is no new page
        // to wait for.
        if (topViewController().get() == &article)
            waitForPage(article);
    }
    void swipeRight(ArticleDetailViewController& article)
    {
        input().drag({30, kTop + 250}, {280, kTop + 250}, 0.15, 8);
        advance(1.0);
        if (topViewController().get() == &article)
            waitForPage(article);
    }
    void showBars(ArticleDetailViewController& article)
    {
        // A tap toggles the bars, so tapping when they are already shown would hide them.
        if (!article.isShow())
            tap(kOnTheText.x, kOnTheText.y);
        ASSERT_TRUE(article.isShow());
    }

    size_t messagesShown(const std::string& text) { return platform::views::allWithText(window(), text).size(); }
};

TEST_F(ArticleDetailTest, OpensByDayWithTheTitleAboveTheTextAndTheBarsOutOfSight)
{
    writeFiveArticles();
    auto article = open(kIssue, 1);
    EXPECT_TRUE(navigation().isNavigationBarHidden());
    EXPECT_TRUE(article->isSunOrMoon());
    EXPECT_EQ(article->textColor(), "252230");
    EXPECT_EQ(article->currentIndex(), 1);
    EXPECT_EQ(article->articleId(), 101u);
    EXPECT_EQ(article->magId(), kIssue);
    EXPECT_EQ(article->articleTitle(), "第一篇");

    TWebView& web = shown(*article);
    EXPECT_EQ(&web, article->mWebView().get());
    EXPECT_EQ(bodyColor(web), 0x252230u);
    EXPECT_NE(bodyText(web).find("第一篇的最后一段"), std::string::npos);
    // The title sits just above the text and scrolls with it.
    EXPECT_EQ(headerTitle(web), "第一篇");
    Rect header = web.headerView()->frame();
    EXPECT_EQ(header.origin.y, -header.size.height);
    EXPECT_EQ(web.contentInsetTop(), header.size.height);
    // The page does not scroll sideways; the picture list is the article's.
    EXPECT_EQ(web.scrollView()->contentSize().width, web.bounds().size.width);
    ASSERT_EQ(article->articleArray().size(), 2u);
    EXPECT_TRUE(article->articleArray()[0].image);
    // Both bars out of sight, the controls named for this article.
    EXPECT_FALSE(article->isShow());
    EXPECT_EQ(article->topView()->frame().maxY(), 0);
    EXPECT_GE(article->bottomBgView()->frame().minY(), kViewHeight);
    // The labels name what a tap would do, not the present state: add to favourites, and go to
    // night while it is day.
    EXPECT_EQ(article->favoriteLabel()->text(), "添加收藏");
    EXPECT_EQ(article->articleBgLabel()->text(), "黑夜");

    render();
    keepPng("article-day");
    // Warm paper around dark ink.
    uint32_t paper = pixel(3, kTop + 300);
    // x = 3 lies in the margin left of the text, so the sample is bare paper; more red than blue
    // is what makes it warm.
    EXPECT_GT(testsupport::red(paper), 200);
    EXPECT_GT(testsupport::red(paper), testsupport::blue(paper));
    bool ink = false;
    // One row of the text is scanned in half-point steps until a dark pixel turns up. The ink's
    // red is 0x25 = 37, well under the limit of 90.
    for (double x = 10; x < 300 && !ink; x += 0.5)
        ink = testsupport::red(pixel(x, kTop + 70)) < 90;
    EXPECT_TRUE(ink);

    showBars(*article);
    render();
    keepPng("article-day-bars");
    EXPECT_EQ(article->topView()->frame().origin.y, 0);
    EXPECT_EQ(article->bottomBgView()->frame().origin.y, kViewHeight - 43);
    EXPECT_EQ(article->toptitle()->text(), "第一篇");
}

TEST_F(ArticleDetailTest, OpensByNightWhenTheStoredChoiceIsNight)
{
    writeFiveArticles();
    platform::UserDefaults::standard().setString("isSunOrMoon", "NO");
    auto article = open(kIssue, 2);
    EXPECT_FALSE(article->isSunOrMoon());
    EXPECT_EQ(article->textColor(), "717171");
    EXPECT_EQ(bodyColor(shown(*article)), 0x717171u);
    EXPECT_EQ(article->articleBgLabel()->text(), "白天");
    render();
    keepPng("article-night");
    uint32_t paper = pixel(3, kTop + 300);
    EXPECT_LT(testsupport::red(paper), 80);
    // The title stays readable on the night paper.
    bool title = false;
    // The limit of 140 is above the body text's 0x71 = 113, so the title must be drawn lighter
    // than the body text to pass.
    for (double x = 8; x < 100 && !title; x += 0.5)
        title = testsupport::red(pixel(x, kTop + 16)) > 140;
    EXPECT_TRUE(title);
    showBars(*article);
    render();
    keepPng("article-night-bars");
    // Only the exact text "YES" is day.
    navigation().popViewControllerAnimated(false);
    platform::UserDefaults::standard().setString("isSunOrMoon", "yes");
    EXPECT_FALSE(open(kIssue, 1)->isSunOrMoon());
    navigation().popViewControllerAnimated(false);
    platform::UserDefaults::standard().setString("isSunOrMoon", "YES");
    EXPECT_TRUE(open(kIssue, 1)->isSunOrMoon());
}

TEST_F(ArticleDetailTest, TheDayNightControlRecoloursBothPagesAndRemembersTheChoice)
{
    writeFiveArticles();
    auto article = open(kIssue, 1);
    // Without the swipe the second web view would have no page for bodyColor() to read. The swipe
    // also brings the second article, with its wide table, into view.
    swipeLeft(*article);  // both web views hold a page
    showBars(*article);
    tap(kDayNightX, kBarY);
    EXPECT_EQ(platform::UserDefaults::standard().string("isSunOrMoon"), "NO");
    EXPECT_FALSE(article->isSunOrMoon());
    EXPECT_EQ(article->articleBgLabel()->text(), "白天");
    EXPECT_EQ(bodyColor(*article->mWebView()), 0x717171u);
    EXPECT_EQ(bodyColor(*article->mSecondWebView()), 0x717171u);
    // Built again in its new colour, the wide page still does not scroll sideways.
    EXPECT_GT(shown(*article).contentSize().width, 320);
    // The web view's own contentSize reports the page as laid out, wider than the screen, while
    // its scroll view is held to 320. Checking both shows that the page has kept its width and
    // only the sideways scrolling is gone.
    EXPECT_EQ(shown(*article).scrollView()->contentSize().width, 320);
    render();
    keepPng("article-night-switched");

    tap(kDayNightX, kBarY);
    EXPECT_EQ(platform::UserDefaults::standard().string("isSunOrMoon"), "YES");
    EXPECT_EQ(article->articleBgLabel()->text(), "黑夜");
    EXPECT_EQ(bodyColor(*article->mWebView()), 0x252230u);
    // Later pages take the colour too.
    tap(kDayNightX, kBarY);
    swipeLeft(*article);
    EXPECT_EQ(bodyColor(shown(*article)), 0x717171u);
}

TEST_F(ArticleDetailTest, SwipesMoveThroughTheIssueInTurnsAndPastEitherEndToTheEndOfIssuePage)
{
    writeFiveArticles();
    // From the third of five: the fourth comes into the second web view, the fifth into the first.
    auto article = open(kIssue, 3);
    // The web view in use follows the distance from the start page: odd distances use the second,
    // even ones the first. From 3, page 4 is one away and page 5 two away.
    struct Step {
        bool left;
        int index;
        uint32_t articleId;
        bool second;  // in the second web view
    };
    for (const Step& step : {Step{true, 4, 104, true}, Step{true, 5, 105, false}}) {
        SCOPED_TRACE(step.index);
        swipeLeft(*article);
        EXPECT_EQ(article->currentIndex(), step.index);
        EXPECT_EQ(article->articleId(), step.articleId);
        EXPECT_EQ(article->currentWebView(), step.second ? article->mSecondWebView() : article->mWebView());
        EXPECT_EQ(headerTitle(shown(*article)), article->articleTitle());
        EXPECT_EQ(article->toptitle()->text(), article->articleTitle());
        // The new page in view, the other waiting on the right.
        auto& in = step.second ? article->secondView() : article->firstView();
        auto& out = step.second ? article->firstView() : article->secondView();
        EXPECT_EQ(in->frame(), Rect(0, 0, 320, kViewHeight));
        EXPECT_EQ(out->frame(), Rect(320, 0, 320, kViewHeight));
    }
    swipeLeft(*article);
    EXPECT_TRUE(top<ReadEndViewController>());
    EXPECT_EQ(article->currentIndex(), 5);
    // This pop removes the end-of-issue page and uncovers the article; the next pop, after the
    // pause, removes the article too, so that the second half starts from a new controller at page
    // 3.
    navigation().popViewControllerAnimated(false);
    advance(0.1);

    // Backwards from the third: the second, then the first (an odd and an
    // even distance below the start), then the end-of-issue page.
    navigation().popViewControllerAnimated(false);
    article = open(kIssue, 3);
    for (const Step& step : {Step{false, 2, 102, true}, Step{false, 1, 101, false}}) {
        SCOPED_TRACE(step.index);
        swipeRight(*article);
        EXPECT_EQ(article->currentIndex(), step.index);
        EXPECT_EQ(article->articleId(), step.articleId);
        EXPECT_EQ(article->currentWebView(), step.second ? article->mSecondWebView() : article->mWebView());
        auto& in = step.second ? article->secondView() : article->firstView();
        auto& out = step.second ? article->firstView() : article->secondView();
        EXPECT_EQ(in->frame(), Rect(0, 0, 320, kViewHeight));
        // After a backward swipe the spare view is parked on the right as well, at x = 320, and
        // not on the left.
        EXPECT_EQ(out->frame(), Rect(320, 0, 320, kViewHeight));
    }
    swipeRight(*article);
    EXPECT_TRUE(top<ReadEndViewController>());
}

TEST_F(ArticleDetailTest, InFavouritesModeTheSwipesStopAtBothEndsAndBackGoesToTheMainScreen)
{
    writeFiveArticles();
    writeIssue(kOtherIssue, kOtherIssueName, {{"201", "另一期的文章", 0}});
    // Two favourites of two issues, as the favourites page hands them over.
    std::vector<CatalogPicModel> favourites = {{"103", std::to_string(kIssue), "第三篇", std::nullopt},
        {"201", std::to_string(kOtherIssue), "另一期的文章", std::nullopt}};
    auto article = platform::ViewController::create<ArticleDetailViewController>("ArticleDetailViewController",
        IssueFiles::issueFolder(kIssue), kIssue, 103u, std::string("第三篇"));
    // Both pairs of lists are filled, and setIsFavorView(true) decides which pair the paging uses.
    // The count of 2 and the id 201 below can come only from the favourites, as the issue's own
    // list has five articles, 101 to 105.
    article->setFavorArticleInfoArray(favourites);
    article->setFavorPathStringArray({IssueFiles::issueFolder(kIssue), IssueFiles::issueFolder(kOtherIssue)});
    article->setArticleInfoArray(sequence(kIssue));
    article->setPathStringArray(std::vector<std::string>(5, IssueFiles::issueFolder(kIssue)));
    article->setIsFavorView(true);
    article->setStartPage(1);
    push(article);
    ASSERT_TRUE(article->isFavouritesMode());
    EXPECT_EQ(article->articleCount(), 2);
    EXPECT_EQ(article->articleId(), 103u);

    // In an issue this swipe would bring up the end-of-issue page; here the article stays on top
    // with its index unchanged.
    swipeRight(*article);
    EXPECT_EQ(topViewController(), article);
    EXPECT_EQ(article->currentIndex(), 1);

    swipeLeft(*article);
    EXPECT_EQ(article->currentIndex(), 2);
    EXPECT_EQ(article->articleId(), 201u);
    EXPECT_EQ(article->magId(), kOtherIssue);
    EXPECT_NE(bodyText(shown(*article)).find("另一期的文章的最后一段"), std::string::npos);
    // The favourites page's body: no family of its own, no breaking inside words.
    EXPECT_EQ(shown(*article).document()->html().rfind("<body style='background-color: transparent;color:252230;"
                                                       "-webkit-text-size-adjust: 102%;line-height:25px;text-indent:1em;'>",
                  0),
        0u);

    swipeLeft(*article);
    EXPECT_EQ(topViewController(), article);
    EXPECT_EQ(article->currentIndex(), 2);

    showBars(*article);
    // Back clears the stack down to the first controller and shows the navigation bar again, which
    // is hidden while an article is open.
    tap(30, kTop + 22);
    EXPECT_EQ(topViewController(), navigation().viewControllers().front());
    EXPECT_FALSE(navigation().isNavigationBarHidden());
}

TEST_F(ArticleDetailTest, AStartPageOutsideTheListOpensAtItsNearerEndAndNoListShowsTheNamedArticle)
{
    writeFiveArticles();
    struct Case {
        int startPage;
        int index;
    };
    // 0 and -3 fall below the first page and give 1; 9 is past the fifth and gives 5, so the id is
    // 100 + 5 = 105.
    for (const Case& c : {Case{0, 1}, Case{-3, 1}, Case{9, 5}}) {
        SCOPED_TRACE(c.startPage);
        auto article = open(kIssue, c.startPage);
        EXPECT_EQ(article->currentIndex(), c.index);
        EXPECT_EQ(article->articleId(), 100u + static_cast<uint32_t>(c.index));
        navigation().popViewControllerAnimated(false);
        advance(0.1);
    }
    // Lists shorter than the articles and no list at all.
    auto article = platform::ViewController::create<ArticleDetailViewController>("ArticleDetailViewController",
        IssueFiles::issueFolder(kIssue), kIssue, 104u, std::string("第四篇"));
    // No lists are set, so the id and title given at creation are what the screen has to show.
    // With a count of 0 there is no neighbour, and the first swipe goes to the end-of-issue page.
    push(article);
    EXPECT_EQ(article->articleCount(), 0);
    EXPECT_EQ(article->articleId(), 104u);
    EXPECT_EQ(headerTitle(shown(*article)), "第四篇");
    EXPECT_NE(bodyText(shown(*article)).find("第四篇的最后一段"), std::string::npos);
    swipeLeft(*article);
    EXPECT_TRUE(top<ReadEndViewController>());
}

TEST_F(ArticleDetailTest, ATapOnAPictureOpensTheViewerAtThatPictureAndBackReturnsToTheArticle)
{
    writeFiveArticles();
    // The second picture cannot be read: it keeps its place in the viewer's list.
    std::string folder = IssueFiles::issueFolder(kIssue);
    readertest::writeFile(folder + "/articlemisc/101/pic00002.jpg", "not a picture");
    auto article = open(kIssue, 1);
    TWebView& web = shown(*article);
    auto pictures = web.document()->root()->select_all("img");
    ASSERT_EQ(pictures.size(), 2u);

    Rect frame = platform::WebDocument::frameOf(pictures[1]);
    // Scrolls the picture's top to 100 points below the view's top. The check on at.y then makes
    // sure that the tap falls inside the view, which ends at 480 in the window.
    web.setContentOffset({0, frame.origin.y - 100});
    // Page units become view points and then, with nullptr as the target, window points, which is
    // what tap() takes.
    Point at = web.convertPointToView(web.viewPointFromPage(frame.center()), nullptr);
    ASSERT_LT(at.y, 470);
    tap(at.x, at.y);
    ASSERT_TRUE(waitFor([&] { return top<ImageCropper>() != nullptr; }));
    advance(0.5);
    auto viewer = top<ImageCropper>();
    // The viewer counts from 0, so the second picture is 1. The unreadable one is a null entry; if
    // it were left out, the indexes of pictures after it would shift.
    EXPECT_EQ(viewer->index(), 1);
    ASSERT_EQ(viewer->picArray().size(), 2u);
    EXPECT_TRUE(viewer->picArray()[0]);
    EXPECT_FALSE(viewer->picArray()[1]);
    // The article did not navigate away.
    EXPECT_TRUE(shown(*article).document());
    EXPECT_FALSE(shown(*article).isLoading());

    navigation().popViewControllerAnimated(false);
    advance(0.5);
    EXPECT_EQ(topViewController(), article);
    EXPECT_EQ(article->currentIndex(), 1);
}

TEST_F(ArticleDetailTest, AFavouriteIsOfOneArticleInOneIssueAndStaysThroughSwipes)
{
    writeIssue(kIssue, kIssueName, {{"100", "同号的文章", 0}, {"102", "第二篇", 0}});
    writeIssue(kOtherIssue, kOtherIssueName, {{"100", "另一期同号的文章", 0}});
    int posts = 0;
    auto observation = platform::NotificationCenter::defaultCenter().addObserver("getBookFromDao2",
        [&](const platform::Notification& n) {
            // The count goes up whether a favourite is added or removed: one for the first tap,
            // then an add and a removal in the other issue make 3.
            ++posts;
            EXPECT_EQ(n.object, nullptr);
        });

    auto article = open(kIssue, 1);
    showBars(*article);
    input().tap({kFavouriteX, kBarY});
    // A short step, as the message lasts half a second; the later 0.5 brings the total to 0.6 and
    // the message is gone.
    advance(0.1);
    EXPECT_EQ(messagesShown("收藏成功！"), 1u);
    EXPECT_EQ(article->favoriteLabel()->text(), "取消收藏");
    EXPECT_EQ(posts, 1);
    auto stored = FavouriteDao().getAllTheMagezine();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->aid, 100u);
    EXPECT_EQ(stored[0]->magid, kIssue);
    EXPECT_EQ(stored[0]->title, "同号的文章");
    EXPECT_EQ(stored[0]->subhead, kIssueName);
    advance(0.5);
    EXPECT_EQ(messagesShown("收藏成功！"), 0u);

    // Away and back: still a favourite.
    swipeLeft(*article);
    EXPECT_EQ(article->favoriteLabel()->text(), "添加收藏");
    swipeRight(*article);
    EXPECT_EQ(article->favoriteLabel()->text(), "取消收藏");
    navigation().popViewControllerAnimated(false);
    advance(0.1);

    // The same article id of another issue is not that favourite.
    auto other = open(kOtherIssue, 1);
    EXPECT_EQ(other->favoriteLabel()->text(), "添加收藏");
    showBars(*other);
    tap(kFavouriteX, kBarY);
    ASSERT_EQ(FavouriteDao().getAllTheMagezine().size(), 2u);
    tap(kFavouriteX, kBarY);
    EXPECT_EQ(other->favoriteLabel()->text(), "添加收藏");
    stored = FavouriteDao().getAllTheMagezine();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->magid, kIssue);
    EXPECT_EQ(posts, 3);

    // An issue not on the shelf: no second line.
    MagezineDao().deleteMagezineWithSid(kOtherIssue);
    // The shelf entry is gone but the issue's files remain, so the open article can still be
    // stored; there is no name left to fill the subhead, and it stays unset.
    tap(kFavouriteX, kBarY);
    auto unshelved = FavouriteDao().getTheMagezineWithAid(100, kOtherIssue);
    ASSERT_TRUE(unshelved);
    EXPECT_FALSE(unshelved->subhead);
}

TEST_F(ArticleDetailTest, OneOverlayMessageShowsAtATimeAndEachGoesAfterHalfASecond)
{
    writeFiveArticles();
    auto article = open(kIssue, 1);
    showBars(*article);
    input().tap({kFavouriteX, kBarY});
    advance(0.3);
    ASSERT_EQ(messagesShown("收藏成功！"), 1u);
    auto first = article->favorAlertView();
    EXPECT_EQ(first->frame(), Rect(110, kViewHeight / 2 + 100, 120, 30));

    input().tap({kFavouriteX, kBarY});
    // 0.35 seconds after the first tap its message would still have time left, so its absence
    // shows that the second message removed it.
    advance(0.05);
    EXPECT_EQ(messagesShown("收藏成功！"), 0u);
    EXPECT_EQ(messagesShown("取消收藏成功！"), 1u);
    EXPECT_FALSE(first->superview());
    // The first message's time is up: the second stays its own half second.
    advance(0.25);
    // At 0.60 seconds the first message's half second has passed, while the second is 0.30 old. If
    // the first one's timer removed whatever message was showing, the second would be lost here.
    // After another 0.3 it is 0.60 old and gone.
    EXPECT_EQ(messagesShown("取消收藏成功！"), 1u);
    advance(0.3);
    EXPECT_EQ(messagesShown("取消收藏成功！"), 0u);
    EXPECT_FALSE(article->favorAlertView());
}

TEST_F(ArticleDetailTest, TheBarsShowOnATapHideOnTheNextAndWhenTheTextIsDragged)
{
    writeFiveArticles();
    auto article = open(kIssue, 1);
    tap(kOnTheText.x, kOnTheText.y);
    EXPECT_TRUE(article->isShow());
    EXPECT_EQ(article->topView()->frame().origin.y, 0);
    tap(kOnTheText.x, kOnTheText.y);
    EXPECT_FALSE(article->isShow());
    // Hidden positions lie outside the 460-point view: the top bar moves up by its height of 44,
    // and the bottom one goes to 520, 60 below the edge.
    EXPECT_EQ(article->topView()->frame().origin.y, -44);
    EXPECT_EQ(article->bottomBgView()->frame().origin.y, kViewHeight + 60);

    tap(kOnTheText.x, kOnTheText.y);
    ASSERT_TRUE(article->isShow());
    input().drag({160, kTop + 350}, {160, kTop + 150}, 0.3, 10);
    advance(1.0);
    EXPECT_FALSE(article->isShow());
    EXPECT_EQ(article->topView()->frame().origin.y, -44);
    EXPECT_EQ(shown(*article).frame().size.height, kViewHeight - 10);
    EXPECT_GT(shown(*article).contentOffset().y, 0);
    EXPECT_TRUE(navigation().isNavigationBarHidden());
}

TEST_F(ArticleDetailTest, FromThePageStackBackReturnsToIt)
{
    writeFiveArticles();
    auto stack = platform::ViewController::create<PicPageStackViewController>("PicPageStackViewController", kIssue,
        std::string(kIssueName));
    navigation().pushViewController(stack, true);
    advance(0.5);
    // getToPage() is given an article id and not a position; the tap on the page then opens that
    // article at its place in the issue, index 3.
    stack->getToPage(103);
    tap(160, kTop + 250);
    auto article = top<ArticleDetailViewController>();
    ASSERT_TRUE(article);
    waitForPage(*article);
    EXPECT_EQ(article->articleId(), 103u);
    EXPECT_EQ(article->currentIndex(), 3);
    swipeLeft(*article);
    showBars(*article);
    tap(22, kTop + 22);
    // Although the article screen has moved on to 104, back returns to the same stack controller,
    // and the navigation bar stays hidden, unlike on the way back from favourites.
    EXPECT_EQ(topViewController(), stack);
    EXPECT_TRUE(navigation().isNavigationBarHidden());
}

TEST_F(ArticleDetailTest, TheContentsControlHandsTheListsOn)
{
    writeFiveArticles();
    auto article = open(kIssue, 2);
    showBars(*article);
    tap(kContentsX, kBarY);
    auto contents = top<MagContentsViewController>();
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->magID(), kIssue);
    EXPECT_EQ(contents->articleInfoArray(), article->articleInfoArray());
    EXPECT_EQ(contents->pathStringArray(), article->pathStringArray());
    EXPECT_FALSE(contents->isFavorView());
}

TEST_F(ArticleDetailTest, ShareHandsTheAdapterTheTextNamingTheIssueAndItsCover)
{
    writeFiveArticles();
    // Both settings go into the share text, the name after the @ and the site before the issue's
    // path, so they are set before the tap. They are shared settings and are unset at the end to
    // keep them from other tests.
    platform::Settings::shared().set("share_account_name", "城市画报");
    platform::Settings::shared().set("share_site_url", "http://www.example.com");
    auto article = open(kIssue, 1);
    auto adapter = platform::ViewController::create<RecordingAdapter>();
    article->setMicroblogShareView(adapter);
    showBars(*article);
    tap(kShareX, kBarY);
    ASSERT_EQ(adapter->shares.size(), 1u);
    EXPECT_EQ(adapter->shares[0].text,
        "@城市画报 我刚刚阅读了_城市画报 第一期_觉得内容很精彩,推荐给大家！分享自:http://www.example.com/m/x/7001/");
    ASSERT_TRUE(adapter->shares[0].image);
    EXPECT_EQ(adapter->shares[0].image->pixelWidth(), 320);
    EXPECT_EQ(adapter->shares[0].type, 0);

    // No cover: the share goes on without a picture.
    platform::files::removeRecursively(IssueFiles::coverPicturePath(kIssue));
    // The cover is looked up anew for this share, so removing its file is enough for the image to
    // be null while the share itself still goes through.
    tap(kShareX, kBarY);
    ASSERT_EQ(adapter->shares.size(), 2u);
    EXPECT_FALSE(adapter->shares[1].image);
    platform::Settings::shared().unset("share_account_name");
    platform::Settings::shared().unset("share_site_url");
}

TEST_F(ArticleDetailTest, TheChosenFontSizeSizesTheTextAndAConfirmedSizeReachesThePagesAtOnce)
{
    writeFiveArticles();
    // The size is stored before open(), so the page is built with it. The percentage is 6 times
    // the size, 32 x 6 = 192, and 16 x 1.92 = 30.72 gives 31.
    ASSERT_TRUE(SettingsFiles::setFontSize(32));
    auto article = open(kIssue, 1);
    auto body = shown(*article).document()->body();
    EXPECT_EQ(body->get_font_size(), 31);  // 16 px at 192 %
    double tall = shown(*article).contentSize().height;

    // The font control opens the panel over the whole navigation view; its
    // confirmed size reaches the page at once and the pages that follow.
    showBars(*article);
    tap(160, kBarY);
    auto found = platform::views::all(window(), [](platform::View& v) { return dynamic_cast<SetFontView*>(&v) != nullptr; });
    ASSERT_EQ(found.size(), 1u);
    auto* panel = static_cast<SetFontView*>(found[0]);
    EXPECT_EQ(panel->superview(), navigation().view().get());
    EXPECT_EQ(panel->frame().size, navigation().view()->frame().size);
    EXPECT_EQ(panel->mLabel()->text(), "32");
    // The value-changed event is sent by hand, in place of a finger on the slider. 10.4 is stored
    // as 10 after the confirming tap, and 60% of 16 is 9.6, which gives a text size of 10.
    panel->mSlider()->setValue(10.4);
    panel->mSlider()->sendActionsForControlEvents(platform::ControlEventValueChanged);
    render();
    keepPng("article-font-panel");
    tapView(*platform::views::withText(*panel, "确定"));
    EXPECT_TRUE(platform::views::all(window(), [](platform::View& v) { return dynamic_cast<SetFontView*>(&v); }).empty());
    EXPECT_EQ(SettingsFiles::fontSize(), 10);
    EXPECT_EQ(shown(*article).document()->body()->get_font_size(), 10);  // 16 px at 60 %
    EXPECT_LT(shown(*article).contentSize().height, tall);
    swipeLeft(*article);
    // This page loads after the panel has closed, so the new size holds for pages built later as
    // well.
    EXPECT_EQ(shown(*article).document()->body()->get_font_size(), 10);
}

}  // namespace
