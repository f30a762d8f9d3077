/*
 * Stands in for a display by counting the frames presented and, given a folder, saving the changed
 * ones as PNG files. With a folder, attach() starts a repeating timer that asks the window to
 * redraw; a frame handed to present() is then compared with the last one kept before it is
 * written.
 */
#include "platform/ui/HeadlessBackend.h"

#include "platform/core/Files.h"
#include "platform/ui/Window.h"

#include <cstdio>
#include <cstring>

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
    // Counted above even when nothing is written.
    cairo_surface_t* frame = window.frameBuffer();
    if (directory_.empty() || !frame)
        return;
    if (!differsFromLastWritten(frame))
        return;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", ++written_);
    lastPath_ = files::join(directory_, name);
    cairo_surface_write_to_png(frame, lastPath_.c_str());
}

bool HeadlessBackend::differsFromLastWritten(cairo_surface_t* frame)
{
    cairo_surface_flush(frame);
    int w = cairo_image_surface_get_width(frame), h = cairo_image_surface_get_height(frame);
    int stride = cairo_image_surface_get_stride(frame);
    const unsigned char* data = cairo_image_surface_get_data(frame);
    // Four bytes a pixel; copying only these leaves out the padding a row's stride may add, which
    // could differ between equal pictures.
    auto rowBytes = static_cast<size_t>(w) * 4;
    std::vector<unsigned char> pixels(rowBytes * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(pixels.data() + rowBytes * static_cast<size_t>(y), data + static_cast<ptrdiff_t>(stride) * y, rowBytes);
    // The width is compared as well because 2 by 3 and 3 by 2 pixels both take 24 bytes.
    if (w == lastWidth_ && pixels == lastPixels_)
        return false;
    lastWidth_ = w;
    lastPixels_ = std::move(pixels);
    return true;
}

}  // namespace platform
