#include "platform/ui/SdlBackend.h"

#include "platform/core/Application.h"
#include "platform/core/Device.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr double kWheelStep = 40;  // points per notch
constexpr int kFingerOne = 1;
constexpr int kFingerTwo = 2;
}  // namespace

SdlBackend::SdlBackend() = default;

SdlBackend::~SdlBackend()
{
    detach();
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (sdlWindow_) {
        SDL_DestroyWindow(sdlWindow_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool SdlBackend::open(const std::string& title, std::string* error)
{
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error)
            *error = SDL_GetError();
        return false;
    }
    Screen& screen = Screen::main();
    int w = static_cast<int>(std::lround(screen.pixelWidth()));
    int h = static_cast<int>(std::lround(screen.pixelHeight()));
    // Shrink to the desktop when the phone's pixels do not fit.
    SDL_Rect usable;
    zoom_ = 1;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 100 && usable.w > 100) {
        double fit = std::min((usable.h - 40.0) / h, (usable.w - 40.0) / w);
        if (fit < 1)
            zoom_ = std::max(0.25, fit);
    }
    sdlWindow_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
        static_cast<int>(w * zoom_), static_cast<int>(h * zoom_), SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!sdlWindow_) {
        if (error)
            *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    renderer_ = SDL_CreateRenderer(sdlWindow_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_)
        renderer_ = SDL_CreateRenderer(sdlWindow_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        if (error)
            *error = SDL_GetError();
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_StopTextInput();
    return true;
}

void SdlBackend::attach(Window& window)
{
    window_ = &window;
    timer_ = RunLoop::main().scheduleTimer(1.0 / 60, true, [this] { pump(); });
}

void SdlBackend::detach()
{
    timer_.invalidate();
    window_ = nullptr;
}

void SdlBackend::pump()
{
    SDL_Event event;
    while (window_ && SDL_PollEvent(&event))
        handle(event);
    if (window_)
        window_->displayIfNeeded();
}

void SdlBackend::present(Window& window)
{
    cairo_surface_t* frame = window.frameBuffer();
    if (!frame || !renderer_)
        return;
    cairo_surface_flush(frame);
    int w = cairo_image_surface_get_width(frame), h = cairo_image_surface_get_height(frame);
    if (!texture_ || w != textureWidth_ || h != textureHeight_) {
        if (texture_)
            SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        textureWidth_ = w;
        textureHeight_ = h;
    }
    SDL_UpdateTexture(texture_, nullptr, cairo_image_surface_get_data(frame), cairo_image_surface_get_stride(frame));
    show();
}

void SdlBackend::show()
{
    if (!texture_)
        return;
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    if (twoFingers_ && pressed_ && window_) {
        // Where the two fingers are, as small rings.
        int ow, oh;
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        double k = static_cast<double>(ow) / window_->bounds().width();
        Point b = window_->bounds().size.width > 0 ? Point{window_->bounds().width(), window_->bounds().height()} : Point{};
        Point one = lastMouse_, two{b.x - lastMouse_.x + twinOffset_.x, b.y - lastMouse_.y + twinOffset_.y};
        SDL_SetRenderDrawColor(renderer_, 90, 90, 90, 255);
        for (Point p : {one, two}) {
            SDL_Rect r{static_cast<int>(p.x * k) - 10, static_cast<int>(p.y * k) - 10, 20, 20};
            SDL_RenderDrawRect(renderer_, &r);
        }
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    }
    SDL_RenderPresent(renderer_);
}

Point SdlBackend::toPoints(int x, int y) const
{
    if (!window_ || !sdlWindow_)
        return {};
    int ww, wh;
    SDL_GetWindowSize(sdlWindow_, &ww, &wh);
    Rect b = window_->bounds();
    return {x * b.width() / std::max(1, ww), y * b.height() / std::max(1, wh)};
}

void SdlBackend::fingers(int phase, Point mouse)
{
    if (!window_)
        return;
    auto p = static_cast<TouchPhase>(phase);
    lastMouse_ = mouse;
    std::vector<TouchInput> inputs{{kFingerOne, p, mouse}};
    if (twoFingers_) {
        Rect b = window_->bounds();
        Point mirror{b.width() - mouse.x + twinOffset_.x, b.height() - mouse.y + twinOffset_.y};
        inputs.push_back({kFingerTwo, p, mirror});
    }
    window_->sendTouches(inputs);
}

void SdlBackend::handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        Application::shared().terminate(0);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
            show();
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && pressed_) {
            window_->touchDispatcher().cancelAll();
            pressed_ = false;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && !pressed_) {
            SDL_Keymod mod = SDL_GetModState();
            twoFingers_ = (mod & (KMOD_CTRL | KMOD_ALT)) != 0;
            twinOffset_ = {};
            pressed_ = true;
            fingers(static_cast<int>(TouchPhase::Began), toPoints(event.button.x, event.button.y));
        }
        break;
    case SDL_MOUSEMOTION:
        if (pressed_) {
            Point p = toPoints(event.motion.x, event.motion.y);
            if (twoFingers_ && (SDL_GetModState() & KMOD_SHIFT)) {
                // Both fingers move together: keep the second's offset.
                Point d = p - lastMouse_;
                twinOffset_ = twinOffset_ + d * 2;
            }
            fingers(static_cast<int>(TouchPhase::Moved), p);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && pressed_) {
            pressed_ = false;
            fingers(static_cast<int>(TouchPhase::Ended), toPoints(event.button.x, event.button.y));
            twoFingers_ = false;
        }
        break;
    case SDL_MOUSEWHEEL: {
        int mx, my;
        SDL_GetMouseState(&mx, &my);
        WheelEvent wheel;
        wheel.location = toPoints(mx, my);
        double sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        wheel.deltaX = sign * event.wheel.preciseX * kWheelStep;
        wheel.deltaY = -sign * event.wheel.preciseY * kWheelStep;
        window_->sendWheel(wheel);
        break;
    }
    case SDL_TEXTINPUT:
        window_->sendText(event.text.text);
        break;
    case SDL_TEXTEDITING:
        window_->sendMarkedText(event.edit.text, event.edit.start);
        break;
    case SDL_KEYDOWN: {
        switch (event.key.keysym.sym) {
        case SDLK_BACKSPACE:
            window_->sendKey(Key::Backspace);
            break;
        case SDLK_DELETE:
            window_->sendKey(Key::Delete);
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            window_->sendKey(Key::Return);
            break;
        case SDLK_LEFT:
            window_->sendKey(Key::Left);
            break;
        case SDLK_RIGHT:
            window_->sendKey(Key::Right);
            break;
        case SDLK_UP:
            window_->sendKey(Key::Up);
            break;
        case SDLK_DOWN:
            window_->sendKey(Key::Down);
            break;
        case SDLK_HOME:
            window_->sendKey(Key::Home);
            break;
        case SDLK_END:
            window_->sendKey(Key::End);
            break;
        case SDLK_TAB:
            window_->sendKey(Key::Tab);
            break;
        case SDLK_ESCAPE:
            window_->sendKey(Key::Escape);
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}

void SdlBackend::textInputChanged(bool on, std::optional<Rect> where)
{
    if (!sdlWindow_)
        return;
    if (on) {
        if (where && window_) {
            int ow, oh;
            SDL_GetWindowSize(sdlWindow_, &ow, &oh);
            double k = ow / std::max(1.0, window_->bounds().width());
            SDL_Rect r{static_cast<int>(where->x() * k), static_cast<int>(where->y() * k),
                static_cast<int>(where->width() * k), static_cast<int>(where->height() * k)};
            SDL_SetTextInputRect(&r);
        }
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

}  // namespace platform
