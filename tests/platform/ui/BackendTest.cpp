#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SdlBackend.h"
#include "tests/support/UiTestSupport.h"
#include "tools/uisample/SampleNavigation.h"

#include <SDL.h>

#include <cstdlib>

using namespace platform;

namespace {

// The navigation sample opened in each back end: a list, a push, a scroll, an alert.
class BackendTest : public testsupport::UiTest {
protected:
    void TearDown() override
    {
        if (window_)
            window_->setRootViewController(nullptr);
        UiTest::TearDown();
    }
};

TEST_F(BackendTest, TheNavigationSampleRunsHeadless)
{
    auto sample = uisample::buildNavigationSample(window_);
    testsupport::TempDir pictures;
    auto written = uisample::runNavigationTour(sample, pictures.path());
    EXPECT_EQ(written.size(), 8u);
    // It ended on the settings screen, having been to the detail and back.
    EXPECT_EQ(sample.navigation->viewControllers().size(), 2u);
    EXPECT_EQ(sample.navigation->topViewController()->title(), "设置");
}

TEST_F(BackendTest, TheNavigationSampleRunsUnderSdl)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto sdl = std::make_unique<SdlBackend>();
    std::string error;
    if (!sdl->open("PeloraReader test", &error))
        GTEST_SKIP() << "no SDL video: " << error;
    SDL_Window* sdlWindow = sdl->sdlWindow();
    window_->setBackend(std::move(sdl));
    auto sample = uisample::buildNavigationSample(window_);
    advance(0.2);
    ASSERT_NE(window_->frameBuffer(), nullptr);

    // A click on the third row, as the desktop delivers it.
    int w = 0, h = 0;
    SDL_GetWindowSize(sdlWindow, &w, &h);
    auto click = [&](Point p) {
        int x = static_cast<int>(p.x * w / 320), y = static_cast<int>(p.y * h / 480);
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.windowID = SDL_GetWindowID(sdlWindow);
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
        advance(0.05);
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
        advance(0.6);
    };
    click({160, 64 + 72 * 2 + 36});
    ASSERT_EQ(sample.navigation->viewControllers().size(), 2u);
    EXPECT_EQ(sample.navigation->topViewController()->title(), "杂志详情");
    // The wheel scrolls the detail page.
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = SDL_GetWindowID(sdlWindow);
    wheel.wheel.y = -2;
    wheel.wheel.preciseY = -2;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_WarpMouseInWindow(sdlWindow, w / 2, h / 2);
    SDL_PushEvent(&wheel);
    advance(0.5);
    auto scrolls = views::all(*sample.navigation->topViewController()->view(),
        [](View& v) { return dynamic_cast<ScrollView*>(&v) != nullptr; });
    ASSERT_FALSE(scrolls.empty());
    EXPECT_GT(static_cast<ScrollView*>(scrolls.front())->contentOffset().y, 0);
    window_->setBackend(std::make_unique<HeadlessBackend>());
}

}  // namespace
