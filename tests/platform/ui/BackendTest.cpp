/*
 * Runs the user interface on the headless back end and on SDL with its dummy video driver. The SDL
 * tests push raw events into SDL's queue, advance the clock so that they are delivered, and look
 * at what reached views and gesture recognizers; the last one compares drawn pixels with shown
 * ones. Each SDL test opens its window through the fixture and is skipped when there is no video.
 * At its end it puts a headless back end in place, after which the SDL window pointer must not be
 * used.
 */
#include "platform/core/Settings.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Label.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/RotationGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SdlBackend.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchDispatcher.h"
#include "tests/support/UiTestSupport.h"
#include "tools/uisample/SampleNavigation.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>

using namespace platform;

namespace {

// The navigation sample opened in each back end: a list, a push, a scroll, an alert.
class BackendTest : public testsupport::UiTest {
protected:
    // Puts the window in an SDL window on SDL's dummy video driver; none
    // (with the reason) when SDL has no video here.
    SDL_Window* openSdlWindow(std::string* error)
    {
        // Must be set before SDL opens its video, which is when the driver is chosen; the 1
        // replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        auto sdl = std::make_unique<SdlBackend>();
        if (!sdl->open("PeloraReader test", error))
            return nullptr;
        // Taken before the move, since sdl is empty afterwards. The pointer is borrowed: the
        // window's back end owns what it points to.
        SDL_Window* sdlWindow = sdl->sdlWindow();
        window_->setBackend(std::move(sdl));
        return sdlWindow;
    }
    // SDL's window pixels of a point of ours.
    static std::pair<int, int> pixelsOf(SDL_Window* sdlWindow, Point p)
    {
        int w = 0, h = 0;
        SDL_GetWindowSize(sdlWindow, &w, &h);
        // Our window is 320 by 480 points whatever size SDL gives it. In an SDL window 480 pixels
        // wide, x 80 becomes 120; fractions are cut off.
        return {static_cast<int>(p.x * w / 320), static_cast<int>(p.y * h / 480)};
    }
    void TearDown() override
    {
        // The controllers are detached while the window still exists, before the base class takes
        // it down.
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
    std::string error;
    SDL_Window* sdlWindow = openSdlWindow(&error);
    if (!sdlWindow)
        GTEST_SKIP() << "no SDL video: " << error;
    auto sample = uisample::buildNavigationSample(window_);
    advance(0.2);
    ASSERT_NE(window_->frameBuffer(), nullptr);

    // A click on the third row, as the desktop delivers it.
    int w = 0, h = 0;
    SDL_GetWindowSize(sdlWindow, &w, &h);
    // Presses, lets the press be delivered, then sends the same event again as a release at the
    // same place. The longer wait after it gives the pushed screen time to settle.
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
    // Below the first 64 points come two rows of 72, then half a row: y is 244, the middle of the
    // third.
    click({160, 64 + 72 * 2 + 36});
    ASSERT_EQ(sample.navigation->viewControllers().size(), 2u);
    EXPECT_EQ(sample.navigation->topViewController()->title(), "杂志详情");
    // The wheel scrolls the detail page.
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = SDL_GetWindowID(sdlWindow);
    // A negative y turns the wheel towards the user, which moves the page down and makes the
    // content offset grow.
    wheel.wheel.y = -2;
    wheel.wheel.preciseY = -2;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    // The wheel event is given no position, so the pointer itself has to lie over the page first.
    SDL_WarpMouseInWindow(sdlWindow, w / 2, h / 2);
    SDL_PushEvent(&wheel);
    advance(0.5);
    auto scrolls = views::all(*sample.navigation->topViewController()->view(),
        [](View& v) { return dynamic_cast<ScrollView*>(&v) != nullptr; });
    // Stops here when nothing scrolls, because front() of an empty list is undefined.
    ASSERT_FALSE(scrolls.empty());
    EXPECT_GT(static_cast<ScrollView*>(scrolls.front())->contentOffset().y, 0);
    window_->setBackend(std::make_unique<HeadlessBackend>());
}

TEST_F(BackendTest, SdlTypesTextAndMakesAPinchFromACtrlDrag)
{
    std::string error;
    SDL_Window* sdlWindow = openSdlWindow(&error);
    if (!sdlWindow)
        GTEST_SKIP() << "no SDL video: " << error;
    Uint32 id = SDL_GetWindowID(sdlWindow);

    auto area = View::create({0, 0, 320, 480});
    window_->addSubview(area);
    auto pinch = std::make_shared<PinchGestureRecognizer>();
    std::vector<double> scales;
    std::vector<GestureRecognizer::State> states;
    pinch->addAction([&](GestureRecognizer& g) {
        scales.push_back(pinch->scale());
        states.push_back(g.state());
    });
    area->addGestureRecognizer(pinch);
    auto field = View::create<TextField>({20, 20, 280, 31});
    window_->addSubview(field);
    // Without the focus the field would not be the one to receive the text events.
    ASSERT_TRUE(field->becomeFirstResponder());
    advance(0.2);

    // An input method composes, then commits.
    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    edit.edit.windowID = id;
    std::strcpy(edit.edit.text, "zhongwen");
    // The caret sits after the eighth and last letter of the composition.
    edit.edit.start = 8;
    SDL_PushEvent(&edit);
    advance(0.05);
    EXPECT_EQ(field->markedText(), "zhongwen");
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = id;
    std::strcpy(text.text.text, "中文");
    SDL_PushEvent(&text);
    advance(0.05);
    // The commit takes the place of the composed letters: none of them may remain in the text.
    EXPECT_EQ(field->text(), "中文");
    EXPECT_EQ(field->markedText(), "");

    // Ctrl held: the mouse is one finger and its mirror through the centre
    // the other, so dragging away from the centre spreads them.
    int w = 0, h = 0;
    SDL_GetWindowSize(sdlWindow, &w, &h);
    auto at = [&](Point p) { return std::pair{static_cast<int>(p.x * w / 320), static_cast<int>(p.y * h / 480)}; };
    // No key event is pushed, so the modifier is set directly, and before the press, which has to
    // see it already held.
    SDL_SetModState(KMOD_LCTRL);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.windowID = id;
    std::tie(e.button.x, e.button.y) = at({130, 240});
    SDL_PushEvent(&e);
    advance(0.05);
    // Ten steps of 8 points take the mouse from x 130 to 50, while its mirror through x 160 goes
    // from 190 to 270.
    for (int i = 1; i <= 10; ++i) {
        SDL_Event m{};
        m.type = SDL_MOUSEMOTION;
        m.motion.windowID = id;
        // 130.0 keeps the sum a double; a computed int would be a narrowing conversion inside the
        // braces and would not compile.
        std::tie(m.motion.x, m.motion.y) = at({130.0 - 8 * i, 240});
        SDL_PushEvent(&m);
        advance(0.03);
    }
    e.type = SDL_MOUSEBUTTONUP;
    // Released where the last move ended, so that letting go adds no jump to the scale.
    std::tie(e.button.x, e.button.y) = at({50, 240});
    SDL_PushEvent(&e);
    advance(0.3);
    // The modifier state belongs to SDL as a whole, so it is put back before anything else can see
    // it.
    SDL_SetModState(KMOD_NONE);
    ASSERT_FALSE(scales.empty());
    // From 60 points apart to 220.
    EXPECT_GT(scales.back(), 3);
    // 220 / 60 is about 3.67; the wide limits allow for a gesture that is recognized only after
    // some movement.
    EXPECT_LT(scales.back(), 4);
    EXPECT_EQ(states.front(), GestureRecognizer::State::Began);
    EXPECT_EQ(states.back(), GestureRecognizer::State::Ended);
    window_->setBackend(std::make_unique<HeadlessBackend>());
}

// A small view away from the window's centre, with a pinch and a turn, and
// the rest of the window under it, which must get none of its fingers.
struct OffCentre {
    std::shared_ptr<View> rest;
    std::shared_ptr<View> target;
    std::shared_ptr<PinchGestureRecognizer> pinch = std::make_shared<PinchGestureRecognizer>();
    std::shared_ptr<RotationGestureRecognizer> rotation = std::make_shared<RotationGestureRecognizer>();
    std::vector<GestureRecognizer::State> pinches, rotations;
    double lastRotation = 0;
    // A RestLog writes here through a plain pointer, so the scene must stay where it is for as
    // long as touches can arrive.
    int restTouches = 0;
};

class RestLog : public View {
public:
    int* count = nullptr;
    // Counts fingers, not calls, as one call may bring several. count must be set before the first
    // touch.
    void touchesBegan(const TouchSet& touches, const Event&) override { *count += static_cast<int>(touches.size()); }
};

TEST_F(BackendTest, UnderSdlTheWheelPinchesWithCtrlAndTurnsWithAltAboutThePointer)
{
    std::string error;
    SDL_Window* sdlWindow = openSdlWindow(&error);
    if (!sdlWindow)
        GTEST_SKIP() << "no SDL video: " << error;
    Uint32 id = SDL_GetWindowID(sdlWindow);
    OffCentre scene;
    auto rest = View::create<RestLog>({0, 0, 320, 480});
    rest->count = &scene.restTouches;
    scene.rest = rest;
    window_->addSubview(scene.rest);
    // Added after the rest, so it lies on top and is hit first where the two overlap.
    scene.target = View::create({20, 300, 120, 120});
    window_->addSubview(scene.target);
    scene.target->addGestureRecognizer(scene.pinch);
    scene.target->addGestureRecognizer(scene.rotation);
    scene.pinch->addAction([&](GestureRecognizer& g) { scene.pinches.push_back(g.state()); });
    scene.rotation->addAction([&](GestureRecognizer& g) {
        scene.rotations.push_back(g.state());
        scene.lastRotation = scene.rotation->rotation();
    });
    advance(0.1);
    // This is the middle of the target, which spans 20 to 140 and 300 to 420, so it reads as 60,
    // 60 in the target's own coordinates. Fingers mirrored through the window's centre, as in a
    // Ctrl drag, would put one on the rest instead.
    auto [px, py] = pixelsOf(sdlWindow, {80, 360});
    SDL_WarpMouseInWindow(sdlWindow, px, py);
    advance(0.05);

    auto notch = [&](float y) {
        SDL_Event wheel{};
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.windowID = id;
        wheel.wheel.y = static_cast<Sint32>(y);
        wheel.wheel.preciseY = y;
        wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&wheel);
        advance(0.05);
    };
    SDL_SetModState(KMOD_LCTRL);
    // The notches come 0.05 s apart and must join into one gesture: the scale multiplies up to 1.1
    // to the fifth, about 1.61, instead of starting again at 1.
    for (int i = 0; i < 5; ++i)
        notch(1);
    ASSERT_FALSE(scene.pinches.empty());
    EXPECT_EQ(scene.pinches.front(), GestureRecognizer::State::Began);
    // Five notches of a tenth each, about the pointer.
    EXPECT_NEAR(scene.pinch->scale(), std::pow(1.1, 5), 0.01);
    Point centre = scene.pinch->locationInView(scene.target.get());
    EXPECT_NEAR(centre.x, 60, 1);
    EXPECT_NEAR(centre.y, 60, 1);
    // The fingers lift once the wheel rests.
    advance(0.5);
    EXPECT_EQ(scene.pinches.back(), GestureRecognizer::State::Ended);
    // The two modifiers must not mix: pinching with Ctrl has not turned anything.
    EXPECT_TRUE(scene.rotations.empty());

    SDL_SetModState(KMOD_LALT);
    for (int i = 0; i < 3; ++i)
        notch(1);
    SDL_SetModState(KMOD_NONE);
    advance(0.05);  // letting go of Alt lifts them at once
    ASSERT_FALSE(scene.rotations.empty());
    EXPECT_EQ(scene.rotations.back(), GestureRecognizer::State::Ended);
    // Each notch turns by pi / 18, ten degrees, so three make thirty.
    EXPECT_NEAR(scene.lastRotation, 3 * M_PI / 18, 0.01);
    EXPECT_EQ(scene.restTouches, 0);

    // Without a modifier the wheel still scrolls: no fingers at all.
    size_t before = scene.pinches.size();
    notch(-1);
    // Waits as long as it took the earlier pinch to end, so that a gesture reported late would
    // still be counted.
    advance(0.5);
    EXPECT_EQ(scene.pinches.size(), before);
    window_->setBackend(std::make_unique<HeadlessBackend>());
}

TEST_F(BackendTest, UnderSdlTouchScreenFingersAreTouchesWhereTheyLie)
{
    std::string error;
    SDL_Window* sdlWindow = openSdlWindow(&error);
    if (!sdlWindow)
        GTEST_SKIP() << "no SDL video: " << error;
    auto target = View::create({20, 300, 120, 120});
    window_->addSubview(target);
    auto pinch = std::make_shared<PinchGestureRecognizer>();
    target->addGestureRecognizer(pinch);
    auto tap = std::make_shared<TapGestureRecognizer>();
    int taps = 0;
    tap->addAction([&](GestureRecognizer&) { ++taps; });
    target->addGestureRecognizer(tap);
    advance(0.1);

    // SDL gives touch positions as fractions of the window, not as pixels, so points are divided
    // by 320 and 480 and the window's size is not needed. The finger id tells two fingers on the
    // same device apart.
    auto finger = [&](Uint32 type, SDL_FingerID finger, Point p) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = finger;
        e.tfinger.x = static_cast<float>(p.x / 320);
        e.tfinger.y = static_cast<float>(p.y / 480);
        e.tfinger.windowID = SDL_GetWindowID(sdlWindow);
        SDL_PushEvent(&e);
        advance(0.03);
    };
    finger(SDL_FINGERDOWN, 1, {80, 360});
    finger(SDL_FINGERUP, 1, {80, 360});
    EXPECT_EQ(taps, 1);

    // Two fingers spread from 40 to 100 points apart.
    finger(SDL_FINGERDOWN, 1, {60, 360});
    finger(SDL_FINGERDOWN, 2, {100, 360});
    // Each step moves both fingers 5 points outwards, one after the other. After six they are at x
    // 30 and 130, still inside the target, and 100 / 40 gives a scale of 2.5.
    for (int i = 1; i <= 6; ++i) {
        finger(SDL_FINGERMOTION, 1, {60.0 - 5 * i, 360});
        finger(SDL_FINGERMOTION, 2, {100.0 + 5 * i, 360});
    }
    // Checked while both fingers are down, before lifting them can end the gesture.
    EXPECT_EQ(pinch->state(), GestureRecognizer::State::Changed);
    EXPECT_NEAR(pinch->scale(), 100.0 / 40, 0.05);
    finger(SDL_FINGERUP, 1, {30, 360});
    finger(SDL_FINGERUP, 2, {130, 360});
    // Every finger that went down has been lifted, so the dispatcher may not go on tracking one.
    EXPECT_EQ(window_->touchDispatcher().activeTouchCount(), 0u);
    window_->setBackend(std::make_unique<HeadlessBackend>());
}

TEST_F(BackendTest, UnderSdlASmallerWindowDrawsAtItsOwnScaleAndShowsThePixelsOneToOne)
{
    // The scale has to be set before the window opens. It is cleared straight after, ahead of the
    // skip, so that no way out of this test leaves it in the shared settings.
    platform::Settings::shared().set("window_scale", "1.5");
    std::string error;
    SDL_Window* sdlWindow = openSdlWindow(&error);
    platform::Settings::shared().set("window_scale", "");
    if (!sdlWindow)
        GTEST_SKIP() << "no SDL video: " << error;
    auto label = View::create<Label>({20, 100, 280, 40});
    label->setFont(Font::systemFont(24));
    label->setText("一二三 Ill");
    window_->addSubview(label);
    advance(0.1);
    EXPECT_EQ(window_->frameScale(), 1.5);
    EXPECT_EQ(window_->scale(), 2);  // pictures keep the screen's scale
    cairo_surface_t* frame = window_->frameBuffer();
    ASSERT_NE(frame, nullptr);
    // 320 by 480 points at 1.5 make 480 by 720 pixels.
    ASSERT_EQ(cairo_image_surface_get_width(frame), 480);
    ASSERT_EQ(cairo_image_surface_get_height(frame), 720);

    // The window shows exactly the pixels drawn: no stretching, no filter.
    SDL_Renderer* renderer = SDL_GetRenderer(sdlWindow);
    ASSERT_NE(renderer, nullptr);
    // Read back as 32-bit ARGB words, the layout cairo uses for its own 32-bit images, so that
    // pixels can be compared word by word.
    std::vector<uint32_t> shown(480 * 720);
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(), 480 * 4), 0) << SDL_GetError();
    // Cairo asks for a flush before its pixels are read directly, so that pending drawing has
    // reached memory.
    cairo_surface_flush(frame);
    const unsigned char* data = cairo_image_surface_get_data(frame);
    // The stride is in bytes and may be more than 480 * 4, so rows are reached through it and not
    // through the width.
    int stride = cairo_image_surface_get_stride(frame);
    auto at = [&](int x, int y) { return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4); };
    // The mask leaves out the top byte, which holds alpha, and compares colour alone.
    int differ = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 480; ++x)
            differ += (shown[static_cast<size_t>(y * 480 + x)] & 0xffffff) != (at(x, y) & 0xffffff);
    EXPECT_EQ(differ, 0);

    // A glyph's edge is crisp: the horizontal stroke of the first character,
    // crossed downwards, turns from paper to ink within two pixels.
    int x = static_cast<int>((20 + 12) * 1.5);
    auto grey = [&](int y) { return static_cast<int>(at(x, y) & 0xff); };
    int firstInk = -1;
    // Rows 150 to 209 are the label's height, y 100 to 140 at 1.5. The search stops at the first
    // dark row.
    for (int y = 150; y < 210 && firstInk < 0; ++y)
        if (grey(y) < 64)
            firstInk = y;
    ASSERT_GE(firstInk, 0);
    int lastPaper = firstInk;
    // Climbs from the ink through the in-between greys to the nearest light row. With paper at
    // 179, a grey at 180 and ink at 181 the difference is 2, the most allowed; a stretched picture
    // would smear the edge over more rows.
    while (lastPaper > 150 && grey(lastPaper) < 230)
        --lastPaper;
    EXPECT_LE(firstInk - lastPaper, 2);
    window_->setBackend(std::make_unique<HeadlessBackend>());
}

}  // namespace
