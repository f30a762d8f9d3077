/*
 * Drives the magazine page reader with simulated touches in a launched app and checks the pages,
 * title bar, notices and navigation that result. A test first puts an issue on disk, either by
 * downloading the sample from the fixture's server or by writing the files itself, and only then
 * calls open, because the reader builds its pages from those files. Time moves through advance, so
 * a check can stand before or after a turn or notice has run its course. Two readings are kept
 * apart: shownIndex asks the page on display, while counter reads a label that is set when a page
 * is built.
 */
#include "platform/core/NotificationCenter.h"
#include "platform/core/Files.h"
#include "platform/graphics/Image.h"
#include "platform/media/SystemSound.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageCurlView.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "reader/ArticleDetailViewController.h"
#include "reader/IssueFiles.h"
#include "reader/MagContentsViewController.h"
#include "reader/PicPageStackViewController.h"
#include "reader/PicViewController.h"
#include "store/DownloadService.h"
#include "store/MagezineDao.h"
#include "store/SettingsFiles.h"
#include "tests/reader/ReaderTestSupport.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

namespace {

using platform::Point;

// The sample issue the tests read: the newest of a long-running title. Its
// list has the lead article on two pages (page1, page2), then three more.
constexpr uint32_t kIssue = 1008;
constexpr const char* kIssueName = "样刊 第八期";

// Window points: the status bar takes 20, the title bar the next 40.
constexpr double kTop = 20;
// The pages begin at window y 60 and are 420 high, so their middle is 60 + 210 = 270, well clear
// of the title bar.
constexpr double kPagesMiddleY = 60 + 210;

class PicPageStackTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        launch();
    }

    // Downloads and unpacks a sample issue through the app's download service.
    void installSampleIssue(uint32_t sid)
    {
        // The record goes into the store before the task is queued, and both use the same model.
        // The archive address is formed from the id, so 1008 asks the server for 1008.zip.
        auto model = std::make_shared<MagezineSaveModel>();
        model->sid = sid;
        model->name = kIssueName;
        model->fileUrl = server_->baseUrl() + "/pelorareader/package/" + std::to_string(sid) + ".zip";
        ASSERT_TRUE(MagezineDao().addMagezineWithMagezinSaveModel(model));
        bool finished = false;
        // Registered before the task is added, so the notification cannot slip by unseen. The
        // observation is declared after the flag its lambda writes to, and is therefore destroyed
        // before it.
        auto observation = platform::NotificationCenter::defaultCenter().addObserver("downloadFinished",
            [&](const platform::Notification&) { finished = true; });
        app().mDownloadService()->addDownloadTask(model);
        ASSERT_TRUE(waitFor([&] { return finished; }, 60)) << "the sample issue did not arrive";
        // The notification alone does not prove the archive was unpacked; the article list on disk
        // does.
        ASSERT_TRUE(platform::files::exists(IssueFiles::articleListPath(sid)));
    }

    std::shared_ptr<PicPageStackViewController> open(uint32_t sid, const std::string& name = kIssueName)
    {
        auto stack = platform::ViewController::create<PicPageStackViewController>("PicPageStackViewController", sid, name);
        navigation().pushViewController(stack, true);
        // Lets the animated push finish, so that later touches land on the reader and not on a
        // screen still in transition.
        advance(0.5);
        EXPECT_EQ(topViewController(), stack);
        // The streamed message is evaluated only when the expectation fails, so the error is
        // dereferenced only when there is one.
        EXPECT_FALSE(stack->viewLoadError()) << *stack->viewLoadError();
        return stack;
    }

    // Takes the page on display from the front of the page controller's list. The reference cast
    // throws std::bad_cast if another kind of controller stands there. Call this again after a
    // turn instead of keeping the reference, as the front page may then be a different object.
    static PicViewController& shownPage(const PicPageStackViewController& stack)
    {
        return dynamic_cast<PicViewController&>(*stack.pageController()->viewControllers().front());
    }
    // Page 0 is the cover, so page n shows entry n - 1 of arrayXML: page 3 belongs to
    // arrayXML()[2].
    static size_t shownIndex(const PicPageStackViewController& stack) { return shownPage(stack).pageIndex; }
    // The label counts from one, so index 1 of six pages reads 2/6. It follows the page built
    // last, which after an abandoned turn is not the one on display.
    static std::string counter(const PicPageStackViewController& stack) { return stack.labelContents()->text(); }

    // A finger across the pages, fast enough to complete the turn.
    void turnForward() { swipe(290, 30); }
    void turnBack() { swipe(30, 290); }
    // A leftward stroke, as from 290 to 30, turns forward and a rightward one turns back. The
    // second added after the drag lets the curl finish, so callers see the settled page.
    void swipe(double fromX, double toX)
    {
        input().drag({fromX, kPagesMiddleY}, {toX, kPagesMiddleY}, 0.2, 8);
        advance(1.0);
    }

    size_t noticesShown()
    {
        // Counts by text across the whole window and not through overLayer, which points at one
        // view at most and would hide a second notice left on screen.
        return platform::views::allWithText(window(), PicPageStackViewController::EndNotice).size();
    }
};

// Sound is switched on beforehand, so an unchanged play count shows that building the cover is
// silent by rule and not because of the setting.
TEST_F(PicPageStackTest, OpensOnTheCoverWithTheIssueNameSilently)
{
    installSampleIssue(kIssue);
    ASSERT_TRUE(SettingsFiles::setPageTurnSound(true));
    int historyPosts = 0;
    // The observer is in place before the reader opens, since the single history post is expected
    // during opening. It must carry no object.
    auto observation = platform::NotificationCenter::defaultCenter().addObserver("changeHistoryTable",
        [&](const platform::Notification& n) {
            ++historyPosts;
            EXPECT_EQ(n.object, nullptr);
        });
    uint64_t plays = platform::SystemSound::playCount();

    auto stack = open(kIssue);
    EXPECT_EQ(platform::SystemSound::playCount(), plays);
    EXPECT_EQ(historyPosts, 1);
    EXPECT_TRUE(navigation().isNavigationBarHidden());
    ASSERT_TRUE(stack->soundFileObject());
    EXPECT_FALSE(stack->readFailure());

    // The lead article's two pages, then three more: five entries, four articles.
    ASSERT_EQ(stack->arrayXML().size(), 5u);
    EXPECT_EQ(stack->arrayContent().size(), 4u);
    // Six pages are the cover plus one for each of the five entries; the article that fills two
    // pages is not merged here as it is in arrayContent.
    ASSERT_EQ(stack->pageContent().size(), 6u);
    EXPECT_EQ(stack->pageContent()[0], IssueFiles::coverPicturePath(kIssue));
    for (const auto& path : stack->pageContent())
        EXPECT_TRUE(platform::files::exists(path)) << path;
    EXPECT_EQ(stack->labelTitle()->text(), kIssueName);
    EXPECT_EQ(counter(*stack), "1/6");
    EXPECT_EQ(shownIndex(*stack), 0u);
    // The frame is in the reader's own view, which starts below the status bar: y 40 there is y 60
    // in the window.
    EXPECT_EQ(stack->pageController()->view()->frame(), platform::Rect(0, 40, 320, 420));

    // The cover fills the pages; the title bar is the bar's blue.
    render();
    keepPng("pagestack-cover");
    ASSERT_TRUE(shownPage(*stack).ShowImage()->image());
    EXPECT_TRUE(shownPage(*stack).buttonClick()->isHidden());
    // Window y 56 lies in the title bar, which ends at 60. The low byte of a pixel is blue and the
    // third byte red, so the check asks for more blue than red and does not depend on an exact
    // shade.
    uint32_t bar = pixel(160, kTop + 36);
    EXPECT_GT(bar & 0xFF, (bar >> 16) & 0xFF) << std::hex << bar;
    EXPECT_NE(pixel(160, kPagesMiddleY), 0xFFFBF8F2u);
}

TEST_F(PicPageStackTest, BuildingAPageSetsTheTitleTheCounterAndTheSound)
{
    installSampleIssue(kIssue);
    for (bool sound : {false, true}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        // Set before the reader is opened, so each round runs with its own setting from the start.
        ASSERT_TRUE(SettingsFiles::setPageTurnSound(sound));
        auto stack = open(kIssue);
        // Play counts are compared with this baseline, because the counter runs on across rounds
        // and tests.
        uint64_t plays = platform::SystemSound::playCount();

        turnForward();
        EXPECT_EQ(shownIndex(*stack), 1u);
        EXPECT_EQ(counter(*stack), "2/6");
        // Page 1 is the first page after the cover, so its title comes from entry 0.
        EXPECT_EQ(stack->labelTitle()->text(), *stack->arrayXML()[0].title);
        turnForward();
        EXPECT_EQ(shownIndex(*stack), 2u);
        EXPECT_EQ(counter(*stack), "3/6");
        EXPECT_EQ(platform::SystemSound::playCount() - plays, sound ? 2u : 0u);
        EXPECT_FALSE(shownPage(*stack).buttonClick()->isHidden());
        render();
        keepPng(sound ? "pagestack-page3" : "pagestack-page3-silent");

        // A turn started and given up leaves the labels of the page built for it.
        input().down(1, {300, kPagesMiddleY});
        input().move(1, {290, kPagesMiddleY});
        input().wait(0.2);
        input().move(1, {280, kPagesMiddleY});
        input().wait(0.2);
        input().up(1, {280, kPagesMiddleY});
        advance(1.0);
        EXPECT_EQ(shownIndex(*stack), 2u);
        EXPECT_EQ(counter(*stack), "4/6");
        EXPECT_EQ(platform::SystemSound::playCount() - plays, sound ? 3u : 0u);

        // Turning back builds page 1, which brings the label and the displayed page into agreement
        // again.
        turnBack();
        EXPECT_EQ(shownIndex(*stack), 1u);
        EXPECT_EQ(counter(*stack), "2/6");
        // Returns to the first screen, so the next round pushes a fresh reader instead of stacking
        // it on this one.
        navigation().popViewControllerAnimated(false);
    }
}

TEST_F(PicPageStackTest, MidCurlTheNextPageShowsUnderTheFold)
{
    installSampleIssue(kIssue);
    auto stack = open(kIssue);
    // The finger goes down and moves left in seven steps, 290 down to 170, and stays down. The
    // curl can then be examined half-way, between the bounds 0.1 and 0.9, without racing an
    // animation.
    input().down(1, {300, 420});
    for (double x = 290; x >= 170; x -= 20)
        input().move(1, {x, 400});
    ASSERT_TRUE(stack->pageController()->isTurning());
    auto curl = stack->pageController()->curlView();
    ASSERT_TRUE(curl);
    EXPECT_TRUE(curl->turningPage() && curl->underPage());
    EXPECT_GT(curl->progress(), 0.1);
    EXPECT_LT(curl->progress(), 0.9);
    render();
    keepPng("pagestack-midcurl");
    // The title bar stays above the curl.
    uint32_t bar = pixel(160, kTop + 36);
    EXPECT_GT(bar & 0xFF, (bar >> 16) & 0xFF) << std::hex << bar;
    // Lifting the finger ends the gesture, and after a second no turn may remain under way,
    // whichever way it was settled.
    input().up(1, {170, 400});
    advance(1.0);
    EXPECT_FALSE(stack->pageController()->isTurning());
}

TEST_F(PicPageStackTest, TurningPastEitherEndShowsTheNoticeOnce)
{
    installSampleIssue(kIssue);
    auto stack = open(kIssue);

    // On the cover a tap on the left half turns back: there is nothing there.
    input().tap({60, kPagesMiddleY});
    ASSERT_TRUE(stack->overLayer());
    EXPECT_EQ(stack->overLayer()->frame(), platform::Rect(110, 185, 94, 42));
    EXPECT_EQ(noticesShown(), 1u);
    render();
    keepPng("pagestack-notice");
    // This second tap comes while the first notice is still up and must not add another.
    input().tap({60, kPagesMiddleY - 100});
    EXPECT_EQ(noticesShown(), 1u);
    // Steps just past the notice's lifetime, so the checks below do not sit on the boundary
    // itself.
    advance(PicPageStackViewController::EndNoticeDuration + 0.05);
    EXPECT_FALSE(stack->overLayer());
    EXPECT_EQ(noticesShown(), 0u);
    EXPECT_EQ(shownIndex(*stack), 0u);

    // And forward from the last page.
    stack->getToPage(IssueFiles::articleIdNumber(*stack->arrayXML().back().aid).value());
    ASSERT_EQ(shownIndex(*stack), 5u);
    turnForward();
    EXPECT_EQ(shownIndex(*stack), 5u);
    EXPECT_FALSE(stack->overLayer());  // shown while the finger moved, gone since
    // The finger is held down here because a full swipe with its extra second outlasts the notice,
    // as the check above shows.
    input().down(1, {290, kPagesMiddleY});
    input().move(1, {250, kPagesMiddleY});
    EXPECT_EQ(noticesShown(), 1u);
    input().up(1, {250, kPagesMiddleY});
    advance(1.0);
    EXPECT_EQ(noticesShown(), 0u);
}

TEST_F(PicPageStackTest, TheTitleBarsEndsKeepTheirTapsFromThePages)
{
    installSampleIssue(kIssue);
    auto stack = open(kIssue);
    auto& recognizers = stack->pageController()->gestureRecognizers();
    // The order matters to the code below, which takes the pan first and the tap second.
    ASSERT_EQ(recognizers.size(), 2u);
    for (const auto& r : recognizers) {
        EXPECT_EQ(r->view(), stack->view().get());
        EXPECT_EQ(r->delegate().get(), static_cast<platform::GestureRecognizerDelegate*>(stack.get()));
    }
    auto pan = recognizers[0];
    auto pageTap = recognizers[1];
    ASSERT_TRUE(std::dynamic_pointer_cast<platform::TapGestureRecognizer>(pageTap));
    struct Case {
        double x, y;  // in the page stack's view
        bool tapReceives;
    } cases[] = {
        {60, 20, false}, {84, 39, false}, {300, 20, false}, {251, 0, false},
        {150, 20, true}, {85, 20, true}, {250, 20, true}, {60, 40, true}, {300, 200, true},
    };
    for (const auto& c : cases) {
        // Touches are given in window points, so the status bar's 20 is added to the view's y. The
        // pan accepts the same points, so a drag may start on the controls.
        platform::Touch touch(1, &window(), {c.x, c.y + kTop}, 0, 1);
        EXPECT_EQ(stack->gestureRecognizerShouldReceiveTouch(*pageTap, touch), c.tapReceives) << c.x << "," << c.y;
        EXPECT_TRUE(stack->gestureRecognizerShouldReceiveTouch(*pan, touch)) << c.x << "," << c.y;
    }

    // By touch: on page 3, taps beside the controls do nothing; a tap in
    // the band's middle (left half) turns back.
    turnForward();
    turnForward();
    ASSERT_EQ(shownIndex(*stack), 2u);
    tap(78, kTop + 20);
    tap(318, kTop + 20);
    EXPECT_EQ(shownIndex(*stack), 2u);
    EXPECT_EQ(topViewController(), stack);
    tap(150, kTop + 20);
    EXPECT_EQ(shownIndex(*stack), 1u);
}

TEST_F(PicPageStackTest, ATapOnAnArticlePageOpensItsArticle)
{
    installSampleIssue(kIssue);
    auto stack = open(kIssue);
    const std::string folder = IssueFiles::issueFolder(kIssue);

    // On the cover a tap turns the page instead.
    tap(240, kPagesMiddleY);
    ASSERT_EQ(shownIndex(*stack), 1u);

    struct Case {
        size_t page;
        int startPage;  // the lead article's two pages both open it at 1
    } cases[] = {{1, 1}, {2, 1}, {3, 2}, {5, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // A jump lands on the first page that carries the id. Page 2 shares its id with page 1, so
        // it can be reached only by the extra turn that follows.
        stack->getToPage(IssueFiles::articleIdNumber(*stack->arrayXML()[c.page - 1].aid).value());
        if (c.page == 2)
            turnForward();
        ASSERT_EQ(shownIndex(*stack), c.page);
        const CatalogPicModel& entry = stack->arrayXML()[c.page - 1];
        tap(160, kPagesMiddleY);
        auto article = top<ArticleDetailViewController>();
        ASSERT_TRUE(article);
        EXPECT_EQ(article->magazineFilePath(), folder);
        EXPECT_EQ(article->magId(), kIssue);
        EXPECT_EQ(article->articleId(), IssueFiles::articleIdNumber(*entry.aid).value());
        EXPECT_EQ(article->articleTitle(), *entry.title);
        EXPECT_EQ(article->startPage(), c.startPage);
        EXPECT_EQ(article->articleInfoArray(), stack->arrayContent());
        // The folder is repeated once for each of the five list entries, not for each of the four
        // articles.
        EXPECT_EQ(article->pathStringArray(), std::vector<std::string>(5, folder));
        EXPECT_EQ(article->picViewController(), stack);
        EXPECT_FALSE(article->isFavorView());
        // The article view keeps the bar hidden too.
        EXPECT_TRUE(navigation().isNavigationBarHidden());
        navigation().popViewControllerAnimated(false);
        advance(0.1);
        EXPECT_TRUE(navigation().isNavigationBarHidden());
    }

    // The read button opens it too.
    tapView(*shownPage(*stack).buttonClick());
    EXPECT_TRUE(top<ArticleDetailViewController>());
}

TEST_F(PicPageStackTest, TheBackAndContentsControls)
{
    installSampleIssue(kIssue);
    auto stack = open(kIssue);
    tap(283, kTop + 20);
    auto contents = top<MagContentsViewController>();
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->magID(), kIssue);
    EXPECT_EQ(contents->picViewController(), stack);
    navigation().popViewControllerAnimated(false);
    advance(0.1);

    tap(30, kTop + 20);
    EXPECT_EQ(topViewController(), navigation().viewControllers().front());
    // The reader has been popped, leaving only the first screen, and the navigation bar it had
    // hidden is back.
    EXPECT_EQ(navigation().viewControllers().size(), 1u);
    EXPECT_FALSE(navigation().isNavigationBarHidden());
}

TEST_F(PicPageStackTest, AJumpTurnsToTheArticlesFirstPageWithoutAnimation)
{
    installSampleIssue(kIssue);
    ASSERT_TRUE(SettingsFiles::setPageTurnSound(true));
    auto stack = open(kIssue);
    auto aidOf = [&](size_t entry) { return IssueFiles::articleIdNumber(*stack->arrayXML()[entry].aid).value(); };
    uint64_t plays = platform::SystemSound::playCount();

    // Entry 3 sits on page 4 because the cover comes first, hence 5/6. The checks follow with no
    // advance, so the jump must be complete when the call returns.
    stack->getToPage(aidOf(3));
    EXPECT_FALSE(stack->pageController()->isTurning());
    EXPECT_EQ(shownIndex(*stack), 4u);
    EXPECT_EQ(counter(*stack), "5/6");
    // The page shown already: built (and heard) again, nothing turns.
    stack->getToPage(aidOf(3));
    EXPECT_EQ(shownIndex(*stack), 4u);
    EXPECT_EQ(platform::SystemSound::playCount() - plays, 2u);
    // Back to the lead article's first page, not its second.
    stack->getToPage(aidOf(1));
    EXPECT_EQ(shownIndex(*stack), 1u);
    EXPECT_EQ(counter(*stack), "2/6");
    // An id no entry carries changes nothing.
    stack->getToPage(999999);
    EXPECT_EQ(shownIndex(*stack), 1u);
    // Three jumps found their article and each played once; the unknown id builds nothing and adds
    // no sound.
    EXPECT_EQ(platform::SystemSound::playCount() - plays, 3u);
}

TEST_F(PicPageStackTest, AnIssueWithoutAReadableListHasOnlyItsCover)
{
    struct Case {
        const char* name;
        std::optional<std::string> list;  // none: no file
    } cases[] = {
        {"missing", std::nullopt},
        {"not well-formed", std::string("\x01\x02 garbage <<<")},
        {"empty", std::string()},
    };
    uint32_t sid = 70;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own id, 71 to 73, so files written for one cannot serve the next.
        ++sid;
        readertest::writeFile(IssueFiles::coverPicturePath(sid), readertest::jpegOfColour(0x884422));
        if (c.list)
            readertest::writeFile(IssueFiles::articleListPath(sid), *c.list);
        auto stack = open(sid, "空刊");
        EXPECT_TRUE(stack->readFailure());
        EXPECT_EQ(stack->pageContent().size(), 1u);
        EXPECT_EQ(counter(*stack), "1/1");
        EXPECT_EQ(stack->labelTitle()->text(), "空刊");
        // With a single page both halves of the screen lead nowhere: the right has no next page
        // and the left no previous one.
        tap(240, kPagesMiddleY);
        EXPECT_EQ(shownIndex(*stack), 0u);
        tap(60, kPagesMiddleY);
        EXPECT_EQ(shownIndex(*stack), 0u);
        input().tap({60, kPagesMiddleY});
        EXPECT_EQ(noticesShown(), 1u);
        advance(0.5);
        navigation().popViewControllerAnimated(false);
    }
}

TEST_F(PicPageStackTest, EntriesWhoseIdsOrPicturesWouldLeaveTheIssueAreSkipped)
{
    readertest::writeIssue(80, {{"801", "好文章", ""}, {"802", "图名越界", "../../../../escape"}});
    // Entries the writer cannot give pictures for, written by hand.
    std::string list = *platform::files::readFile(IssueFiles::articleListPath(80));
    // The entries go in before the closing tag, so the list stays well-formed and is refused entry
    // by entry, not as a whole.
    list.insert(list.find("</articlelist>"),
        readertest::article("../../79", "越界") + readertest::article("80/1", "斜杠") + readertest::article("abc", "字母") +
            readertest::article("", "空") + "<article><title>无编号</title></article>\n");
    readertest::writeFile(IssueFiles::articleListPath(80), list);

    auto stack = open(80);
    ASSERT_EQ(stack->arrayXML().size(), 1u);
    EXPECT_EQ(stack->arrayXML()[0].aid, "801");
    // Six are skipped: 802 for its picture name and the five added by hand, one of which has no id
    // element at all.
    EXPECT_EQ(stack->skippedEntries(), 6u);
    EXPECT_EQ(counter(*stack), "1/2");
    for (const auto& path : stack->pageContent())
        EXPECT_EQ(path.rfind(IssueFiles::issueFolder(80) + "/", 0), 0u) << path;
}

TEST_F(PicPageStackTest, TwoEntriesWithOnePictureStillTurnPageByPage)
{
    // The first two entries share an id and so a picture path. Finding a page's position by its
    // path would return the first of them both times and never get past it.
    readertest::writeIssue(81, {{"811", "上", ""}, {"811", "下", ""}, {"812", "后", ""}});
    auto stack = open(81);
    ASSERT_EQ(stack->pageContent().size(), 4u);
    ASSERT_EQ(stack->pageContent()[1], stack->pageContent()[2]);
    std::vector<std::string> counters;
    for (int i = 0; i < 3; ++i) {
        turnForward();
        counters.push_back(counter(*stack));
    }
    EXPECT_EQ(counters, (std::vector<std::string>{"2/4", "3/4", "4/4"}));
    turnBack();
    turnBack();
    EXPECT_EQ(shownIndex(*stack), 1u);
    // Two turns back from page 3 pass through both twins and end on the first.
    EXPECT_EQ(shownPage(*stack).pageNumber, 1);
}

TEST_F(PicPageStackTest, AnArticleTitledCoverOpensLikeAnyOther)
{
    // The title is the very word one might use to mark the cover, whose read button is hidden.
    // Here the button must show and the tap must open the article.
    readertest::writeIssue(82, {{"821", "cover", ""}});
    auto stack = open(82);
    turnForward();
    ASSERT_EQ(shownIndex(*stack), 1u);
    EXPECT_EQ(shownPage(*stack).titleString, "cover");
    EXPECT_FALSE(shownPage(*stack).buttonClick()->isHidden());
    tap(160, kPagesMiddleY);
    auto article = top<ArticleDetailViewController>();
    ASSERT_TRUE(article);
    EXPECT_EQ(article->articleId(), 821u);
}

TEST_F(PicPageStackTest, APageWithoutItsPictureStillOpensItsArticle)
{
    readertest::writeIssue(83, {{"831", "无图", ""}});
    // Removes the picture writeIssue has just made; the same id and absent picture name give the
    // same path.
    ASSERT_TRUE(platform::files::removeRecursively(*IssueFiles::pagePicturePath(83, "831", std::nullopt)));
    auto stack = open(83);
    turnForward();
    ASSERT_EQ(shownIndex(*stack), 1u);
    EXPECT_FALSE(shownPage(*stack).ShowImage()->image());
    tap(160, kPagesMiddleY);
    auto article = top<ArticleDetailViewController>();
    ASSERT_TRUE(article);
    EXPECT_EQ(article->articleId(), 831u);
    EXPECT_EQ(article->startPage(), 1);
}

}  // namespace
