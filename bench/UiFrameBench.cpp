// One full frame of the UI sample screen (navigation bar, six rows with
// covers and Chinese labels, a button in each state) at 640 x 960 pixels.
//   build/rel/bench/ui_frame_bench
#include "platform/core/Settings.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Label.h"
#include "platform/ui/SyntheticInput.h"
#include "tools/uisample/SampleScreen.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

std::shared_ptr<Window> sampleWindow()
{
    Settings::shared().set("screen", "320x480");
    Settings::shared().set("screen_scale", "2");
    auto window = View::create<Window>({0, 0, 320, 480});
    window->setBackend(std::make_unique<HeadlessBackend>());
    uisample::buildSampleScreen(window);
    window->displayIfNeeded();  // fonts and pictures loaded once
    return window;
}

// Everything drawn again, as after a change that touches the whole screen.
void fullFrame(benchmark::State& state)
{
    auto window = sampleWindow();
    for (auto _ : state) {
        window->setNeedsDisplayInWindow();
        benchmark::DoNotOptimize(window->displayIfNeeded());
    }
}
BENCHMARK(fullFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// A label's text changes each frame: its layout is rebuilt, the rest reused.
void frameWithNewText(benchmark::State& state)
{
    auto window = sampleWindow();
    auto* row = window->viewWithTag(101);
    Label* title = nullptr;
    for (auto& v : row->subviews())
        if (auto* l = dynamic_cast<Label*>(v.get()); l && !title)
            title = l;
    int n = 0;
    for (auto _ : state) {
        title->setText("中国国家地理 第" + std::to_string(n++ % 100) + "期");
        benchmark::DoNotOptimize(window->displayIfNeeded());
    }
}
BENCHMARK(frameWithNewText)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
