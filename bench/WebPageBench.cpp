// The article view's page: 5,000 Chinese characters and 4 pictures in the
// article template, shown by a web view in a 320 x 480 window at scale 2
// (640 x 960 pixels).
//   build/rel/bench/web_page_bench
#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Window.h"
#include "platform/web/Url.h"
#include "platform/web/WebView.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace platform;

namespace {

const char* const kSentences[] = {
    "清晨的湖面上飘着一层薄雾，远处的山峦若隐若现。", "渔民们早早地划着小船出发，船桨拨开平静的水面。",
    "这座小镇已有八百多年的历史，街道两旁是青砖灰瓦的老房子。", "每到周末，来自各地的游客便会聚集在这里。",
    "记者在采访中了解到，近年来当地投入大量资金修缮古建筑。", "“我们希望传统手艺能够传承下去，”一位竹编艺人说。",
    "稻田金黄，桂花飘香，连空气都是甜的。", "老人们坐在门前的石凳上，一边晒太阳，一边聊着家常。",
};

struct Article {
    std::string folder;
    std::string html;
};

// The pictures as JPEG files beside the page, drawn with cairo and saved as PNG
// data under a .jpg name (the page only names them).
void writePicture(const std::string& path, int w, int h, double r, double g, double b)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, r * 0.5, g * 0.5, b * 0.5);
    cairo_arc(cr, w / 2.0, h / 2.0, h / 3.0, 0, 6.3);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

const Article& article()
{
    static Article* made = [] {
        auto* a = new Article;
        char pattern[] = "/tmp/pelora-web-bench-XXXXXX";
        a->folder = std::string(mkdtemp(pattern)) + "/articlemisc/7/";
        files::createDirectories(a->folder);
        a->html = "<body style='background-color: transparent;color:252230;-webkit-text-size-adjust: 102%;"
                  "font-family:黑体;line-height:25px;text-indent:1em;word-break:break-all;'>";
        int characters = 0;
        int picture = 0;
        int sentence = 0;
        for (int paragraph = 0; characters < 5000; ++paragraph) {
            if (paragraph % 5 == 1 && picture < 4) {
                char name[32];
                std::snprintf(name, sizeof name, "pic%05d.jpg", picture);
                writePicture(a->folder + name, 600, 400, 0.2 + 0.2 * picture, 0.5, 0.7 - 0.1 * picture);
                a->html += std::string("<img src='") + name +
                    "' style= 'margin-left:-1em;width:300px;' onclick='window.JsUseJave.setImgSrc(this.src)'>";
                ++picture;
            }
            a->html += "<p>";
            for (int k = 0; k < 10 && characters < 5000; ++k) {
                std::string s = kSentences[sentence++ % 8];
                a->html += s;
                characters += static_cast<int>(s.size() / 3);
            }
            a->html += "</p>";
        }
        return a;
    }();
    return *made;
}

std::shared_ptr<Window> makeWindow()
{
    Settings::shared().set("screen", "320x480");
    Settings::shared().set("screen_scale", "2");
    auto window = View::create<Window>({0, 0, 320, 480});
    window->setBackend(std::make_unique<HeadlessBackend>());
    window->displayIfNeeded();
    return window;
}

struct Finished : WebViewDelegate {
    bool done = false;
    void webViewDidFinishLoad(WebView&) override { done = true; }
    void webViewDidFailLoadWithError(WebView&, const WebError&) override { done = true; }
};

std::shared_ptr<WebView> showArticle(Window& window, const std::shared_ptr<Finished>& finished)
{
    const Article& a = article();
    auto web = View::create<WebView>(Rect{0, 20, 320, 460});
    web->setDelegate(finished);
    window.addSubview(web);
    finished->done = false;
    web->loadHTMLString(a.html, Url::fileUrl(a.folder, true).text());
    while (!finished->done)
        RunLoop::main().runPending();
    window.displayIfNeeded();
    return web;
}

// From the HTML text to the first frame on screen.
void articleFirstFrame(benchmark::State& state)
{
    auto window = makeWindow();
    auto finished = std::make_shared<Finished>();
    for (auto _ : state) {
        auto web = showArticle(*window, finished);
        state.PauseTiming();
        web->removeFromSuperview();
        web.reset();
        RunLoop::main().runPending();
        window->displayIfNeeded();
        state.ResumeTiming();
    }
}
BENCHMARK(articleFirstFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// One frame of scrolling through the article: the page moves by 40 points.
void articleScrollFrame(benchmark::State& state)
{
    auto window = makeWindow();
    auto finished = std::make_shared<Finished>();
    auto web = showArticle(*window, finished);
    double height = web->contentSize().height;
    double y = 0;
    for (auto _ : state) {
        y += 40;
        if (y > height - 460)
            y = 0;
        web->setContentOffset({0, y});
        benchmark::DoNotOptimize(window->displayIfNeeded());
    }
}
BENCHMARK(articleScrollFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
