#pragma once

#include "platform/core/RunLoop.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/WindowBackend.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;
struct SDL_MouseButtonEvent;
struct SDL_MouseMotionEvent;
struct SDL_MouseWheelEvent;
struct SDL_TouchFingerEvent;
struct SDL_WindowEvent;
struct SDL_KeyboardEvent;

namespace platform {

// A desktop window through SDL2, drawn at its own pixels: the screen's
// scale, made smaller to fit a smaller desktop (or the setting
// "window_scale", pixels per point). Fingers on a touch screen are touches
// where they lie; on a touchpad, two or more fingers are touches about the
// pointer. The mouse is one finger; with Ctrl (or Alt) held it is two
// fingers mirrored about the window's centre, for pinching and turning;
// with Shift as well both fingers move together. The wheel scrolls what is
// under the pointer; with Ctrl it pinches and with Alt it turns, about the
// pointer. The keyboard and the desktop's input method type text (Chinese
// included) into the first responder.
class SdlBackend : public WindowBackend {
public:
    SdlBackend();
    ~SdlBackend() override;

    // Opens the SDL window; answers false (with a reason) when there is no display.
    bool open(const std::string& title, std::string* error);

    std::string name() const override { return "sdl"; }
    void attach(Window& window) override;
    void detach() override;
    void present(Window& window) override;
    void textInputChanged(bool on, std::optional<Rect> where) override;
    std::optional<double> frameScale() const override { return frameScale_; }
    // The SDL window (tests post events to it).
    SDL_Window* sdlWindow() const { return sdlWindow_; }

private:
    // Two fingers that the wheel moves: apart or together for a pinch,
    // round for a turn, about where the pointer was at the first notch.
    struct WheelGesture {
        bool active = false;
        Point centre;
        double radius = 0;
        double angle = 0;
        Timer end;
    };

    static double chooseWindowScale(double pointsWide, double pointsHigh);
    void pump();
    void handle(const SDL_Event& event);
    void handleWindowEvent(const SDL_WindowEvent& event);
    void handleMouseButton(const SDL_MouseButtonEvent& event, bool down);
    void handleMouseMotion(const SDL_MouseMotionEvent& event);
    void handleWheel(const SDL_MouseWheelEvent& event);
    void handleFinger(const SDL_TouchFingerEvent& event);
    void handleKey(const SDL_KeyboardEvent& event);

    Point toPoints(int x, int y) const;
    Point pointerLocation() const;
    void mouseFingers(int phase, Point mouse);
    // Two fingers of the wheel: `scale` times as far apart, `turn` radians further round.
    void wheelFingers(double scale, double turn);
    void endWheelGesture();
    // Where a touchpad finger at (x, y) on the pad lies in the window.
    Point padLocation(Point onPad) const;
    void padFinger(const SDL_TouchFingerEvent& event);
    void sendFinger(std::pair<int64_t, int64_t> key, int phase, Point location);
    void show();

    SDL_Window* sdlWindow_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    double frameScale_ = 2;  // the window's pixels per point
    Window* window_ = nullptr;
    Timer timer_;
    bool pressed_ = false;
    bool twoFingers_ = false;
    Point twinOffset_;  // for moving both fingers together
    Point lastMouse_;
    WheelGesture wheel_;
    // Fingers of touch devices, by (device, finger), and our touch ids for them.
    std::map<std::pair<int64_t, int64_t>, uint64_t> fingerIds_;
    uint64_t nextFingerId_ = 100;
    // A touchpad's fingers: where each lies on the pad; they become touches
    // once two are down, placed about the pointer as it was then.
    std::map<std::pair<int64_t, int64_t>, Point> padFingers_;
    Point padOrigin_;  // window points
    Point padCentre_;  // pad units, when they became touches
};

}  // namespace platform
