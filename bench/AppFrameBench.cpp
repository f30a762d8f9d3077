// Frames of the app's busiest screens, at 640 x 960 pixels, each drawn after
// what a reader would see change in one sixtieth of a second:
// - the home page with its carousel turning (a turn every half second);
// - the bookshelf with 100 issues, scrolled 8 points a frame up and down;
// - the page stack mid-curl, the finger moving under the curl.
// Goal: each under 4 ms.
//   build/rel/bench/app_frame_bench
#include "bench/BenchApp.h"

#include "app/AppDelegate.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SyntheticInput.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "reader/PicPageStackViewController.h"
#include "store/DownloadService.h"
#include "store/MagezineDao.h"
#include "storefront/CycleScrollView.h"
#include "storefront/MagazineSelectionView.h"
#include "storefront/MainViewController.h"
#include "storefront/MyBookShelfView.h"
#include "tools/catalogue-server/CatalogueServer.h"
#include "tools/catalogue-server/SampleCatalogue.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using bench::BenchApp;

namespace {

constexpr double kFrame = 1.0 / 60;
// The shelf's tab, at the right of the strip while the home page is current.
constexpr platform::Point kShelfTab{280, 64 + 15};
constexpr int kShelfIssues = 100;
constexpr uint32_t kIssue = 1008;

void homeCarouselFrame(benchmark::State& state)
{
    BenchApp app;
    app.launch();
    auto home = std::dynamic_pointer_cast<MagazineSelectionView>(app.mainScreen().page(MainViewController::HomePage));
    BenchApp::runUntil([&] { return home->lunboScrollView() && !home->arrayRecommender().empty(); });
    app.settle();
    auto& scroll = *home->lunboScrollView()->scrollView();
    app.window().displayIfNeeded();
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 30 == 0)
            scroll.setContentOffset({scroll.contentOffset().x + scroll.frame().width(), 0}, true);
        BenchApp::advance(kFrame);
        benchmark::DoNotOptimize(app.window().displayIfNeeded());
    }
}
BENCHMARK(homeCarouselFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void shelfScrollFrame(benchmark::State& state)
{
    BenchApp app;
    {
        // A hundred downloaded issues with the catalogue's covers.
        const auto& issues = app.server()->catalogue().issues();
        MagezineDao dao;
        for (int i = 0; i < kShelfIssues; ++i) {
            auto model = std::make_shared<MagezineSaveModel>();
            model->sid = static_cast<uint32_t>(20000 + i);
            const auto& issue = issues[static_cast<size_t>(i) % issues.size()];
            model->name = issue.period;
            model->logoPath = app.catalogueUrl() + "/pictures/cover/" + std::to_string(issue.id) + ".jpg";
            dao.addMagezineWithMagezinSaveModel(model);
            dao.updateTheStateWithSid(model->sid, MagezineSaveModel::Downloaded);
            dao.updatePercentDown(1.0, static_cast<int>(model->sid));
        }
    }
    app.launch();
    app.tap(kShelfTab);
    auto shelf = std::dynamic_pointer_cast<MyBookShelfView>(app.mainScreen().page(3));
    auto& table = *shelf->myTable();
    const double bottom = std::max(0.0, table.contentSize().height - table.bounds().height());
    // Every cover seen once, so that scrolling finds them loaded.
    for (double y = 0; y <= bottom; y += table.bounds().height() / 2) {
        table.setContentOffset({0, y});
        app.settle();
    }
    double y = 0, step = 8;
    for (auto _ : state) {
        if (y + step > bottom || y + step < 0)
            step = -step;
        y += step;
        table.setContentOffset({0, y});
        benchmark::DoNotOptimize(app.window().displayIfNeeded());
    }
}
BENCHMARK(shelfScrollFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void pageStackMidCurlFrame(benchmark::State& state)
{
    BenchApp app;
    app.launch();
    auto model = std::make_shared<MagezineSaveModel>();
    model->sid = kIssue;
    model->name = "霓裳志";
    model->fileUrl = app.catalogueUrl() + "/pelorareader/package/" + std::to_string(kIssue) + ".zip";
    MagezineDao().addMagezineWithMagezinSaveModel(model);
    bool finished = false;
    auto observation = platform::NotificationCenter::defaultCenter().addObserver(
        "downloadFinished", [&](const platform::Notification&) { finished = true; });
    app.app().mDownloadService()->addDownloadTask(model);
    BenchApp::runUntil([&] { return finished; });
    auto stack = platform::ViewController::create<PicPageStackViewController>("PicPageStackViewController", kIssue, "霓裳志");
    app.app().mainViewNavigation()->pushViewController(stack, true);
    BenchApp::advance(0.5);
    auto& input = app.input();
    input.down(1, {300, 420});
    for (double x = 290; x >= 170; x -= 20)
        input.move(1, {x, 400});
    app.window().displayIfNeeded();
    int frame = 0;
    for (auto _ : state) {
        input.move(1, {frame++ % 2 ? 172.0 : 168.0, 400});
        benchmark::DoNotOptimize(app.window().displayIfNeeded());
    }
    input.up(1, {170, 400});
}
BENCHMARK(pageStackMidCurlFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
