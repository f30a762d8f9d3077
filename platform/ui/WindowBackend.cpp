/*
 * Chooses what shows a window in this run. An explicit "headless" setting wins, then the
 * environment is checked for a display, then SDL is tried, and each way of failing ends in the
 * same headless fallback. The caller's message is filled in only for a headless result, with the
 * reason first.
 */
#include "platform/ui/WindowBackend.h"

#include "platform/core/Settings.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/SdlBackend.h"

#include <cstdlib>

namespace platform {

std::unique_ptr<WindowBackend> WindowBackend::createForThisRun(std::string* message)
{
    std::string choice = Settings::shared().get("window_backend", "auto");
    std::string frames = Settings::shared().get("headless_frames");
    // Every headless return goes through here, so the reason and the hint about frames stay
    // together; message may be null.
    auto headless = [&](const std::string& why) {
        if (message) {
            *message = why;
            if (frames.empty())
                *message += " To see it, set headless_frames to a folder (--set headless_frames=DIR or "
                            "PELORA_HEADLESS_FRAMES=DIR): every changed frame is written there as a PNG.";
            else
                *message += " Frames are written to " + frames + ".";
        }
        return std::make_unique<HeadlessBackend>(frames);
    };
    if (choice == "headless")
        return headless("The window is headless (window_backend=headless).");
    bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    // "sdl" skips this check and tries to open regardless; any other value is treated like "auto".
    if (choice != "sdl" && !display)
        return headless("No display (neither DISPLAY nor WAYLAND_DISPLAY is set): the window is headless.");
    auto sdl = std::make_unique<SdlBackend>();
    std::string error;
    if (!sdl->open("PeloraReader", &error))
        return headless("The window could not be opened (" + error + "): it is headless.");
    return sdl;
}

}  // namespace platform
