// The app's start and its memory, each in a process of its own (this
// program run again in a child role), against a sample catalogue server in
// this process:
// - cold start to the first frame: from starting the process to its first
//   frame of 640 x 960 pixels drawn (goal: under 100 ms);
// - memory after reading: the resident memory of the app's process (now
//   and at its highest) after a reader's download and reading: an issue
//   downloaded from its detail page, opened from the shelf, every page
//   turned, the contents list, an article opened, switched to night, its
//   text made larger, a picture in it opened and zoomed (goal: under 80 MB).
//   build/rel/bench/app_start_bench
#include "bench/BenchApp.h"

#include "app/AppDelegate.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SyntheticInput.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "platform/web/WebDocument.h"
#include "reader/ArticleDetailViewController.h"
#include "reader/ImageCropper.h"
#include "reader/MagContentsViewController.h"
#include "reader/MyScrollView.h"
#include "reader/PicPageStackViewController.h"
#include "reader/TWebView.h"
#include "store/MagezineDao.h"
#include "storefront/BookShelfViewCell.h"
#include "storefront/CustomButton.h"
#include "storefront/MagazineCoverView.h"
#include "storefront/MagazineSelectionView.h"
#include "storefront/MagezineDetailViewController.h"
#include "storefront/MainViewController.h"
#include "storefront/MyBookShelfView.h"
#include "storefront/SetFontView.h"
#include "tests/support/AppDriving.h"
#include "tools/catalogue-server/CatalogueServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using bench::BenchApp;
using platform::Point;

namespace {

constexpr const char* kFirstFrameRole = "--first-frame";
constexpr const char* kAfterReadingRole = "--after-reading";
constexpr const char* kCatalogueVariable = "PELORA_BENCH_CATALOGUE";
// Window points: the page stack's contents button; the tabs beside the current one.
constexpr Point kPageStackContents{283, 40};
constexpr Point kRightTab{280, 64 + 15};
constexpr int kShelfPage = 3;
constexpr double kPagesMiddleY = 60 + 210;
// An article's text, clear of its bars; the top of its pages; the picture
// viewer's middle.
constexpr Point kOnTheText{160, 20 + 90};
constexpr double kArticlePagesTop = 64 + 32;
constexpr Point kPictureMiddle{160, 20 + 230};

// --- The child roles ---------------------------------------------------------

void report(const std::string& line)
{
    std::string text = line + "\n";
    ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    (void)written;
}

// The start-up's own steps, then the first frame; nothing after it counts.
int firstFrame()
{
    BenchApp app(std::getenv(kCatalogueVariable));
    app.launchWithoutWaiting();
    app.window().displayIfNeeded();
    report("first-frame");
    std::_Exit(0);
}

[[noreturn]] void fail(const std::string& why)
{
    report(why);
    std::_Exit(1);
}

template <typename T>
std::shared_ptr<T> topOf(BenchApp& app)
{
    return std::dynamic_pointer_cast<T>(app.app().mainViewNavigation()->topViewController());
}

// The bars of the article shown (or hidden) by a tap on its text.
void showBars(BenchApp& app, ArticleDetailViewController& article, bool shown)
{
    if (article.isShow() != shown)
        app.input().tap(kOnTheText);
    BenchApp::advance(0.5);
}

// In the article: night from its bottom bar, a larger size from the size
// panel's slider, then its first picture opened and zoomed by a pinch.
void useTheArticle(BenchApp& app)
{
    auto article = topOf<ArticleDetailViewController>(app);
    if (!article)
        fail("the page opened no article");
    BenchApp::runUntil([&] { return appdriving::articlePageReady(*article); });
    BenchApp::advance(0.1);
    showBars(app, *article, true);
    app.input().tap(*article->articleBgBtn());
    if (article->isSunOrMoon())
        fail("the article did not turn to night");
    showBars(app, *article, false);
    app.window().displayIfNeeded();

    showBars(app, *article, true);
    app.input().tap(*article->fontBtn());
    BenchApp::advance(0.5);
    auto panels = platform::views::all(app.window(), [](platform::View& v) { return dynamic_cast<SetFontView*>(&v) != nullptr; });
    if (panels.empty())
        fail("no size panel");
    const auto& slider = *static_cast<SetFontView*>(panels.front())->mSlider();
    const Point thumb = slider.convertPointToView(slider.thumbRectForValue(slider.value()).center(), nullptr);
    const Point far = slider.convertPointToView(slider.thumbRectForValue(slider.maximumValue()).center(), nullptr);
    app.input().drag(thumb, {thumb.x + (far.x - thumb.x) / 2, thumb.y}, 0.3, 10);
    BenchApp::advance(0.3);
    auto confirm = platform::views::allWithText(app.window(), "确定");
    if (confirm.empty())
        fail("the size panel has no confirm button");
    const int before = article->currentWebView()->document()->body()->get_font_size();
    app.input().tap(*confirm.front());
    BenchApp::advance(0.5);
    BenchApp::runUntil([&] { return !article->currentWebView()->isLoading(); });
    if (article->currentWebView()->document()->body()->get_font_size() <= before)
        fail("the text did not grow");
    app.window().displayIfNeeded();

    auto picture = appdriving::dragToFirstPicture(*article, app.input(), app.window(), kArticlePagesTop);
    if (!picture)
        fail("the article shows no picture");
    app.input().tap(*picture);
    BenchApp::runUntil([&] { return topOf<ImageCropper>(app) != nullptr; });
    BenchApp::advance(1.0);
    auto viewer = topOf<ImageCropper>(app);
    if (!viewer)
        fail("the picture opened no viewer");
    app.window().displayIfNeeded();
    app.input().pinch(kPictureMiddle, 60, 150, 0.4, 12);
    BenchApp::advance(1.0);
    app.window().displayIfNeeded();
    if (viewer->page(0)->zoomScale() <= 1.2)
        fail("the pinch did not zoom the picture");
}

platform::View* firstCover(MagazineSelectionView& home)
{
    auto covers = platform::views::all(home, [](platform::View& v) { return dynamic_cast<MagazineCoverView*>(&v) != nullptr; });
    return covers.empty() ? nullptr : covers.front();
}

// What a reader does in the download-and-read journey, by fingers on the window.
int afterReading()
{
    BenchApp app(std::getenv(kCatalogueVariable));
    app.launch();
    auto& navigation = *app.app().mainViewNavigation();
    auto home = std::dynamic_pointer_cast<MagazineSelectionView>(app.mainScreen().page(MainViewController::HomePage));
    BenchApp::runUntil([&] { return !home->arrayRecommender().empty(); });
    app.settle();
    app.input().tap(*firstCover(*home));
    BenchApp::advance(0.5);
    auto detail = std::dynamic_pointer_cast<MagezineDetailViewController>(navigation.topViewController());
    BenchApp::runUntil([&] { return detail->magezineDeatilModel() != nullptr; });
    app.settle();
    const uint32_t sid = detail->magId();
    app.input().tap(*detail->downReadButton());
    BenchApp::runUntil([&] {
        auto row = MagezineDao().getTheMagezineWithSid(sid);
        return row && row->downloadState == MagezineSaveModel::Downloaded && row->downloadPercent == 1.0;
    });
    app.settle();
    // Back to the shelf, the issue opened from it, every page turned with
    // the curl, the contents list, and an article opened from its page.
    navigation.popToRootViewControllerAnimated(true);
    BenchApp::advance(0.5);
    app.tap(kRightTab);
    app.settle();
    auto shelf = std::dynamic_pointer_cast<MyBookShelfView>(app.mainScreen().page(kShelfPage));
    app.window().layoutTree();
    auto rows = shelf->myTable()->indexPathsForVisibleRows();
    auto* row = rows.empty() ? nullptr
                             : dynamic_cast<BookShelfViewCell*>(shelf->myTable()->cellForRowAtIndexPath(rows.front()).get());
    if (!row || !row->bookView1) {
        report("no shelf row");
        std::_Exit(1);
    }
    app.input().tap(*row->bookView1);
    BenchApp::advance(0.5);
    auto stack = std::dynamic_pointer_cast<PicPageStackViewController>(navigation.topViewController());
    if (!stack) {
        report("the shelf opened no page stack");
        std::_Exit(1);
    }
    for (size_t page = 1; page < stack->pageContent().size(); ++page) {
        app.input().drag({290, kPagesMiddleY}, {30, kPagesMiddleY}, 0.2, 8);
        BenchApp::advance(1.0);
        app.window().displayIfNeeded();
    }
    app.tap(kPageStackContents);
    app.window().displayIfNeeded();
    navigation.popViewControllerAnimated(true);
    BenchApp::advance(0.5);
    app.tap({160, kPagesMiddleY});
    app.settle();
    app.window().displayIfNeeded();
    useTheArticle(app);
    report("rss " + std::to_string(bench::residentBytes()) + " " + std::to_string(bench::peakResidentBytes()));
    std::_Exit(0);
}

// --- The benchmarks ------------------------------------------------------------

// This program in a child role; its standard output comes through a pipe.
class Child {
public:
    Child(const char* role, const std::string& catalogue)
    {
        if (::pipe(pipe_) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe_[0]);
        std::string variable = std::string(kCatalogueVariable) + "=" + catalogue;
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e)
            envp.push_back(*e);
        envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::string self = "/proc/self/exe";
        char* argv[] = {self.data(), const_cast<char*>(role), nullptr};
        if (::posix_spawn(&pid_, "/proc/self/exe", &actions, nullptr, argv, envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe_[1]);
    }
    ~Child()
    {
        ::close(pipe_[0]);
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    // The first line the child writes.
    std::string line()
    {
        std::string text;
        char c = 0;
        while (::read(pipe_[0], &c, 1) == 1 && c != '\n')
            text += c;
        return text;
    }

private:
    int pipe_[2] = {-1, -1};
    pid_t pid_ = -1;
};

std::unique_ptr<catalogue::CatalogueServer> startServer()
{
    auto server = std::make_unique<catalogue::CatalogueServer>();
    if (!server->start()) {
        std::fprintf(stderr, "the sample catalogue server did not start: %s\n", server->error().c_str());
        std::exit(1);
    }
    return server;
}

void coldStartToFirstFrame(benchmark::State& state)
{
    auto server = startServer();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Child child(kFirstFrameRole, server->baseUrl());
        if (child.line() != "first-frame") {
            state.SkipWithError("the app drew no first frame");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(coldStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)
    ->ReportAggregatesOnly(true);

void memoryAfterReading(benchmark::State& state)
{
    auto server = startServer();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Child child(kAfterReadingRole, server->baseUrl());
        long resident = 0, peak = 0;
        if (std::sscanf(child.line().c_str(), "rss %ld %ld", &resident, &peak) != 2) {
            state.SkipWithError("the reading did not end");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.counters["resident_MB"] = static_cast<double>(resident) / (1024 * 1024);
        state.counters["peak_MB"] = static_cast<double>(peak) / (1024 * 1024);
    }
}
BENCHMARK(memoryAfterReading)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], kFirstFrameRole) == 0)
        return firstFrame();
    if (argc == 2 && std::strcmp(argv[1], kAfterReadingRole) == 0)
        return afterReading();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
