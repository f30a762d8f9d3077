#pragma once

#include "platform/core/RunLoop.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/WindowBackend.h"

#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace platform {

// A desktop window through SDL2. The mouse is one finger; with Ctrl (or
// Alt) held it is two fingers mirrored about the window's centre, for
// pinching and turning; with Shift as well both fingers move together. The
// wheel scrolls what is under the pointer. The keyboard and the desktop's
// input method type text (Chinese included) into the first responder.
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
    // The SDL window (tests post events to it).
    SDL_Window* sdlWindow() const { return sdlWindow_; }

private:
    void pump();
    void handle(const SDL_Event& event);
    Point toPoints(int x, int y) const;
    void fingers(int phase, Point mouse);
    void show();

    SDL_Window* sdlWindow_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    double zoom_ = 1;  // window pixels per frame pixel
    Window* window_ = nullptr;
    Timer timer_;
    bool pressed_ = false;
    bool twoFingers_ = false;
    Point twinOffset_;  // for moving both fingers together
    Point lastMouse_;
};

}  // namespace platform
