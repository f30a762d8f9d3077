/*
 * Turns SDL events into touches, wheel scrolls, text and keys for one attached window, and copies
 * that window's finished frames to the desktop. A timer set when the window is attached polls the
 * event queue, hands each event to its handler and then asks the window to draw what needs it.
 * Mouse, wheel, touch screen and touchpad share one route, sendTouches, so the state kept here
 * mostly records which simulated or real fingers are down. The mouse and the wheel use the same
 * two finger ids, so a wheel gesture is ended before a mouse press begins. Opening must succeed
 * before frames can be shown, and detaching drops the finger state along with the window.
 */
#include "platform/ui/SdlBackend.h"

#include "platform/core/Application.h"
#include "platform/core/Device.h"
#include "platform/core/Settings.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace platform {

namespace {
constexpr double kWheelStep = 40;  // points per notch
// With Ctrl or Alt, a notch spreads the two fingers by a tenth, or turns them by ten degrees.
constexpr double kWheelPinchStep = 1.1;
constexpr double kWheelTurnStep = M_PI / 18;
constexpr double kWheelFingerSpread = 60;  // points between the fingers at the first notch
constexpr TimeInterval kWheelGestureRest = 0.3;
// The mouse and the wheel gesture both use these two ids. Fingers of touch devices are numbered
// from 100 upwards, so they do not collide with them.
constexpr int kFingerOne = 1;
constexpr int kFingerTwo = 2;
}  // namespace

SdlBackend::SdlBackend() = default;

SdlBackend::~SdlBackend()
{
    // The timer stops first, so no pump runs on objects being destroyed. Then the texture goes
    // before its renderer, and the renderer before its window.
    detach();
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    // Leaving the video subsystem pairs with the successful start in open(), which keeps a window
    // only if that start worked.
    if (sdlWindow_) {
        SDL_DestroyWindow(sdlWindow_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// Gives window pixels per point. A setting that is not a number, or lies outside 0.25 to 4, is
// ignored and the scale is worked out from the desktop.
double SdlBackend::chooseWindowScale(double pointsWide, double pointsHigh)
{
    // Asked for (the setting window_scale), else the screen's own, made
    // smaller when the desktop is smaller than the phone.
    double asked = 0;
    std::string text = Settings::shared().get("window_scale");
    if (std::sscanf(text.c_str(), "%lf", &asked) == 1 && asked >= 0.25 && asked <= 4)
        return asked;
    double scale = Screen::main().scale();
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 100 && usable.w > 100) {
        // The 40 pixels leave room around the window. For a 320 by 568 point screen at scale 2 on
        // a usable 1280 by 760 desktop, the height gives 720 / 568 = 1.27 and the width 3.88, so
        // the smaller, 1.27, is used. The clamp means a large desktop never enlarges the window
        // past the screen's own scale.
        double fit = std::min((usable.h - 40.0) / pointsHigh, (usable.w - 40.0) / pointsWide);
        scale = std::clamp(fit, 0.25, scale);
    }
    return scale;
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
    double scale = chooseWindowScale(screen.width(), screen.height());
    int w = static_cast<int>(std::lround(screen.width() * scale));
    int h = static_cast<int>(std::lround(screen.height() * scale));
    sdlWindow_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
        SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!sdlWindow_) {
        if (error)
            *error = SDL_GetError();
        // No window was kept, so the destructor will not leave the subsystem; it has to happen
        // here.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    renderer_ = SDL_CreateRenderer(sdlWindow_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_)
        renderer_ = SDL_CreateRenderer(sdlWindow_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        if (error)
            *error = SDL_GetError();
        // The window is left in place here; the destructor closes it and leaves the video
        // subsystem.
        return false;
    }
    // Frames are drawn at the window's own pixels (more on a high-density
    // display) and copied one to one, never stretched.
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    // Output pixels, not window units, are what count: 640 output pixels across 320 points give 2,
    // even if the window itself is 320 units wide.
    frameScale_ = ow > 0 ? ow / screen.width() : scale;
    // SDL reads this hint when a texture is created, so it must be set before the first present().
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // SDL on the desktop may start with text input on. It stays off until textInputChanged() asks
    // for it.
    SDL_StopTextInput();
    return true;
}

// The window is kept as a plain pointer and not owned, so it must stay alive until detach().
// Events wait in SDL's queue until the timer set here begins to pump.
void SdlBackend::attach(Window& window)
{
    window_ = &window;
    timer_ = RunLoop::main().scheduleTimer(1.0 / 60, true, [this] { pump(); });
}

void SdlBackend::detach()
{
    timer_.invalidate();
    wheel_ = {};
    fingerIds_.clear();
    padFingers_.clear();
    window_ = nullptr;
}

void SdlBackend::pump()
{
    SDL_Event event;
    // The window is tested before every event, and again below, because handling an event may
    // detach this backend.
    while (window_ && SDL_PollEvent(&event))
        handle(event);
    // Letting go of Ctrl or Alt lifts the wheel's fingers.
    if (wheel_.active && !(SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)))
        endWheelGesture();
    if (window_)
        window_->displayIfNeeded();
}

// Uploads the window's frame into a streaming texture and shows it. The texture is kept between
// frames and made again only when the frame's size changes.
void SdlBackend::present(Window& window)
{
    cairo_surface_t* frame = window.frameBuffer();
    if (!frame || !renderer_)
        return;
    // Cairo must finish pending drawing before its pixels are read directly.
    cairo_surface_flush(frame);
    int w = cairo_image_surface_get_width(frame), h = cairo_image_surface_get_height(frame);
    if (!texture_ || w != textureWidth_ || h != textureHeight_) {
        if (texture_)
            SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        textureWidth_ = w;
        textureHeight_ = h;
    }
    // The stride is passed because cairo may pad its rows beyond width times four bytes.
    SDL_UpdateTexture(texture_, nullptr, cairo_image_surface_get_data(frame), cairo_image_surface_get_stride(frame));
    show();
}

// Draws the last uploaded texture again, so an exposed window can be repainted without a new
// frame. The finger marks are drawn over the copy and never enter the texture.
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
            // Points become output pixels through k, and subtracting 10 centres the 20-pixel
            // outline on the finger.
            SDL_Rect r{static_cast<int>(p.x * k) - 10, static_cast<int>(p.y * k) - 10, 20, 20};
            SDL_RenderDrawRect(renderer_, &r);
        }
        // SDL_RenderClear fills with the current draw colour, so black is put back for the next
        // frame.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    }
    SDL_RenderPresent(renderer_);
}

// SDL gives mouse positions in window units, which can differ from output pixels, so the window's
// size is used here. In a window 480 units wide showing 320 points, x = 240 becomes 160. The lower
// bound of 1 avoids dividing by zero.
Point SdlBackend::toPoints(int x, int y) const
{
    if (!window_ || !sdlWindow_)
        return {};
    int ww, wh;
    SDL_GetWindowSize(sdlWindow_, &ww, &wh);
    Rect b = window_->bounds();
    return {x * b.width() / std::max(1, ww), y * b.height() / std::max(1, wh)};
}

Point SdlBackend::pointerLocation() const
{
    int mx, my;
    SDL_GetMouseState(&mx, &my);
    return toPoints(mx, my);
}

// Sends the mouse as one finger, or as two in a single call so that both change together. In a 320
// by 480 window with no twin offset, a mouse at (100, 100) puts the second finger at (220, 380).
void SdlBackend::mouseFingers(int phase, Point mouse)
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
        handleWindowEvent(event.window);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID)  // a touch SDL also sends as a click
            handleMouseButton(event.button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID)
            handleMouseMotion(event.motion);
        break;
    case SDL_MOUSEWHEEL:
        if (event.wheel.which != SDL_TOUCH_MOUSEID)
            handleWheel(event.wheel);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        handleFinger(event.tfinger);
        break;
    case SDL_TEXTINPUT:
        window_->sendText(event.text.text);
        break;
    case SDL_TEXTEDITING:
        window_->sendMarkedText(event.edit.text, event.edit.start);
        break;
    case SDL_KEYDOWN:
        handleKey(event.key);
        break;
    default:
        break;
    }
}

void SdlBackend::handleWindowEvent(const SDL_WindowEvent& event)
{
    if (event.event == SDL_WINDOWEVENT_EXPOSED) {
        show();
    } else if (event.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Cancelling ends the touches on the window's side, so the state here is simply cleared,
        // without sending Ended. A button release or finger movement that arrives later finds
        // nothing down and is ignored.
        window_->touchDispatcher().cancelAll();
        pressed_ = false;
        wheel_ = {};
        fingerIds_.clear();
        padFingers_.clear();
    }
}

void SdlBackend::handleMouseButton(const SDL_MouseButtonEvent& event, bool down)
{
    if (event.button != SDL_BUTTON_LEFT)
        return;
    Point at = toPoints(event.x, event.y);
    if (down && !pressed_) {
        endWheelGesture();
        // Whether there are two fingers is decided at the press and holds until the release, so
        // letting go of Ctrl during a drag does not lose the second finger.
        twoFingers_ = (SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) != 0;
        twinOffset_ = {};
        pressed_ = true;
        mouseFingers(static_cast<int>(TouchPhase::Began), at);
    } else if (!down && pressed_) {
        pressed_ = false;
        // Ended goes out while twoFingers_ is still set, otherwise the second finger would never
        // be lifted.
        mouseFingers(static_cast<int>(TouchPhase::Ended), at);
        twoFingers_ = false;
    }
}

void SdlBackend::handleMouseMotion(const SDL_MouseMotionEvent& event)
{
    if (!pressed_)
        return;
    Point p = toPoints(event.x, event.y);
    if (twoFingers_ && (SDL_GetModState() & KMOD_SHIFT)) {
        // Both fingers move together: keep the second's offset.
        Point d = p - lastMouse_;
        // The mirror alone would move the second finger by -d, so adding twice d makes it move by
        // +d. For a mouse moving 5 to the right: -5 + 10 = 5. This must come before
        // mouseFingers(), which overwrites lastMouse_.
        twinOffset_ = twinOffset_ + d * 2;
    }
    mouseFingers(static_cast<int>(TouchPhase::Moved), p);
}

void SdlBackend::handleWheel(const SDL_MouseWheelEvent& event)
{
    // A touchpad whose fingers are touches already scrolls through them.
    if (pressed_ || !fingerIds_.empty())
        return;
    // A flipped direction means the values arrive reversed, so the sign turns them back.
    double sign = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    double notches = sign * event.preciseY;
    SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_CTRL) {
        // A power makes notches cancel out: two notches give 1.21, and two back return to the
        // first spread. Ctrl is tested before Alt, so with both held the wheel pinches.
        wheelFingers(std::pow(kWheelPinchStep, notches), 0);
        return;
    }
    if (mod & KMOD_ALT) {
        wheelFingers(1, notches * kWheelTurnStep);
        return;
    }
    endWheelGesture();
    WheelEvent wheel;
    wheel.location = pointerLocation();
    wheel.deltaX = sign * event.preciseX * kWheelStep;
    // Vertical movement changes sign and horizontal does not: one notch up gives a deltaY of -40.
    wheel.deltaY = -notches * kWheelStep;
    window_->sendWheel(wheel);
}

void SdlBackend::wheelFingers(double scale, double turn)
{
    if (!window_)
        return;
    auto place = [this](TouchPhase phase) {
        Point d{std::cos(wheel_.angle) * wheel_.radius, std::sin(wheel_.angle) * wheel_.radius};
        window_->sendTouches({{kFingerOne, phase, wheel_.centre - d}, {kFingerTwo, phase, wheel_.centre + d}});
    };
    // The first notch puts the fingers down 30 points either side of the pointer, then moves them
    // at once. One pinch notch takes the radius from 30 to 33, so the gap grows from 60 to 66.
    // Later notches keep the same centre even if the pointer has moved.
    if (!wheel_.active) {
        wheel_.active = true;
        wheel_.centre = pointerLocation();
        wheel_.radius = kWheelFingerSpread / 2;
        wheel_.angle = 0;
        place(TouchPhase::Began);
    }
    // The lower limit keeps the two fingers apart, so the line between them still has a direction.
    wheel_.radius = std::clamp(wheel_.radius * scale, 2.0, 2000.0);
    wheel_.angle += turn;
    place(TouchPhase::Moved);
    // The fingers lift when the wheel rests.
    wheel_.end = RunLoop::main().scheduleTimer(kWheelGestureRest, false, [this] { endWheelGesture(); });
}

// Lifts both fingers where they last lay, and does nothing when no gesture is active. It is
// reached from the rest timer, from pump() when Ctrl and Alt are up, and before a plain scroll, a
// mouse press or a touchpad gesture.
void SdlBackend::endWheelGesture()
{
    if (!wheel_.active || !window_)
        return;
    // Cleared before the touches are sent, so a call made while they are being handled returns at
    // once.
    wheel_.active = false;
    wheel_.end.invalidate();
    Point d{std::cos(wheel_.angle) * wheel_.radius, std::sin(wheel_.angle) * wheel_.radius};
    window_->sendTouches(
        {{kFingerOne, TouchPhase::Ended, wheel_.centre - d}, {kFingerTwo, TouchPhase::Ended, wheel_.centre + d}});
}

void SdlBackend::handleFinger(const SDL_TouchFingerEvent& event)
{
    if (!window_)
        return;
    SDL_TouchDeviceType type = SDL_GetTouchDeviceType(event.touchId);
    if (type == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE || type == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE) {
        padFinger(event);
        return;
    }
    // A touch screen reports where on the window, from 0 to 1.
    Rect b = window_->bounds();
    Point at{event.x * b.width(), event.y * b.height()};
    int phase = event.type == SDL_FINGERDOWN ? static_cast<int>(TouchPhase::Began)
        : event.type == SDL_FINGERUP         ? static_cast<int>(TouchPhase::Ended)
                                             : static_cast<int>(TouchPhase::Moved);
    sendFinger({event.touchId, event.fingerId}, phase, at);
}

// Gives each device finger a touch id for as long as it is down. A second Began for a known finger
// is dropped, as is a Moved or Ended for an unknown one, such as a finger still resting after the
// window lost focus.
void SdlBackend::sendFinger(std::pair<int64_t, int64_t> key, int phase, Point location)
{
    auto p = static_cast<TouchPhase>(phase);
    auto found = fingerIds_.find(key);
    if (p == TouchPhase::Began) {
        if (found != fingerIds_.end())
            return;
        found = fingerIds_.emplace(key, nextFingerId_++).first;
    } else if (found == fingerIds_.end()) {
        return;
    }
    uint64_t id = found->second;
    // The id was copied above because erasing ends the iterator. The finger is already forgotten
    // when its Ended is delivered.
    if (p == TouchPhase::Ended)
        fingerIds_.erase(found);
    window_->sendTouches({{id, p, location}});
}

Point SdlBackend::padLocation(Point onPad) const
{
    // The whole pad spans the window's width.
    double across = window_ ? window_->bounds().width() : 320;
    // Both axes are scaled by the window's width. With 320 points across, the pointer at (160,
    // 240) and the pad centre at (0.5, 0.5), a finger at (0.75, 0.5) lands at (240, 240).
    return padOrigin_ + (onPad - padCentre_) * across;
}

void SdlBackend::padFinger(const SDL_TouchFingerEvent& event)
{
    // One finger on a touchpad moves the pointer; two or more touch.
    std::pair<int64_t, int64_t> key{event.touchId, event.fingerId};
    Point onPad{event.x, event.y};
    // Once touches have begun they go on until the last finger lifts, so one finger left of two
    // still drags, and a third one joins in.
    bool touching = !fingerIds_.empty();
    if (event.type == SDL_FINGERUP) {
        padFingers_.erase(key);
        if (touching)
            sendFinger(key, static_cast<int>(TouchPhase::Ended), padLocation(onPad));
        return;
    }
    // A lone finger is recorded too, so its place is known when the second lands.
    padFingers_[key] = onPad;
    if (touching) {
        int phase = event.type == SDL_FINGERDOWN ? static_cast<int>(TouchPhase::Began) : static_cast<int>(TouchPhase::Moved);
        sendFinger(key, phase, padLocation(onPad));
        return;
    }
    // The event type is not tested, so two fingers resting while the mouse button was held can
    // begin touching at their next movement.
    if (padFingers_.size() < 2 || pressed_)
        return;
    endWheelGesture();
    padOrigin_ = pointerLocation();
    Point sum;
    for (const auto& [k, p] : padFingers_)
        sum = sum + p;
    // The mean of the fingers falls on the pointer: at 0.4 and 0.6 across the pad, in a window 320
    // points wide, they begin 32 points either side of it. Origin and centre must both be set
    // before padLocation() is used below.
    padCentre_ = sum * (1.0 / static_cast<double>(padFingers_.size()));
    for (const auto& [k, p] : padFingers_)
        sendFinger(k, static_cast<int>(TouchPhase::Began), padLocation(p));
}

void SdlBackend::handleKey(const SDL_KeyboardEvent& event)
{
    static const std::map<SDL_Keycode, Key> keys{
        {SDLK_BACKSPACE, Key::Backspace},
        {SDLK_DELETE, Key::Delete},
        {SDLK_RETURN, Key::Return},
        {SDLK_KP_ENTER, Key::Return},
        {SDLK_LEFT, Key::Left},
        {SDLK_RIGHT, Key::Right},
        {SDLK_UP, Key::Up},
        {SDLK_DOWN, Key::Down},
        {SDLK_HOME, Key::Home},
        {SDLK_END, Key::End},
        {SDLK_TAB, Key::Tab},
        {SDLK_ESCAPE, Key::Escape},
    };
    // Keys outside the table are ignored here; typed characters come through SDL_TEXTINPUT
    // instead. Repeats of a held key are passed on like first presses.
    auto found = keys.find(event.keysym.sym);
    if (found != keys.end())
        window_->sendKey(found->second);
}

void SdlBackend::textInputChanged(bool on, std::optional<Rect> where)
{
    if (!sdlWindow_)
        return;
    if (on) {
        if (where && window_) {
            int ow, oh;
            SDL_GetWindowSize(sdlWindow_, &ow, &oh);
            // The input method's rectangle is in window units, so the factor comes from the
            // window's size and not the renderer's output. Without a rectangle, the one set
            // earlier stays in force.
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
