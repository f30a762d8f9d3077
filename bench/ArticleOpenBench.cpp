// Opening an article of a downloaded issue in the article view, in a
// headless 320 x 480 window at scale 2, with the run loop turned as the app
// turns it (posted work and timers, then a frame):
//   - articleOpen: a 5,000-character article with 4 pictures, from the
//     screen being shown to the first frame with its text (reading and
//     parsing the file, building the page, laying it out, drawing).
//     Goal: under 10 ms median.
//   - longestTurn/<kB>: the longest single turn of the run loop from the
//     screen being shown until its page has loaded whole, for that article
//     and for one of 200 KB, as main-thread work (its time is the median
//     over iterations of each open's longest turn) and on the clock (which
//     a busy machine stretches). Goal: no turn over 8 ms.
//   Both share one window and issue, as the app does: the process's very
//   first open, which loads fonts and pictures for the first time (some
//   15 ms in two turns), is articleOpen's first iteration.
//   build/rel/bench/article_open_bench
#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/web/WebDocument.h"
#include "reader/ArticleDetailViewController.h"
#include "reader/IssueFiles.h"
#include "reader/TWebView.h"
#include "store/MagezineDao.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kIssue = 4243;

const char* const kSentences[] = {
    "清晨的湖面上飘着一层薄雾，远处的山峦若隐若现。", "渔民们早早地划着小船出发，船桨拨开平静的水面。",
    "这座小镇已有八百多年的历史，街道两旁是青砖灰瓦的老房子。", "每到周末，来自各地的游客便会聚集在这里。",
    "记者在采访中了解到，近年来当地投入大量资金修缮古建筑。", "“我们希望传统手艺能够传承下去，”一位竹编艺人说。",
    "稻田金黄，桂花飘香，连空气都是甜的。", "老人们坐在门前的石凳上，一边晒太阳，一边聊着家常。",
};

std::string picture(int seed)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 600, 400);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.2 + seed * 0.15, 0.5, 0.7 - seed * 0.1);
    cairo_paint(cr);
    cairo_arc(cr, 300, 200, 120, 0, 6.283);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::string jpeg = platform::jpegData(surface, 85);
    cairo_surface_destroy(surface);
    return jpeg;
}

void write(const std::string& path, const std::string& bytes)
{
    platform::files::createDirectories(path.substr(0, path.rfind('/')));
    platform::files::writeFileAtomically(path, bytes);
}

// An article file of `characters` Chinese characters in paragraphs of about
// 150, with `pictures` pictures among the first paragraphs.
void writeArticle(const std::string& aid, int characters, int pictures)
{
    std::string folder = IssueFiles::issueFolder(kIssue);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<articledetail>\n";
    int written = 0, sentence = 0, shown = 0;
    for (int paragraph = 0; written < characters; ++paragraph) {
        if (paragraph % 3 == 1 && shown < pictures) {
            char name[32];
            std::snprintf(name, sizeof name, "pic%05d.jpg", ++shown);
            write(folder + "/articlemisc/" + aid + "/" + name, picture(shown));
            xml += "  <content><![CDATA[<!-- img:http://pics.example/" + std::to_string(kIssue) + "/" + aid + "/" +
                name + " -->]]></content>\n";
        }
        xml += "  <content><![CDATA[<p>";
        for (int k = 0; k < 6 && written < characters; ++k) {
            std::string s = kSentences[sentence++ % 8];
            xml += s;
            written += static_cast<int>(s.size() / 3);
        }
        xml += "</p>]]></content>\n";
    }
    write(folder + "/article/" + aid + ".xml", xml + "</articledetail>\n");
}

struct Issue {
    std::string home;
    Issue()
    {
        std::string base = std::filesystem::temp_directory_path().string() + "/pelora-article-bench-XXXXXX";
        home = ::mkdtemp(base.data()) ? base : std::string();
        platform::Sandbox::setHome(home);
        writeArticle("1", 5000, 4);
        writeArticle("2", 66000, 8);  // about 200 KB of text
        // The database, as start-up leaves it.
        MagezineDao();
    }
    ~Issue() { platform::files::removeRecursively(home); }
};

// Notes when a frame reaches the screen.
struct TimedBackend : platform::HeadlessBackend {
    std::vector<Clock::time_point> presented;
    void present(platform::Window& window) override
    {
        HeadlessBackend::present(window);
        presented.push_back(Clock::now());
    }
};

struct Screen {
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::NavigationController> navigation;
    TimedBackend* backend = nullptr;

    Screen()
    {
        platform::Settings::shared().set("screen", "320x480");
        platform::Settings::shared().set("screen_scale", "2");
        window = platform::View::create<platform::Window>({0, 0, 320, 480});
        auto timed = std::make_unique<TimedBackend>();
        backend = timed.get();
        window->setBackend(std::move(timed));
        // What the app has drawn by the time an article opens: Chinese text.
        auto root = platform::ViewController::create();
        auto label = platform::View::create<platform::Label>(platform::Rect{10, 10, 300, 40});
        label->setText("城市画报 第八期");
        root->view()->addSubview(label);
        navigation = platform::NavigationController::withRootViewController(root);
        window->setRootViewController(navigation);
        window->displayIfNeeded();
    }

    // One turn as the app makes it: posted work and due timers, then a frame.
    void turn()
    {
        platform::RunLoop::main().runPending();
        window->displayIfNeeded();
    }

    std::shared_ptr<ArticleDetailViewController> show(const std::string& aid)
    {
        auto article = platform::ViewController::create<ArticleDetailViewController>("ArticleDetailViewController",
            IssueFiles::issueFolder(kIssue), kIssue, static_cast<uint32_t>(std::stoul(aid)), std::string("标题"));
        navigation->pushViewController(article, false);
        return article;
    }

    void leave(std::shared_ptr<ArticleDetailViewController>& article)
    {
        navigation->popViewControllerAnimated(false);
        article.reset();
        for (int i = 0; i < 5; ++i)
            turn();
    }
};

// One issue and one window for the process, as in the app.
Issue& issue()
{
    static Issue* made = new Issue;
    return *made;
}

Screen& screen()
{
    issue();
    static Screen* made = new Screen;
    return *made;
}

bool hasText(ArticleDetailViewController& article)
{
    auto web = article.currentWebView();
    return web && web->document() && web->document()->body();
}

bool loadedWhole(ArticleDetailViewController& article)
{
    auto web = article.currentWebView();
    return hasText(article) && !web->isLoading() && !web->isBuildingWholePage();
}

void articleOpen(benchmark::State& state)
{
    Screen& screen = ::screen();
    for (auto _ : state) {
        auto start = Clock::now();
        auto article = screen.show("1");
        screen.window->displayIfNeeded();
        // The turn in which the text comes: its frame is the first presented from then on.
        Clock::time_point textTurn = Clock::now();
        while (!hasText(*article)) {
            textTurn = Clock::now();
            screen.turn();
        }
        auto& frames = screen.backend->presented;
        auto frame = std::find_if(frames.begin(), frames.end(), [&](Clock::time_point t) { return t >= textTurn; });
        if (frame == frames.end()) {
            screen.window->setNeedsDisplay();
            screen.window->displayIfNeeded();
            frame = frames.end() - 1;
        }
        state.SetIterationTime(std::chrono::duration<double>(*frame - start).count());
        while (!loadedWhole(*article))
            screen.turn();
        screen.leave(article);
        frames.clear();
    }
}
BENCHMARK(articleOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The main thread's own time: a turn's work without the time the machine
// gave to other threads and processes.
double threadMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void longestTurn(benchmark::State& state)
{
    Screen& screen = ::screen();
    std::string aid = state.range(0) >= 200 ? "2" : "1";
    double longestWall = 0, longestWork = 0;
    for (auto _ : state) {
        auto begin = Clock::now();
        double beginWork = threadMilliseconds();
        auto article = screen.show(aid);
        screen.window->displayIfNeeded();
        double wall = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        double work = threadMilliseconds() - beginWork;
        while (!loadedWhole(*article)) {
            auto t0 = Clock::now();
            double w0 = threadMilliseconds();
            screen.turn();
            wall = std::max(wall, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            work = std::max(work, threadMilliseconds() - w0);
        }
        state.SetIterationTime(work / 1000);
        longestWall = std::max(longestWall, wall);
        longestWork = std::max(longestWork, work);
        screen.leave(article);
    }
    state.counters["longest_ms"] = longestWork;
    state.counters["longest_wall_ms"] = longestWall;
    std::printf("longest turn of an article open (%lld KB): %.2f ms of main-thread work, %.2f ms on the clock\n",
        static_cast<long long>(state.range(0)), longestWork, longestWall);
}
BENCHMARK(longestTurn)
    ->Arg(15)
    ->Arg(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
