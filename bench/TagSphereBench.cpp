// One frame of the tag sphere while a finger drags it: 50 tag buttons
// turned by a degree, laid out again and the window drawn, at 640 x 960
// pixels over the search screen's paper.
//   build/rel/bench/tag_sphere_bench
#include "platform/core/Settings.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "storefront/TagSphereView.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int kTags = 50;
const char* const kWords[] = {"时装", "潮流", "设计", "男装", "理财", "投资", "创业", "管理", "数码", "手机",
    "评测", "编程", "美食", "菜谱", "家居", "周末", "健康", "地理", "历史", "摄影", "读书", "旅行", "城市",
    "电影", "音乐"};

struct Scene {
    std::shared_ptr<Window> window;
    std::shared_ptr<TagSphereView> sphere;
};

Scene searchScene()
{
    Settings::shared().set("screen", "320x480");
    Settings::shared().set("screen_scale", "2");
    Scene scene;
    scene.window = View::create<Window>({0, 0, 320, 480});
    scene.window->setBackend(std::make_unique<HeadlessBackend>());
    scene.window->setBackgroundColor(Color::patternImage(Image::named("index_bg.png")));
    // Where the search screen puts it: under the bar, 40 points up.
    scene.sphere = View::create<TagSphereView>({6, 64 - 40, 300, 200});
    std::vector<std::shared_ptr<View>> tags;
    const Color inks[] = {Color::rgb255(42, 36, 32), Color::rgb255(140, 38, 32), Color::rgb255(31, 112, 160)};
    for (int i = 0; i < kTags; ++i) {
        auto tag = Button::withType(Button::Type::Custom, {0, 0, 120, 50});
        tag->setTitle(std::string(kWords[i % std::size(kWords)]) + (i < int(std::size(kWords)) ? "" : "杂志"));
        tag->setTitleColor(inks[i % 3]);
        tag->titleLabel()->setFont(Font::boldSystemFont(21));
        tags.push_back(tag);
    }
    scene.sphere->setItems(tags);
    scene.window->addSubview(scene.sphere);
    scene.window->displayIfNeeded();  // fonts, pictures and text layouts made once
    return scene;
}

// A drag to the right and up: both axes turn, every tag moves and is drawn anew.
void dragFrame(benchmark::State& state)
{
    auto scene = searchScene();
    for (auto _ : state) {
        scene.sphere->rotateSphereByAngle(TagSphereView::kStepDegrees, {0.2f, 0.6f}, {0.5f, 0.3f});
        benchmark::DoNotOptimize(scene.window->displayIfNeeded());
    }
}
BENCHMARK(dragFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The sums alone: turning and laying out the 50 tags, nothing drawn.
void turnOnly(benchmark::State& state)
{
    auto scene = searchScene();
    for (auto _ : state)
        scene.sphere->rotateSphereByAngle(TagSphereView::kStepDegrees, {0.2f, 0.6f}, {0.5f, 0.3f});
}
BENCHMARK(turnOnly)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
