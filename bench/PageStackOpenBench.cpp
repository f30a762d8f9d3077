// Opening a downloaded issue of 60 articles to its first page: the page
// stack reads the article list, builds its pages and shows the cover, in a
// headless 320 x 480 window at scale 2. Goal: under 50 ms.
//   build/rel/bench/page_stack_open_bench
#include "platform/core/Files.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Window.h"
#include "reader/IssueFiles.h"
#include "reader/PicPageStackViewController.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <filesystem>
#include <string>

namespace {

// Writes a made-up issue into a temporary home, with an article list, a picture for each article
// and a cover, and then times opening it. Each iteration creates a new page stack controller,
// makes it the window's root and draws one frame; taking it down again is off the clock. The files
// are written before the timed loop and deleted when the benchmark function returns.
constexpr uint32_t kIssue = 4242;
constexpr int kArticles = 60;

// A page picture as the packages hold them: 640 x 840 JPEG with some detail.
std::string pagePicture(int seed)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 640, 840);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 200, 840);
    // The green part steps through seven values from 0.3 to 0.6; seed 9 gives 0.3 + 2 * 0.05 =
    // 0.4.
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.8, 0.3 + seed % 7 * 0.05, 0.3);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.3, 0.1, 0.2);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    // The context keeps its own reference to the gradient, so this one can be given up here.
    cairo_pattern_destroy(gradient);
    for (int i = 0; i < 40; ++i) {
        // The remainders keep every centre on the picture. For seed 1 and i = 10 it is (1001 %
        // 640, 547 % 840) = (361, 547), with radius 50.
        cairo_arc(cr, (i * 97 + seed * 31) % 640, (i * 53 + seed * 17) % 840, 20 + i * 3, 0, 6.283);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.06);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    std::string jpeg = platform::jpegData(surface, 85);
    // The surface is released only after encoding, as jpegData reads its pixels.
    cairo_surface_destroy(surface);
    return jpeg;
}

struct Issue {
    std::string home;

    Issue()
    {
        std::string base = std::filesystem::temp_directory_path().string() + "/pelora-bench-XXXXXX";
        home = ::mkdtemp(base.data()) ? base : std::string();
        platform::Sandbox::setHome(home);
        std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<articlelist>\n";
        for (int a = 1; a <= kArticles; ++a) {
            // Ids run from 424201 to 424260; two digits for the article keep them within this
            // issue's own hundred.
            std::string aid = std::to_string(kIssue * 100 + a);
            list += "  <article>\n    <aid>" + aid + "</aid>\n    <title>第" + std::to_string(a) +
                    "篇 城市与自然的对话</title>\n    <magid>" + std::to_string(kIssue) +
                    "</magid>\n    <author>本刊记者</author>\n  </article>\n";
            write(*IssueFiles::pagePicturePath(kIssue, aid, std::nullopt), pagePicture(a));
        }
        write(IssueFiles::articleListPath(kIssue), list + "</articlelist>\n");
        // Seed 0 isn't used by an article, as those start at 1.
        write(IssueFiles::coverPicturePath(kIssue), pagePicture(0));
    }
    ~Issue() { platform::files::removeRecursively(home); }

    static void write(const std::string& path, const std::string& bytes)
    {
        // Makes the parent folder first, taking everything before the last slash; the path must
        // contain one.
        platform::files::createDirectories(path.substr(0, path.rfind('/')));
        platform::files::writeFileAtomically(path, bytes);
    }
};

void openToFirstPage(benchmark::State& state)
{
    // Declared before the window, so it is destroyed after it and the files outlast everything
    // that may read them. The library calls this function anew for each repetition, which writes
    // the issue again, outside the timing.
    Issue issue;
    platform::Settings::shared().set("screen", "320x480");
    platform::Settings::shared().set("screen_scale", "2");
    platform::Settings::shared().set("sound_output", "off");
    auto window = platform::View::create<platform::Window>({0, 0, 320, 480});
    window->setBackend(std::make_unique<platform::HeadlessBackend>());
    size_t pages = 0, frames = 0;
    for (auto _ : state) {
        auto stack = platform::ViewController::create<PicPageStackViewController>("PicPageStackViewController",
            kIssue, "城市画报 2013年第8期");
        window->setRootViewController(stack);
        frames += window->displayIfNeeded() ? 1 : 0;
        pages = stack->pageContent().size();
        state.PauseTiming();
        // The window lets go of the controller before the local pointer does, so the next
        // iteration starts without the old pages on screen.
        window->setRootViewController(nullptr);
        stack.reset();
        state.ResumeTiming();
    }
    state.counters["pages"] = static_cast<double>(pages);
    // Frames drawn per opening: 1 means that every iteration really drew, so the time includes the
    // drawing.
    state.counters["drawn"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(openToFirstPage)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
