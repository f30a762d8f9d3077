/*
 * Loads pages long enough to be shown in two steps: a first part goes on screen at once, while the
 * whole page is built on the global queue and replaces it later. HeldWorkers blocks that queue,
 * which freezes the view between the two steps so that a test can recolour, resize, reload or
 * destroy it there. Leaving the block's scope releases the workers, and the test then turns the
 * main loop and checks what arrived. The element with id "last" marks the whole page, as it stands
 * at the very end. The final test uses short pages and checks the scroll view's content width
 * instead.
 */
#include "platform/core/Dispatch.h"
#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/web/Url.h"
#include "platform/web/WebDocument.h"
#include "platform/web/WebResources.h"
#include "tests/platform/web/WebTestSupport.h"

#include <condition_variable>
#include <mutex>

using namespace platform;
using namespace webtest;

namespace {

const char* const kParagraph =
    "<p>清晨的湖面上飘着一层薄雾，远处的山峦若隐若现。渔民们早早地划着小船出发，船桨拨开平静的水面，"
    "留下一道道细长的波纹。岸边的柳树垂下嫩绿的枝条，微风吹过，枝条轻轻摇摆，仿佛在向行人招手。<br />"
    "镇上的老人说，最好的季节是秋天：稻田金黄，桂花飘香，连空气都是甜的。</p>";

// Keeps every worker of the global queue busy until released, so that a
// test sees a long page while its whole is still waiting to be built.
class HeldWorkers {
public:
    // More than the pool ever has: every worker waits here.
    static constexpr int kMostWorkers = 8;

    // Must be constructed before the page is loaded, so that these jobs are queued ahead of the
    // page's build. With fewer than eight workers the surplus jobs simply wait in the queue, still
    // in front of it.
    HeldWorkers()
    {
        for (int i = 0; i < kMostWorkers; ++i)
            globalQueue().async([this] {
                std::unique_lock lock(mutex_);
                // The predicate covers spurious wake-ups and also jobs that first run after the
                // release: they find free_ set and return at once.
                released_.wait(lock, [this] { return free_; });
            });
    }
    // Releasing here means that a failed ASSERT, which returns early from the test, does not leave
    // workers blocked on a destroyed object.
    ~HeldWorkers() { release(); }
    void release()
    {
        {
            // Set under the lock, so a worker cannot check free_, miss the notification and then
            // sleep for good.
            std::lock_guard lock(mutex_);
            free_ = true;
        }
        released_.notify_all();
        // The jobs use this object's mutex and condition variable, so they have to be finished
        // before it goes away. A second call, from the destructor, finds nothing left to release.
        waitForGlobalQueue();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool free_ = false;
};

class WebLongPageTest : public WebViewTest {
protected:
    void SetUp() override
    {
        WebViewTest::SetUp();
        folder_ = std::make_unique<testsupport::TempDir>();
        pictures_ = folder_->path() + "/articlemisc/9/";
        files::createDirectories(pictures_);
        writeJpeg(pictures_ + "a1b2c3d4.jpg", 600, 400, 200, 90, 40);
        // 400 x 300 becomes 300 x 225 on the page. Its strong blue and weak red are what the pixel
        // check looks for.
        writeJpeg(pictures_ + "e5f6a7b8.jpg", 400, 300, 40, 120, 190);
    }

    // Forty paragraphs, a picture near the top and one far below the first part.
    std::string longPage() const
    {
        std::vector<ArticleBlock> blocks;
        for (int i = 0; i < 40; ++i) {
            blocks.push_back({"", kParagraph});
            if (i == 1)
                blocks.push_back({"a1b2c3d4.jpg", ""});
            if (i == 30)
                blocks.push_back({"e5f6a7b8.jpg", ""});
        }
        blocks.push_back({"", "<p id='last'>全文完。</p>"});
        return articleHtml(blocks, "252230", 17);
    }
    std::string baseUrl() const { return Url::fileUrl(pictures_, true).text(); }

    bool showsWholePage() const { return web_->document() && web_->document()->root()->select_one("#last"); }

    // Runs the loop until the first part is on screen.
    void waitForFirstPart()
    {
        // Meant to be called while HeldWorkers is alive; otherwise the whole page could already
        // have replaced the first part and the assertions after this would fail.
        ASSERT_TRUE(runUntil([&] { return web_->document() != nullptr; }));
        ASSERT_TRUE(web_->isBuildingWholePage());
        ASSERT_FALSE(showsWholePage());
    }

    std::unique_ptr<testsupport::TempDir> folder_;
    std::string pictures_;
};

TEST_F(WebLongPageTest, TheMainLoopKeepsTurningWhileTheWholePageIsBuiltAway)
{
    auto web = makeWebView();
    {
        HeldWorkers held;
        web->loadHTMLString(longPage(), baseUrl());
        waitForFirstPart();
        // With every worker held, the first part stays and the loop is free.
        int turns = 0;
        for (int i = 0; i < 20; ++i) {
            // Posts one task and runs the loop once in each of 20 rounds; had the main thread been
            // waiting for the build, the count would not be reached.
            RunLoop::main().post([&] { ++turns; });
            RunLoop::main().runPending();
        }
        EXPECT_EQ(turns, 20);
        EXPECT_TRUE(web->isBuildingWholePage());
        // The finish event belongs to the whole page, so it must not come while only the first
        // part is shown.
        EXPECT_EQ(log_->count("finish"), 0);
    }
    ASSERT_TRUE(waitForLoads());
    EXPECT_TRUE(showsWholePage());
    EXPECT_FALSE(web->isBuildingWholePage());
    EXPECT_EQ(log_->events, (std::vector<std::string>{"ask", "start", "finish"}));

    // It lies out exactly as the page built at once on the main thread.
    WebResources resources;
    // Built with resources of its own, so nothing the web view has loaded can help the comparison.
    // It is laid out at 320 points, the width the view is expected to have.
    WebDocument atOnce(longPage(), *Url::parse(baseUrl()), resources);
    atOnce.layout(320, web->bounds().size);
    EXPECT_EQ(web->document()->contentSize(), atOnce.contentSize());
    for (const char* selector : {"img", "#last"}) {
        SCOPED_TRACE(selector);
        EXPECT_EQ(WebDocument::frameOf(web->document()->root()->select_one(selector)),
            WebDocument::frameOf(atOnce.root()->select_one(selector)));
    }
    // The picture past the first part, read by the worker, is the web view's now and drawn.
    std::string far = Url::fileUrl(pictures_ + "e5f6a7b8.jpg").text();
    EXPECT_EQ(web->resources().state(far), WebResources::State::Loaded);
    // This is the picture's size in the file, not the 300 x 225 it takes up on the page.
    EXPECT_EQ(web->resources().imageSize(far), (Size{400, 300}));
    auto pictures = web->document()->root()->select_all("img");
    ASSERT_EQ(pictures.size(), 2u);
    Rect second = WebDocument::frameOf(pictures[1]);
    EXPECT_EQ(second.size, (Size{300, 225}));
    // Brings the picture into view, 100 points below the top. The conversion to window coordinates
    // depends on the offset and so comes after it.
    web->setContentOffset({0, second.origin.y - 100});
    render();
    Point inWindow = web->convertPointToView(web->viewPointFromPage({second.midX(), second.origin.y + 20}), nullptr);
    uint32_t p = pixel(inWindow.x, inWindow.y);
    EXPECT_GT(testsupport::blue(p), 150) << std::hex << p;
    EXPECT_LT(testsupport::red(p), 90) << std::hex << p;
}

TEST_F(WebLongPageTest, AColourSetWhileTheWholeIsBuiltShowsAtOnceAndReachesTheWholePage)
{
    auto web = makeWebView();
    {
        HeldWorkers held;
        web->loadHTMLString(longPage(), baseUrl());
        waitForFirstPart();
        EXPECT_TRUE(web->evaluateScript("document.body.style.color=717171").supported);
        litehtml::web_color shown = web->document()->body()->get_color("color", true);
        // The page was written with 252230, so 0x71 can only come from the script, applied to the
        // first part.
        EXPECT_EQ(shown.red, 0x71);
        EXPECT_FALSE(showsWholePage());
    }
    ASSERT_TRUE(waitForLoads());
    ASSERT_TRUE(showsWholePage());
    litehtml::web_color whole = web->document()->body()->get_color("color", true);
    // The whole page was built from the original text, so the colour has to be carried over when
    // it takes the first part's place.
    EXPECT_EQ((whole.red << 16) | (whole.green << 8) | whole.blue, 0x717171);
    EXPECT_EQ(log_->count("finish"), 1);
}

TEST_F(WebLongPageTest, AViewResizedWhileTheWholeIsBuiltGetsItLaidOutAtItsNewWidth)
{
    auto web = makeWebView();
    {
        HeldWorkers held;
        web->loadHTMLString(longPage(), baseUrl());
        waitForFirstPart();
        web->setFrame({0, 20, 280, 460});
        // Forces the layout at the new width while the build is still held, so the whole page
        // arrives at a view that is already narrower.
        window_->layoutIfNeeded();
    }
    ASSERT_TRUE(waitForLoads());
    ASSERT_TRUE(showsWholePage());
    EXPECT_EQ(web->document()->layoutWidth(), 280);
    // Paragraphs fill the new width within the body's margins.
    EXPECT_EQ(WebDocument::frameOf(web->document()->root()->select_one("#last")).size.width, 280 - 2 * 8);
}

TEST_F(WebLongPageTest, ANewPageWhileTheWholeIsBuiltIsTheOneThatStays)
{
    auto web = makeWebView();
    {
        HeldWorkers held;
        web->loadHTMLString(longPage(), baseUrl());
        waitForFirstPart();
        web->loadHTMLString("<body><p id='other'>另一页</p>", baseUrl());
        // The short page finishes while the workers are still held, so it does not depend on them.
        // The two loads waited for are the overtaken one, which ends in "fail", and this one.
        ASSERT_TRUE(waitForLoads(2));
    }
    // The overtaken build comes back and is dropped.
    RunLoop::main().runPending();
    EXPECT_FALSE(web->isBuildingWholePage());
    EXPECT_NE(web->document()->root()->select_one("#other"), nullptr);
    // The new page is asked for before the old one fails, and starts only after that.
    EXPECT_EQ(log_->events, (std::vector<std::string>{"ask", "start", "ask", "fail", "start", "finish"}));
}

TEST_F(WebLongPageTest, AViewGoneWhileTheWholeIsBuiltLeavesNothingBehind)
{
    auto web = makeWebView();
    std::weak_ptr<WebView> gone = web;
    {
        HeldWorkers held;
        web->loadHTMLString(longPage(), baseUrl());
        waitForFirstPart();
        web->removeFromSuperview();
        web.reset();
        web_.reset();
        // The superview, the local pointer and the fixture's pointer have let go, so expiry here
        // shows that the pending build does not keep the view alive.
        EXPECT_TRUE(gone.expired());
    }
    // Delivers whatever the released build posted back to the main loop, which must cope with the
    // view being gone.
    RunLoop::main().runPending();
    EXPECT_EQ(log_->count("finish"), 0);
}

TEST_F(WebLongPageTest, AContentWidthTheOwnerSetsStaysThroughLaterLayoutsOfThePage)
{
    auto web = makeWebView();
    web->loadHTMLString("<body><div style='width:600px'>宽的一行</div><p>正文</p>", baseUrl());
    ASSERT_TRUE(waitForLoads());
    double height = web->scrollView()->contentSize().height;
    // The 600 point block is wider than the view, so the page's own content width differs from the
    // 320 set below and an overwrite would show.
    ASSERT_GE(web->scrollView()->contentSize().width, 600);

    web->scrollView()->setContentSize({320, height});
    // Built again (a colour) and laid out again (a narrower view): the owner's width stays.
    web->evaluateScript("document.body.style.color='#336699'");
    EXPECT_EQ(web->scrollView()->contentSize(), (Size{320, height}));
    web->setFrame({0, 20, 300, 460});
    window_->layoutIfNeeded();
    // Only the width is compared, because text laid out in a narrower view may change the height.
    EXPECT_EQ(web->scrollView()->contentSize().width, 320);

    // The next page takes its own width.
    web->loadHTMLString("<body><div style='width:700px'>更宽</div>", baseUrl());
    ASSERT_TRUE(waitForLoads(2));
    EXPECT_GE(web->scrollView()->contentSize().width, 700);
}

}  // namespace
