// The article view's page: 5,000 Chinese characters and 4 pictures in the
// article template, shown by a web view in a 320 x 480 window at scale 2
// (640 x 960 pixels).
//   build/rel/bench/web_page_bench
#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/ui/Window.h"
#include "platform/net/Url.h"
#include "platform/web/WebView.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <cstdlib>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Every character here, punctuation included, takes three bytes in UTF-8; article() relies on that
// to count them.
const char* const kSentences[] = {
    "清晨的湖面上飘着一层薄雾，远处的山峦若隐若现。", "渔民们早早地划着小船出发，船桨拨开平静的水面。",
    "这座小镇已有八百多年的历史，街道两旁是青砖灰瓦的老房子。", "每到周末，来自各地的游客便会聚集在这里。",
    "记者在采访中了解到，近年来当地投入大量资金修缮古建筑。", "“我们希望传统手艺能够传承下去，”一位竹编艺人说。",
    "稻田金黄，桂花飘香，连空气都是甜的。", "老人们坐在门前的石凳上，一边晒太阳，一边聊着家常。",
};

struct Article {
    // Ends in a slash and serves as the page's base address, so that the bare picture names in the
    // HTML are found in it.
    std::string folder;
    std::string html;
};

// A JPEG picture of w x h pixels: a colour with a darker disc.
void writePicture(const std::string& path, int w, int h, int r, int g, int b)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        // Rows are stride bytes apart, which cairo may make more than 4 * w.
        auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            int dx = x - w / 2, dy = y - h / 2;
            // The disc has a radius of a third of the height: for 400 pixels, 160000 / 9 = 17777,
            // the square of about 133.
            double k = dx * dx + dy * dy < h * h / 9 ? 0.5 : 1.0;
            auto channel = [k](int value) { return static_cast<uint32_t>(static_cast<unsigned char>(value * k)); };
            // RGB24 keeps each pixel in a 32-bit word with red in bits 16 to 23, then green, then
            // blue; the top byte is unused.
            row[x] = channel(r) << 16 | channel(g) << 8 | channel(b);
        }
    }
    // Cairo has to be told that the pixels were changed behind its back before the surface is used
    // again.
    cairo_surface_mark_dirty(surface);
    files::writeFileAtomically(path, jpegData(surface, 85));
    cairo_surface_destroy(surface);
}

// Writes the pictures and builds the HTML at the first call. The object is never deleted, so the
// reference stays good to the end of the program.
const Article& article()
{
    static Article* made = [] {
        auto* a = new Article;
        // An array and not a literal, because mkdtemp writes the real name into it.
        char pattern[] = "/tmp/pelora-web-bench-XXXXXX";
        a->folder = std::string(mkdtemp(pattern)) + "/articlemisc/7/";
        files::createDirectories(a->folder);
        a->html = "<body style='background-color: transparent;color:252230;-webkit-text-size-adjust: 102%;"
                  "font-family:黑体;line-height:25px;text-indent:1em;word-break:break-all;'>";
        int characters = 0;
        int picture = 0;
        int sentence = 0;
        for (int paragraph = 0; characters < 5000; ++paragraph) {
            // Pictures come before paragraphs 1, 6, 11 and 16. At about 236 characters a paragraph
            // the text runs to some 22 paragraphs, so all four get in.
            if (paragraph % 5 == 1 && picture < 4) {
                char name[32];
                std::snprintf(name, sizeof name, "pic%05d.jpg", picture);
                writePicture(a->folder + name, 600, 400, 50 + 50 * picture, 130, 180 - 25 * picture);
                a->html += std::string("<img src='") + name +
                    "' style= 'margin-left:-1em;width:300px;' onclick='window.JsUseJave.setImgSrc(this.src)'>";
                ++picture;
            }
            a->html += "<p>";
            // Stops in mid-paragraph once 5,000 is reached. Sentences go in whole, so the total
            // can run slightly over.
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

// Notes when each frame reaches the screen.
struct TimedBackend : HeadlessBackend {
    // The first frame presented since the last reset.
    std::optional<std::chrono::steady_clock::time_point> presented;
    void present(Window& window) override
    {
        // The time is taken after the base class has presented, so that work is included. Later
        // frames leave it alone until someone resets it.
        HeadlessBackend::present(window);
        if (!presented)
            presented = std::chrono::steady_clock::now();
    }
};

std::shared_ptr<Window> makeWindow()
{
    Settings::shared().set("screen", "320x480");
    Settings::shared().set("screen_scale", "2");
    auto window = View::create<Window>({0, 0, 320, 480});
    window->setBackend(std::make_unique<TimedBackend>());
    window->displayIfNeeded();
    return window;
}

// Failure counts as done too, or the loops that wait for it would never end.
struct Finished : WebViewDelegate {
    bool done = false;
    void webViewDidFinishLoad(WebView&) override { done = true; }
    void webViewDidFailLoadWithError(WebView&, const WebError&) override { done = true; }
};

// Returns with the load under way; the caller has to turn the run loop to bring it to an end.
std::shared_ptr<WebView> startArticle(Window& window, const std::shared_ptr<Finished>& finished)
{
    const Article& a = article();
    auto web = View::create<WebView>(Rect{0, 20, 320, 460});
    web->setDelegate(finished);
    window.addSubview(web);
    // Cleared before the load starts, so that a notice arriving during the call is not wiped out.
    finished->done = false;
    web->loadHTMLString(a.html, Url::fileUrl(a.folder, true).text());
    return web;
}

// The cast is unchecked: the window must come from makeWindow(), which gives it a TimedBackend.
TimedBackend& backendOf(Window& window) { return *static_cast<TimedBackend*>(window.backend()); }

std::shared_ptr<WebView> showArticle(Window& window, const std::shared_ptr<Finished>& finished)
{
    auto web = startArticle(window, finished);
    while (!finished->done)
        RunLoop::main().runPending();
    window.displayIfNeeded();
    return web;
}

// Waits for the load to end before taking the view away, then runs pending work and draws the
// window without it, so that this page's work does not fall into the next measurement.
void removeArticle(Window& window, std::shared_ptr<WebView>& web, const std::shared_ptr<Finished>& finished)
{
    while (!finished->done)
        RunLoop::main().runPending();
    web->removeFromSuperview();
    web.reset();
    RunLoop::main().runPending();
    window.displayIfNeeded();
}

// From the HTML text to the first frame on screen (the page's first part
// when it is long; the whole page follows on the next turn of the run loop).
void articleFirstFrame(benchmark::State& state)
{
    auto window = makeWindow();
    auto finished = std::make_shared<Finished>();
    TimedBackend& backend = backendOf(*window);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto web = startArticle(*window, finished);
        // The run loop as the app runs it: posted work, and a frame when
        // something changed (the back end's frame timer).
        backend.presented.reset();
        // Frames are drawn only until the first one is presented, but the loop goes on until the
        // document is there.
        while (!web->document()) {
            RunLoop::main().runPending();
            if (!backend.presented)
                window->displayIfNeeded();
        }
        // The document may arrive with no frame presented yet. It is drawn now, as the time read
        // next needs one.
        if (!backend.presented)
            window->displayIfNeeded();
        // The library takes these seconds in place of its own clock, so removing the article is
        // not counted.
        state.SetIterationTime(std::chrono::duration<double>(*backend.presented - start).count());
        removeArticle(*window, web, finished);
    }
}
BENCHMARK(articleFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// From the HTML text to the whole page loaded and on screen.
void articleWholePage(benchmark::State& state)
{
    auto window = makeWindow();
    auto finished = std::make_shared<Finished>();
    for (auto _ : state) {
        auto web = showArticle(*window, finished);
        state.PauseTiming();
        removeArticle(*window, web, finished);
        state.ResumeTiming();
    }
}
BENCHMARK(articleWholePage)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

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
        // 460 is the web view's height, so this is the last offset that still fills it. With a
        // height of 5,000 the page goes as far as 4,520; the next step, 4,560, is past 4,540 and
        // starts again at the top.
        if (y > height - 460)
            y = 0;
        web->setContentOffset({0, y});
        benchmark::DoNotOptimize(window->displayIfNeeded());
    }
}
BENCHMARK(articleScrollFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
