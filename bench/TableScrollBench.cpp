// A table of 500 rows (cover, name, a detail line, a disclosure mark)
// under a navigation bar, scrolled a little further each frame: the rows
// that come on screen take reused cells, and the whole 640 x 960 pixel
// frame is drawn again.
//   build/rel/bench/table_scroll_bench
#include "platform/core/Settings.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "tools/uisample/SampleScreen.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

constexpr int kRows = 500;
constexpr double kRowHeight = 72;

class Issues : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    std::shared_ptr<TableView> table;
    std::vector<std::shared_ptr<Image>> covers;

    void loadView() override
    {
        const char* marks[] = {"读", "地", "周", "尚", "财", "看"};
        for (int i = 0; i < 6; ++i)
            covers.push_back(uisample::coverPicture(Color::rgb255(200, 60 + 30 * i, 60), Color::rgb255(120, 30, 20 * i),
                marks[i]));
        table = View::create<TableView>({0, 0, 320, 416});
        table->setRowHeight(kRowHeight);
        table->setDataSource(sharedAs<Issues>());
        table->setDelegate(sharedAs<Issues>());
        setView(table);
        setTitle("杂志列表");
    }
    int tableViewNumberOfRowsInSection(TableView&, int) override { return kRows; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t, const IndexPath& ip) override
    {
        auto cell = t.dequeueReusableCellWithIdentifier("issue");
        if (!cell) {
            cell = TableViewCell::withStyle(TableViewCell::Style::Subtitle, "issue");
            cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
        }
        cell->imageView()->setImage(covers[static_cast<size_t>(ip.row) % covers.size()]);
        cell->textLabel()->setText("读者 2013年第" + std::to_string(ip.row % 24 + 1) + "期");
        cell->detailTextLabel()->setText("第 " + std::to_string(ip.row + 1) + " 行 · 2013/05/20");
        return cell;
    }
};

struct Screen {
    std::shared_ptr<Window> window;
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<Issues> issues;
};

Screen makeScreen()
{
    Settings::shared().set("screen", "320x480");
    Settings::shared().set("screen_scale", "2");
    Screen s;
    s.window = View::create<Window>({0, 0, 320, 480});
    s.window->setBackend(std::make_unique<HeadlessBackend>());
    s.issues = ViewController::create<Issues>();
    s.navigation = NavigationController::withRootViewController(s.issues);
    s.window->setRootViewController(s.navigation);
    s.window->displayIfNeeded();  // fonts, pictures and the first cells made once
    return s;
}

void scroll(benchmark::State& state, double step)
{
    Screen s = makeScreen();
    TableView& table = *s.issues->table;
    double end = table.maximumContentOffset().y;
    double y = 0;
    int64_t drawn = 0;
    for (auto _ : state) {
        y += step;
        if (y > end)
            y = 0;
        table.setContentOffset({0, y});
        drawn += s.window->displayIfNeeded();
    }
    // Every frame drawn, with no more cells than fill the screen.
    state.counters["drawn"] = benchmark::Counter(static_cast<double>(drawn), benchmark::Counter::kAvgIterations);
    state.counters["cells"] = static_cast<double>(table.visibleCells().size() + table.reusableCellCount());
}

// About a finger's drag per frame.
void scrollFrame(benchmark::State& state) { scroll(state, 13); }
// A fast flick: a new row every frame or so.
void flickFrame(benchmark::State& state) { scroll(state, 61); }

BENCHMARK(scrollFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(flickFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
