#include "tests/platform/web/WebTestSupport.h"

#include "platform/web/CookieStore.h"
#include "platform/web/WebDocument.h"

#include <jpeglib.h>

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
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
    while (info.next_scanline < info.image_height) {
        int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < w; ++x) {
            bool band = std::abs(x - y * w / h) < w / 10;
            double k = band ? 0.55 : 1.0;
            row[static_cast<size_t>(x) * 3] = static_cast<unsigned char>(r * k);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<unsigned char>(g * k);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<unsigned char>(b * k);
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<char*>(out), static_cast<std::streamsize>(size));
    std::free(out);
}

std::string articleHtml(const std::vector<ArticleBlock>& blocks, const std::string& textColor, int fontSize)
{
    char body[512];
    std::snprintf(body, sizeof body,
        "<body style='background-color: transparent;color:%s;-webkit-text-size-adjust: %d%%;font-family:%s;"
        "line-height:25px;text-indent:1em;word-break:break-all;'>",
        textColor.c_str(), fontSize * 6, "黑体");
    std::string page = body;
    for (const ArticleBlock& block : blocks) {
        if (!block.picture.empty()) {
            page += "<img src='" + block.picture +
                "' style= 'margin-left:-1em;width:300px;' onclick='window.JsUseJave.setImgSrc(this.src)'>";
            continue;
        }
        std::string text = block.html;
        for (size_t at = text.find("<br />"); at != std::string::npos; at = text.find("<br />", at))
            text.replace(at, 6, "</p> <p>");
        page += text;
    }
    return page;
}

bool DelegateLog::webViewShouldStartLoadWithRequest(WebView&, const UrlRequest& request, WebViewNavigationType type)
{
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
    CookieStore::shared().clear();
    log_ = std::make_shared<DelegateLog>();
}

void WebViewTest::TearDown()
{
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
    return runUntil([&] { return log_->count("finish") + log_->count("fail") >= n; }, seconds);
}

std::vector<std::string> lineStarts(const WebView& web)
{
    std::map<int, std::pair<int, std::string>> lines;  // top -> (x, text)
    std::function<void(const litehtml::element::ptr&)> visit = [&](const litehtml::element::ptr& element) {
        if (element->get_children_count() == 0) {
            std::string text = WebDocument::textOf(element);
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
