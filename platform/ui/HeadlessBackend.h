#pragma once

#include "platform/core/RunLoop.h"
#include "platform/ui/WindowBackend.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace platform {

// No display: frames stay in memory, and when a folder is given every
// frame that differs from the one written before by a pixel at least is
// also written there as frame-00001.png, frame-00002.png... (a redraw that
// changed nothing writes nothing). Tests use it with no folder and render
// the window when they want to look.
class HeadlessBackend : public WindowBackend {
public:
    // `framesDirectory` empty: no files, and no frame timer.
    explicit HeadlessBackend(std::string framesDirectory = {});
    ~HeadlessBackend() override;

    std::string name() const override { return "headless"; }
    void attach(Window& window) override;
    void detach() override;
    void present(Window& window) override;

    int framesPresented() const { return frames_; }
    int framesWritten() const { return written_; }
    const std::string& lastFramePath() const { return lastPath_; }

private:
    bool differsFromLastWritten(cairo_surface_t* frame);

    std::string directory_;
    Window* window_ = nullptr;
    Timer timer_;
    int frames_ = 0;
    int written_ = 0;
    std::string lastPath_;
    // The pixels of the frame written last, row by row.
    std::vector<unsigned char> lastPixels_;
    int lastWidth_ = 0;
};

}  // namespace platform
