#include "platform/ui/HeadlessBackend.h"

#include "platform/core/Files.h"
#include "platform/ui/Window.h"

#include <cstdio>

namespace platform {

HeadlessBackend::HeadlessBackend(std::string framesDirectory)
    : directory_(std::move(framesDirectory))
{
}

HeadlessBackend::~HeadlessBackend() { detach(); }

void HeadlessBackend::attach(Window& window)
{
    window_ = &window;
    if (directory_.empty())
        return;
    files::createDirectories(directory_);
    timer_ = RunLoop::main().scheduleTimer(1.0 / 60, true, [this] {
        if (window_)
            window_->displayIfNeeded();
    });
}

void HeadlessBackend::detach()
{
    timer_.invalidate();
    window_ = nullptr;
}

void HeadlessBackend::present(Window& window)
{
    ++frames_;
    if (directory_.empty() || !window.frameBuffer())
        return;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", frames_);
    lastPath_ = files::join(directory_, name);
    cairo_surface_write_to_png(window.frameBuffer(), lastPath_.c_str());
}

}  // namespace platform
