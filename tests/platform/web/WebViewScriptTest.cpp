/*
 * Checks what script strings do to a page held by a web view, along with page scaling and a header
 * view. Pages come in through load(), which waits for loading to end, so later reads find the
 * finished document. Results are judged in the document itself (colour, font size, layout width)
 * and, in some tests, in rendered pixels. Pixel positions are window points, while element
 * positions are page units that scale and scrolling convert.
 */
#include "platform/ui/Label.h"
#include "platform/web/WebDocument.h"
#include "tests/platform/web/WebTestSupport.h"

#include <cmath>

using namespace platform;
using namespace webtest;

namespace {

const char* const kText =
    "<p>第一段：春天来了，小草从地下探出头来，嫩嫩的，绿绿的。园子里，田野里，瞧去，一大片一大片满是的。"
    "坐着，躺着，打两个滚，踢几脚球，赛几趟跑，捉几回迷藏。风轻悄悄的，草软绵绵的。</p>"
    "<p>第二段：桃树、杏树、梨树，你不让我，我不让你，都开满了花赶趟儿。红的像火，粉的像霞，白的像雪。</p>";

class WebViewScriptTest : public WebViewTest {
protected:
    // A failed ASSERT in here returns from this helper and not from the test, so the test body
    // goes on.
    void load(const std::string& html, Rect frame = {0, 20, 320, 460})
    {
        auto web = makeWebView(frame);
        web->loadHTMLString(html, std::nullopt);
        ASSERT_TRUE(waitForLoads());
    }
    uint32_t bodyColor() const
    {
        auto c = web_->document()->body()->get_color("color", true);
        return (c.red << 16) | (c.green << 8) | c.blue;
    }
    // The darkest pixel of the first lines: the core of a glyph, in the text colour.
    uint32_t darkestInk()
    {
        render();
        // The search starts at white, 3 x 255 = 765, and gives way to a strictly smaller sum, so
        // an area without ink returns 0xffffff. Half-point steps are used because strokes can be
        // thinner than a point.
        uint32_t darkest = 0xffffff;
        int least = 3 * 255;
        for (double y = 24; y < 90; y += 0.5)
            for (double x = 8; x < 312; x += 0.5) {
                uint32_t p = pixel(x, y);
                int sum = testsupport::red(p) + testsupport::green(p) + testsupport::blue(p);
                if (sum < least) {
                    least = sum;
                    darkest = p & 0xffffff;
                }
            }
        return darkest;
    }
    // The bottom edge is in page units, so scrolling does not change it. The page must hold at
    // least one paragraph for back() to be valid.
    double textBottom() const
    {
        auto paragraphs = web_->document()->root()->select_all("p");
        return WebDocument::frameOf(paragraphs.back()).maxY();
    }
};

TEST_F(WebViewScriptTest, TheColourScriptRecoloursThePageShown)
{
    load(articleHtml({{"", kText}}, "252230", 17));
    EXPECT_EQ(bodyColor(), 0x252230u);
    EXPECT_EQ(darkestInk(), 0x252230u);

    web_->setContentOffset({0, 10});
    WebScriptResult result = web_->evaluateScript("document.body.style.color=717171");
    EXPECT_TRUE(result.supported);
    EXPECT_EQ(result.value, "717171");
    EXPECT_EQ(bodyColor(), 0x717171u);
    EXPECT_EQ(web_->contentOffset().y, 10);  // the reader keeps the place
    // darkestInk() reads fixed window rows, so the page goes back to the top to put the same lines
    // there.
    web_->setContentOffset({0, 0});
    EXPECT_EQ(darkestInk(), 0x717171u);

    // A value the page's style would not take changes nothing.
    EXPECT_TRUE(web_->evaluateScript("document.body.style.color='12345'").supported);
    // Five digits are no colour, yet the script counts as supported: the flag speaks of the
    // statement, not of its value.
    EXPECT_EQ(bodyColor(), 0x717171u);
}

TEST_F(WebViewScriptTest, TheTextSizeScriptScalesTheText)
{
    load(articleHtml({{"", kText}}, "252230", 17));
    auto body = web_->document()->body();
    EXPECT_EQ(body->get_font_size(), 16);  // 102%
    double before = textBottom();

    // What the font panel sends for size 20.
    char script[160];
    std::snprintf(script, sizeof script,
        "document.getElementsByTagName('body')[0].style.webkitTextSizeAdjust='%f%s'", 20.0 * 6, "%");
    EXPECT_TRUE(web_->evaluateScript(script).supported);
    body = web_->document()->body();
    // 19.2 gives 19. Had the 120% been applied on top of the page's own 102%, 16 x 1.02 x 1.2 =
    // 19.58 would give 20.
    EXPECT_EQ(body->get_font_size(), 19);  // 16 x 120%
    EXPECT_EQ(body->line_height(), 30);    // 25 x 120%
    EXPECT_GT(textBottom(), before * 1.1);
    auto paragraph = web_->document()->root()->select_one("p");
    EXPECT_EQ(paragraph->get_font_size(), 19);

    EXPECT_TRUE(web_->evaluateScript("document.body.style.webkitTextSizeAdjust='none'").supported);
    EXPECT_EQ(web_->document()->body()->get_font_size(), 16);
}

TEST_F(WebViewScriptTest, OtherScriptsAreIgnoredAndSaidToBeUnsupported)
{
    load(articleHtml({{"", kText}}, "252230", 17));
    double height = web_->contentSize().height;
    // The last string begins with a colour statement that works alone. With a second statement
    // after it the whole string is refused, which the colour check after the loop confirms.
    for (const char* script : {"alert('hi')", "document.body.innerHTML=''", "document.title",
             "document.body.style.color=717171; window.close()"}) {
        SCOPED_TRACE(script);
        WebScriptResult result = web_->evaluateScript(script);
        EXPECT_FALSE(result.supported);
        EXPECT_EQ(result.value, "");
        EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString(script), "");
    }
    EXPECT_EQ(bodyColor(), 0x252230u);
    EXPECT_EQ(web_->contentSize().height, height);
}

TEST_F(WebViewScriptTest, TheViewportScriptSetsTheScaleOfThePage)
{
    load("<html><head><meta name='viewport' content='width=device-width'></head><body>"
         "<div id='box' style='width:300px;height:100px;background:#3060c0'></div></body></html>",
        {10, 40, 280, 400});
    EXPECT_EQ(web_->pageScale(), 1);
    EXPECT_EQ(web_->document()->layoutWidth(), 280);
    web_->evaluateScript("document.getElementsByName('viewport')[0].content='width=280.000000, initial-scale=0.85, "
                         "minimum-scale=0.85, maximum-scale=0.85, user-scalable=no'");
    EXPECT_DOUBLE_EQ(web_->pageScale(), 0.85);
    // The layout width is the view's width divided by the scale: 280 / 0.85 = 329.4, giving 329.
    EXPECT_EQ(web_->document()->layoutWidth(), 329);
    // The 300-pixel box is 255 points wide on screen.
    render();
    Rect box = WebDocument::frameOf(web_->document()->root()->select_one("#box"));
    // The box starts at the body's 8-unit margin, so its right edge lies at 10 + 308 x 0.85 =
    // 271.8 in the window. Taking one unit less keeps the point inside the box: 270.95, within the
    // tolerance of 1.
    Point right = web_->convertPointToView(web_->viewPointFromPage({box.maxX() - 1, box.midY()}), nullptr);
    EXPECT_NEAR(right.x, 10 + (8 + 300) * 0.85, 1);
    EXPECT_EQ(testsupport::blue(pixel(right.x - 1, right.y)), 0xc0);
    EXPECT_EQ(testsupport::blue(pixel(right.x + 2, right.y)), 0xff);  // white page beyond

    // A page without a viewport element keeps its scale.
    load("<html><body><p>没有视口</p></body></html>", {10, 40, 280, 400});
    web_->evaluateScript("document.getElementsByName('viewport')[0].content='width=280.000000, initial-scale=0.85'");
    EXPECT_EQ(web_->pageScale(), 1);
    EXPECT_EQ(web_->document()->layoutWidth(), 280);
}

TEST_F(WebViewScriptTest, ScalingToFitLaysPagesOutWideAndShrinksThem)
{
    const char* page = "<body><div style='width:900px;height:50px'></div><p>宽页面</p></body>";
    load(page);
    EXPECT_EQ(web_->pageScale(), 1);
    EXPECT_EQ(web_->document()->layoutWidth(), 320);
    // The page follows the view's width.
    web_->setFrame({0, 20, 200, 460});
    window_->layoutTree();
    EXPECT_EQ(web_->document()->layoutWidth(), 200);
    web_->setFrame({0, 20, 320, 460});
    window_->layoutTree();
    web_->setScalesPageToFit(true);
    // The page is laid out 980 wide, enough for the 900-pixel block, and shrunk by 320 / 980 to
    // the view's width.
    EXPECT_EQ(web_->document()->layoutWidth(), 980);
    EXPECT_NEAR(web_->pageScale(), 320.0 / 980, 1e-9);
    EXPECT_NEAR(web_->contentSize().width, 320, 1);
}

TEST_F(WebViewScriptTest, TheHeaderSitsAboveThePageAndScrollsWithIt)
{
    load(articleHtml({{"", kText}}, "252230", 17));
    auto header = View::create<View>(Rect{0, 0, 310, 40});
    header->setBackgroundColor(Color::rgb255(200, 30, 30));
    web_->setHeaderView(header);
    EXPECT_EQ(web_->contentInsetTop(), 40);
    // The header lies above page position 0, so showing it means an offset of minus its height.
    EXPECT_EQ(web_->contentOffset().y, -40);
    EXPECT_EQ(header->frame().origin.y, -40);
    render();
    EXPECT_EQ(testsupport::red(pixel(100, 20 + 20)), 200);
    // The page's first line is below the header.
    auto firstText = web_->viewPointFromPage({40, 8});
    EXPECT_NEAR(firstText.y, 48, 0.5);

    // Scrolled to the top of the page the header has gone up with it.
    web_->setContentOffset({0, 0});
    render();
    EXPECT_NE(testsupport::red(pixel(100, 20 + 20)), 200);
    web_->setHeaderView(nullptr);
    EXPECT_EQ(web_->contentInsetTop(), 0);
    EXPECT_FALSE(header->superview());
}

}  // namespace
