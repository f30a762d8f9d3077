#pragma once

#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

class Window;

// What shows a window's frames and feeds it input: an SDL window on a
// desktop, or nothing but PNG files when there is no display.
class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    virtual std::string name() const = 0;
    // Starts showing the window (and, for a real display, reading input).
    virtual void attach(Window& window) = 0;
    virtual void detach() {}
    // A new frame is in window.frameBuffer().
    virtual void present(Window& window) = 0;
    // The pixels per point it shows frames at; none: the screen's scale.
    virtual std::optional<double> frameScale() const { return std::nullopt; }
    // The first responder started or stopped taking typed text.
    virtual void textInputChanged(bool /*on*/, std::optional<Rect> /*where*/) {}

    // The back end for this run, from the setting "window_backend": "sdl",
    // "headless", or "auto" (the default): SDL when DISPLAY or
    // WAYLAND_DISPLAY is set and a window opens, else headless. `message`
    // receives a line for the user (how to see a headless window).
    static std::unique_ptr<WindowBackend> createForThisRun(std::string* message = nullptr);
};

}  // namespace platform
