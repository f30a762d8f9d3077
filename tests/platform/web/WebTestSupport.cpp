/*
 * Builds the pages and pictures the web view tests load, records what the delegate hears, and sets
 * up the view under test. A test makes a view with `makeWebView`, starts a load, and waits with
 * `waitForLoads`, which reads the counts in `log_`. Both that log and the view belong to the
 * fixture, so replacing `log_` also needs a new `setDelegate` call. `lineStarts` reads the
 * finished layout back as text.
 */
#include "tests/platform/web/WebTestSupport.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/web/CookieStore.h"
#include "platform/web/WebDocument.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

using namespace platform;

namespace webtest {

const char* const kBridgeScript =
    "var JsUseJave={\tsetImgSrc:function(src){window.location='image++'+src;\t}};";

void writeJpeg(const std::string& path, int w, int h, int r, int g, int b)
{
    // The band follows the diagonal from top left to bottom right, with integer arithmetic. For
    // 200 x 150, row 75 has its centre at 75 * 200 / 150 = 100, and columns 81 to 119 are dark.
    // There a channel of 200 becomes 110.
    auto picture = testsupport::makePicture(w, h, [&](int x, int y) {
        bool band = std::abs(x - y * w / h) < w / 10;
        double k = band ? 0.55 : 1.0;
        auto channel = [k](int value) { return static_cast<uint32_t>(static_cast<unsigned char>(value * k)); };
        return channel(r) << 16 | channel(g) << 8 | channel(b);
    });
    std::ofstream(path, std::ios::binary) << jpegData(picture->surface(), 90);
}

std::string articleHtml(const std::vector<ArticleBlock>& blocks, const std::string& textColor, int fontSize)
{
    char body[512];
    // The size adjustment is six times the font size, so 20 gives `120%`; the doubled percent sign
    // prints a single one.
    std::snprintf(body, sizeof body,
        "<body style='background-color: transparent;color:%s;-webkit-text-size-adjust: %d%%;font-family:%s;"
        "line-height:25px;text-indent:1em;word-break:break-all;'>",
        textColor.c_str(), fontSize * 6, "黑体");
    std::string page = body;
    for (const ArticleBlock& block : blocks) {
        // A picture name wins over `html` when a block has both. The name goes in as a relative
        // address, so the page needs a base address to find it.
        if (!block.picture.empty()) {
            page += "<img src='" + block.picture +
                "' style= 'margin-left:-1em;width:300px;' onclick='window.JsUseJave.setImgSrc(this.src)'>";
            continue;
        }
        std::string text = block.html;
        // The search goes on from the start of the replacement, which holds no `<br />` itself, so
        // the loop ends. `a<br />b` becomes `a</p> <p>b`.
        for (size_t at = text.find("<br />"); at != std::string::npos; at = text.find("<br />", at))
            text.replace(at, 6, "</p> <p>");
        page += text;
    }
    return page;
}

bool DelegateLog::webViewShouldStartLoadWithRequest(WebView&, const UrlRequest& request, WebViewNavigationType type)
{
    // Logged before the answer is worked out, so refused requests are counted too. Without an
    // `allow` function every request is let through.
    events.push_back("ask");
    asked.push_back({request, type});
    return !allow || allow(request);
}

int DelegateLog::count(const std::string& event) const
{
    return static_cast<int>(std::count(events.begin(), events.end(), event));
}

std::vector<std::string> DelegateLog::askedUrls() const
{
    std::vector<std::string> urls;
    for (const Asked& a : asked)
        urls.push_back(a.request.url);
    return urls;
}

void WebViewTest::SetUp()
{
    UiTest::SetUp();
    // The cookie store is shared by the whole process; clearing it before and after keeps one
    // test's cookies out of the next.
    CookieStore::shared().clear();
    log_ = std::make_shared<DelegateLog>();
}

void WebViewTest::TearDown()
{
    // `web_` is null when a test made no view through `makeWebView` or has already dropped it.
    if (web_)
        web_->removeFromSuperview();
    web_.reset();
    CookieStore::shared().clear();
    UiTest::TearDown();
}

std::shared_ptr<WebView> WebViewTest::makeWebView(Rect frame)
{
    web_ = View::create<WebView>(frame);
    web_->setDelegate(log_);
    window_->addSubview(web_);
    return web_;
}

bool WebViewTest::waitForLoads(int n, double seconds)
{
    // The count covers the whole life of `log_`: a second load needs `n` = 2, unless the events
    // were cleared or the log replaced.
    return runUntil([&] { return log_->count("finish") + log_->count("fail") >= n; }, seconds);
}

std::vector<std::string> lineStarts(const WebView& web)
{
    // Keyed by the top edge, so the map itself gives the order down the page. Of pieces with the
    // same top the leftmost stays: x 40 and then x 16 leaves the one at 16. Tops that differ by a
    // single pixel count as two lines.
    std::map<int, std::pair<int, std::string>> lines;  // top -> (x, text)
    std::function<void(const litehtml::element::ptr&)> visit = [&](const litehtml::element::ptr& element) {
        if (element->get_children_count() == 0) {
            std::string text = WebDocument::textOf(element);
            // Blank pieces and those without width would otherwise pass for the start of a line.
            if (text.empty() || text == " ")
                return;
            litehtml::position p = element->get_placement();
            if (p.width <= 0)
                return;
            auto found = lines.find(p.y);
            if (found == lines.end() || p.x < found->second.first)
                lines[p.y] = {p.x, text};
            return;
        }
        for (size_t i = 0; i < element->get_children_count(); ++i)
            visit(element->get_child(static_cast<int>(i)));
    };
    if (web.document() && web.document()->root())
        visit(web.document()->root());
    std::vector<std::string> starts;
    for (const auto& [y, line] : lines)
        starts.push_back(line.second);
    return starts;
}

}  // namespace webtest
