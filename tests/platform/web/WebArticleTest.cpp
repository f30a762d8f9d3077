/*
 * Loads an article of Chinese paragraphs and two local JPEGs into a web view and checks it through
 * the parsed tree, the layout and the pixels drawn. The fixture writes the pictures to a temporary
 * folder, and the page names them by bare file name, to be resolved against the base URL made from
 * that folder. The view tests find pictures in the tree, turn page points into view points and
 * then window points, and read pixels or send input there, while a log of navigation events shows
 * what was asked for and started. The last test needs no view and checks where a page may be cut.
 */
#include "platform/core/Files.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/graphics/Image.h"
#include "platform/net/Url.h"
#include "platform/web/WebDocument.h"
#include "tests/platform/web/WebTestSupport.h"

#include <cmath>

using namespace platform;
using namespace webtest;

namespace {

const char* const kParagraphs[] = {
    "<p>清晨的湖面上飘着一层薄雾，远处的山峦若隐若现。渔民们早早地划着小船出发，船桨拨开平静的水面，"
    "留下一道道细长的波纹。岸边的柳树垂下嫩绿的枝条，微风吹过，枝条轻轻摇摆，仿佛在向行人招手。</p>",
    "<p>这座小镇已有八百多年的历史，街道两旁是青砖灰瓦的老房子，木质的窗棂上雕刻着精美的花纹。"
    "每到周末，来自各地的游客便会聚集在这里，品尝当地的特色小吃，购买手工制作的纪念品。<br />"
    "镇上的老人说，最好的季节是秋天：稻田金黄，桂花飘香，连空气都是甜的。</p>",
    "<p>记者在采访中了解到，近年来，当地政府投入大量资金修缮古建筑，同时鼓励年轻人回乡创业。"
    "“我们希望传统手艺能够传承下去，”一位竹编艺人这样说，“只要有人愿意学，我就愿意教。”</p>",
};

class WebArticleTest : public WebViewTest {
protected:
    void SetUp() override
    {
        WebViewTest::SetUp();
        folder_ = std::make_unique<testsupport::TempDir>();
        // A space in the path, as a data folder may have one.
        pictures_ = folder_->path() + "/issue 7/articlemisc/120/";
        files::createDirectories(pictures_);
        // At 300 points wide this picture is 300 x 200 and the square one below is 300 x 300. One
        // is mostly red and the other mostly blue, so a pixel can tell them apart within the small
        // errors of JPEG coding.
        writeJpeg(pictures_ + "a1b2c3d4.jpg", 600, 400, 200, 90, 40);
        writeJpeg(pictures_ + "e5f6a7b8.jpg", 400, 400, 40, 120, 190);
    }

    std::string page(const std::string& color, int fontSize) const
    {
        // The first picture follows one paragraph and the second follows two, so text size moves
        // both of them down the page.
        return articleHtml({{"", kParagraphs[0]}, {"a1b2c3d4.jpg", ""}, {"", kParagraphs[1]},
                               {"e5f6a7b8.jpg", ""}, {"", kParagraphs[2]}},
            color, fontSize);
    }

    // The path is percent-encoded, so "issue 7" becomes "issue%207". The trailing slash in
    // pictures_ makes it a folder, against which bare file names resolve.
    std::string baseUrl() const { return Url::fileUrl(pictures_, true).text(); }

    void loadArticle(const std::string& color, int fontSize)
    {
        auto web = makeWebView();
        // A clear view that is not opaque lets the window's background through, which the colour
        // checks need when they compare a margin pixel with the mode's background.
        web->setOpaque(false);
        web->setBackgroundColor(Color::clearColor());
        web->loadHTMLString(page(color, fontSize), baseUrl());
        ASSERT_TRUE(waitForLoads());
        // This compares the whole log, so a test that loads more than once must clear the events
        // before calling this again.
        ASSERT_EQ(log_->events, (std::vector<std::string>{"ask", "start", "finish"}));
    }

    // Walks the tree depth first, a parent before its children, so pictures come back in document
    // order: index 0 is a1b2c3d4.jpg and index 1 is e5f6a7b8.jpg.
    std::vector<litehtml::element::ptr> images() const
    {
        std::vector<litehtml::element::ptr> found;
        std::function<void(const litehtml::element::ptr&)> visit = [&](const litehtml::element::ptr& e) {
            // The tag name is tested first because building a std::string from a null pointer is
            // undefined.
            if (e->get_tagName() && std::string(e->get_tagName()) == "img")
                found.push_back(e);
            for (size_t i = 0; i < e->get_children_count(); ++i)
                visit(e->get_child(static_cast<int>(i)));
        };
        visit(web_->document()->root());
        return found;
    }

    // Pixels of the page area darker than the background by a margin: ink.
    int inkPixels(Rect area, uint32_t background)
    {
        int count = 0;
        // At two pixels to the point, half a point is one pixel, so an area of 300 x 40 gives 600
        // x 80 samples.
        for (double y = area.minY(); y < area.maxY(); y += 0.5)
            for (double x = area.minX(); x < area.maxX(); x += 0.5) {
                uint32_t p = pixel(x, y);
                // Absolute differences make light ink on a dark page count as well as dark on
                // light. Night text 717171 on 1c1c1e gives 85 + 85 + 83 = 253, well over the
                // threshold of 120, while the faint edges of glyphs stay below it.
                int d = std::abs(testsupport::red(p) - testsupport::red(background)) +
                    std::abs(testsupport::green(p) - testsupport::green(background)) +
                    std::abs(testsupport::blue(p) - testsupport::blue(background));
                count += d > 120;
            }
        return count;
    }

    std::unique_ptr<testsupport::TempDir> folder_;
    std::string pictures_;
};

struct Mode {
    const char* name;
    const char* textColor;
    // Both values are 0xAARRGGBB; ink is textColor with full alpha.
    uint32_t background;
    uint32_t ink;
};

TEST_F(WebArticleTest, ArticlePagesInDayAndNightColoursAtThreeSizes)
{
    const Mode modes[] = {{"day", "252230", 0xfff4ecd8, 0xff252230}, {"night", "717171", 0xff1c1c1e, 0xff717171}};
    // Filled in loop order, so entries 0 to 2 are the day pages at sizes 10, 17 and 32, the ones
    // compared at the end.
    std::vector<std::pair<int, double>> heights;
    for (const Mode& mode : modes) {
        for (int size : {10, 17, 32}) {
            SCOPED_TRACE(std::string(mode.name) + " " + std::to_string(size));
            log_->events.clear();
            window_->setBackgroundColor(Color::rgb255((mode.background >> 16) & 0xff, (mode.background >> 8) & 0xff,
                mode.background & 0xff));
            loadArticle(mode.textColor, size);

            // The colour without its "#" is the text's colour.
            auto body = web_->document()->body();
            ASSERT_TRUE(body);
            litehtml::web_color color = body->get_color("color", true);
            EXPECT_EQ((color.red << 16) | (color.green << 8) | color.blue, mode.ink & 0xffffff);

            // The size adjustment scales the text and its line height.
            double factor = size * 6 / 100.0;
            // Size 10 gives a factor of 0.6: 16 * 0.6 = 9.6 rounds to 10, and the line height is
            // 25 * 0.6 = 15. Size 32 gives 1.92, hence 31 and 48.
            EXPECT_EQ(body->get_font_size(), std::lround(16 * factor));
            EXPECT_EQ(body->line_height(), std::lround(25 * factor));

            // Pictures are 300 points wide, whatever the text size; margin-left:-1em
            // takes back the text indent, so each starts at the body's left edge.
            auto pictures = images();
            ASSERT_EQ(pictures.size(), 2u);
            for (const auto& picture : pictures) {
                EXPECT_EQ(WebDocument::frameOf(picture).size.width, 300);
                EXPECT_EQ(WebDocument::frameOf(picture).origin.x, 8);
            }
            Rect first = WebDocument::frameOf(pictures[0]);
            EXPECT_EQ(first.size.height, 200);  // 600 x 400 at 300 wide

            // No line of the text starts with a comma or a full stop.
            for (const std::string& start : lineStarts(*web_)) {
                // rfind with position 0 can match only at the very start, so it returns 0 for a
                // line that begins with the mark and npos otherwise.
                EXPECT_NE(start.rfind("，", 0), 0u) << start;
                EXPECT_NE(start.rfind("。", 0), 0u) << start;
            }

            render();
            keepPng(std::string("article-") + mode.name + "-" + std::to_string(size));
            // The picture shows where the page put it.
            Point inView = web_->viewPointFromPage({first.midX(), first.origin.y + 30});
            Point inWindow = web_->convertPointToView(inView, nullptr);
            // Larger text pushes the picture down, possibly past the visible part, where there is
            // no pixel of it to read.
            if (inWindow.y < 470) {
                uint32_t p = pixel(inWindow.x, inWindow.y);
                EXPECT_GT(testsupport::red(p), 150);
                EXPECT_LT(testsupport::blue(p), 90);
            }
            // Text is drawn in the text colour on the page's own background.
            EXPECT_GT(inkPixels({10, 30, 300, 40}, mode.background), 50);
            // x = 2 lies inside the body's 8 point margin, clear of text, so the colour has to
            // match exactly.
            EXPECT_EQ(pixel(2, 60), mode.background);
            heights.push_back({size, web_->contentSize().height});
            web_->removeFromSuperview();
        }
    }
    // Larger text makes a longer page.
    EXPECT_LT(heights[0].second, heights[1].second);
    EXPECT_LT(heights[1].second, heights[2].second);
}

TEST_F(WebArticleTest, TapOnAPictureAsksForTheImageAddress)
{
    loadArticle("252230", 17);
    // Before the bridge is defined a tap on the picture goes nowhere.
    auto picture = images().at(0);
    Rect frame = WebDocument::frameOf(picture);
    Point at = web_->viewPointFromPage(frame.center());
    web_->tapAt(at);
    // The condition is never true, so this only turns the loop for 0.05 seconds, time for an
    // unwanted request to reach the log. The single ask expected next is the article's own load.
    runUntil([] { return false; }, 0.05);
    EXPECT_EQ(log_->count("ask"), 1);

    EXPECT_TRUE(web_->evaluateScript(kBridgeScript).supported);
    // Refuses addresses that start with "image++" and allows others, so the tap is reported
    // without the article being replaced.
    log_->allow = [](const UrlRequest& r) { return r.url.rfind("image++", 0) != 0; };
    // A real finger's tap, through the window.
    Point inWindow = web_->convertPointToView(at, nullptr);
    input_->tap(inWindow);
    ASSERT_TRUE(runUntil([&] { return log_->count("ask") == 2; }));
    const auto& asked = log_->asked.back();
    std::string expected = "image++" + Url::fileUrl(pictures_ + "a1b2c3d4.jpg").text();
    EXPECT_EQ(asked.request.url, expected);
    EXPECT_NE(asked.request.url.find("issue%207"), std::string::npos);
    EXPECT_EQ(asked.type, WebViewNavigationType::Other);
    // Refused: the article stays, and nothing starts.
    runUntil([] { return false; }, 0.05);
    EXPECT_EQ(log_->count("start"), 1);
    EXPECT_FALSE(web_->isLoading());
    EXPECT_TRUE(web_->document());
}

TEST_F(WebArticleTest, ALongArticleShowsItsFirstScreenBeforeTheWholePageIsBuilt)
{
    std::vector<ArticleBlock> blocks;
    for (int i = 0; i < 30; ++i) {
        blocks.push_back({"", kParagraphs[i % 3]});
        if (i == 1)
            blocks.push_back({"a1b2c3d4.jpg", ""});
    }
    blocks.push_back({"", "<p id='last'>全文完。</p>"});
    std::string html = articleHtml(blocks, "252230", 17);
    // The page must be long enough to have a first part, or the checks below would have nothing to
    // compare.
    ASSERT_TRUE(WebDocument::firstPartEnd(html, WebView::kFirstPartBytes));

    auto web = makeWebView();
    auto* backend = static_cast<HeadlessBackend*>(window_->backend());
    int framesBefore = backend->framesPresented();
    std::shared_ptr<Image> firstFrame;
    bool wholePageAtFinish = false;
    log_->onFinish = [&] {
        // The frame on screen when the load ends is the one shown for the first part.
        cairo_surface_t* shown = window_->frameBuffer();
        // The render() below draws to the window again, so the pixels are copied now; holding on
        // to the surface itself could show the later frame.
        cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
            cairo_image_surface_get_width(shown), cairo_image_surface_get_height(shown));
        cairo_t* cr = cairo_create(copy);
        cairo_set_source_surface(cr, shown, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        firstFrame = Image::fromSurface(copy, 2);
        cairo_surface_destroy(copy);
        wholePageAtFinish = web->document()->root()->select_one("#last") != nullptr;
    };
    web->loadHTMLString(html, baseUrl());
    ASSERT_TRUE(waitForLoads());
    // Exactly one frame, the first part's, is presented by the time the load ends, although the
    // document already holds the whole page at that moment.
    EXPECT_EQ(backend->framesPresented(), framesBefore + 1);
    EXPECT_TRUE(wholePageAtFinish);
    ASSERT_TRUE(firstFrame);

    // The whole page looks the same in the view as its first part did.
    auto whole = render();
    // Samples every third pixel in both directions from row 40 down: 307 rows of 214 pixels.
    int different = 0;
    for (int y = 40; y < 960; y += 3)
        for (int x = 0; x < 640; x += 3)
            different += firstFrame->pixel(x, y) != whole->pixel(x, y);
    EXPECT_EQ(different, 0);
}

TEST_F(WebArticleTest, TheArticleScrollsUnderAFingerAndItsPicturesStayTappable)
{
    loadArticle("252230", 17);
    web_->evaluateScript(kBridgeScript);
    log_->allow = [](const UrlRequest& r) { return r.url.rfind("image++", 0) != 0; };
    double height = web_->contentSize().height;
    // The flick needs room to run on past the 300 points that the finger itself covers.
    ASSERT_GT(height, 900);
    EXPECT_EQ(web_->scrollView()->contentSize().height, height);

    // A flick moves the page on and it comes to rest within its length.
    input_->drag({160, 420}, {160, 120}, 0.2, 10);
    advance(3);
    double offset = web_->contentOffset().y;
    // The finger goes from y = 420 to y = 120, so whatever exceeds 300 comes from momentum after
    // it lifts.
    EXPECT_GT(offset, 300);
    EXPECT_LE(offset, height - web_->bounds().size.height + 0.5);
    EXPECT_FALSE(web_->scrollView()->isDecelerating());
    render();
    keepPng("article-scrolled");
    EXPECT_GT(inkPixels({10, 30, 300, 400}, 0xfff4ecd8), 50);  // the part now in view is drawn

    // The second picture, wherever it is now, takes its tap.
    auto picture = images().at(1);
    Rect frame = WebDocument::frameOf(picture);
    // The frame is in page coordinates and the tap in window coordinates, so the offset must be
    // set before the conversion. The picture is 300 points high, which puts its centre 100 + 150 =
    // 250 points below the view's top, if the page can scroll that far; the two assertions on at.y
    // guard that.
    web_->setContentOffset({0, frame.origin.y - 100});
    Point at = web_->convertPointToView(web_->viewPointFromPage(frame.center()), nullptr);
    ASSERT_GT(at.y, 20);
    ASSERT_LT(at.y, 480);
    input_->tap(at);
    // The article's load was the first ask, so the drag must not have counted as a tap on a
    // picture.
    ASSERT_TRUE(runUntil([&] { return log_->count("ask") == 2; }));
    EXPECT_EQ(log_->asked.back().request.url, "image++" + Url::fileUrl(pictures_ + "e5f6a7b8.jpg").text());

    // The wheel scrolls too.
    web_->setContentOffset({0, 200});
    input_->wheel({160, 240}, 0, 60);
    advance(1);
    EXPECT_EQ(web_->contentOffset().y, 260);
}

TEST_F(WebArticleTest, FirstPartsEndOnlyWhereNothingAfterCanChangeThem)
{
    std::string text(3000, 'a');
    struct Case {
        std::string html;
        bool cut;
    };
    // A later style rule, a fixed element, an unbalanced end tag or a table, whose later cells can
    // change its column widths, rules out a cut. So does a page shorter than the limit of 2500
    // bytes. In the last case the "<p>" inside the comment must not count as an open paragraph.
    const Case cases[] = {
        {"<body><p>" + text + "</p><p>" + text + "</p>", true},
        {"<body><p>" + text + "</p><style>p{color:red}</style><p>" + text + "</p>", false},
        {"<body><p>" + text + "</p><div style='position:fixed'>x</div><p>" + text + "</p>", false},
        // An end the plain count cannot follow (a paragraph left open).
        {"<body><p>" + text + "<p>" + text + "</div>", false},
        {"<body><table><tr><td>" + text + "</td></tr><tr><td>" + text + "</td></tr></table>", false},
        {"<body><p>short</p>", false},
        {"<body><!-- <p> " + text + " --><p>" + text + "</p><p>" + text + "</p>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html.substr(0, 40));
        auto cut = WebDocument::firstPartEnd(c.html, 2500);
        EXPECT_EQ(cut.has_value(), c.cut);
        if (cut) {
            // The cut is an offset just past an end tag, so the four bytes before it spell that
            // tag.
            EXPECT_EQ(c.html.substr(*cut - 4, 4), "</p>");
        }
    }
}

}  // namespace
