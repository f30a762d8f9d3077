#pragma once

#include "platform/core/RunLoop.h"
#include "platform/ui/WindowBackend.h"

#include <string>

namespace platform {

// No display: frames stay in memory, and when a folder is given every
// changed frame is also written there as frame-00001.png, frame-00002.png...
// Tests use it with no folder and render the window when they want to look.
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
    const std::string& lastFramePath() const { return lastPath_; }

private:
    std::string directory_;
    Window* window_ = nullptr;
    Timer timer_;
    int frames_ = 0;
    std::string lastPath_;
};

}  // namespace platform
