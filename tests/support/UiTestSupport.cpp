/*
 * Builds a headless window for screen tests and supplies rendering, pixel reading, interface files
 * and drawn pictures. Run loop time moves through advance(). pixel() reads the picture stored by
 * the last render(), so a change on screen needs another render() before it shows there.
 */
#include "tests/support/UiTestSupport.h"

#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/ui/Animation.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/graphics/Image.h"

#include <cmath>
#include <cstdlib>

namespace testsupport {

void UiTest::SetUp()
{
    PlatformTest::SetUp();
    // The virtual clock and the screen settings are in place before the animator is reset and the
    // window is made.
    clock_ = useVirtualTime();
    platform::Settings::shared().set("window_backend", "headless");
    platform::Settings::shared().set("screen", "320x480");
    platform::Settings::shared().set("screen_scale", "2");
    platform::Animator::shared().reset();
    window_ = platform::View::create<platform::Window>({0, 0, 320, 480});
    window_->setBackend(std::make_unique<platform::HeadlessBackend>());
    window_->setBackgroundColor(platform::Color::whiteColor());
    window_->makeKeyAndVisible();
    input_ = std::make_unique<platform::SyntheticInput>(*window_);
}

void UiTest::TearDown()
{
    // The input was built on a reference to the window, so it is released before the window.
    input_.reset();
    window_.reset();
    resources_.reset();
    platform::Animator::shared().reset();
    PlatformTest::TearDown();
}

std::shared_ptr<platform::Image> UiTest::render()
{
    lastRender_ = window_->renderImage();
    return lastRender_;
}

uint32_t pixelAt(const platform::Image* rendered, double x, double y)
{
    if (!rendered)
        return 0;
    double s = rendered->scale();
    // Floors instead of truncating, so a point just outside the left edge does not land on column
    // 0. At scale 2, x = 10.6 gives column 21, and x = -0.25 gives -1.
    return rendered->pixel(static_cast<int>(std::floor(x * s)), static_cast<int>(std::floor(y * s)));
}

void keepWindowPng(platform::Window& window, const std::string& name)
{
    const char* folder = std::getenv("PELORA_TEST_ARTIFACTS");
    if (folder && *folder)
        window.writePng(std::string(folder) + "/" + name + ".png");
}

uint32_t UiTest::pixel(double x, double y) const { return pixelAt(lastRender_.get(), x, y); }

void UiTest::keepPng(const std::string& name) { keepWindowPng(*window_, name); }

void UiTest::advance(double seconds) { platform::RunLoop::main().advance(seconds); }

void addInterfaceFileIn(std::unique_ptr<TempDir>& resources, const std::string& name, const std::string& json)
{
    // A null pointer marks the first use, so the folder is made and registered once and later
    // files join it.
    if (!resources) {
        resources = std::make_unique<TempDir>();
        platform::files::createDirectories(platform::files::join(resources->path(), "interfaces"));
        platform::Bundle::main().addResourceDirectory(resources->path());
    }
    platform::files::writeFileAtomically(
        platform::files::join(resources->path(), "interfaces/" + name + ".json"), json);
}

void UiTest::addInterfaceFile(const std::string& name, const std::string& json)
{
    addInterfaceFileIn(resources_, name, json);
}

std::shared_ptr<platform::Image> makePicture(int w, int h, const std::function<uint32_t(int x, int y)>& rgb)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        // The stride counts bytes and may exceed w * 4, so the row is found on the byte pointer
        // before the cast to 32-bit pixels.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x)
            row[x] = 0xff000000u | (rgb(x, y) & 0xffffffu);
    }
    cairo_surface_mark_dirty(surface);
    auto picture = platform::Image::fromSurface(surface, 1);
    cairo_surface_destroy(surface);
    return picture;
}

std::shared_ptr<platform::Image> solidPicture(int w, int h, uint32_t rgb)
{
    return makePicture(w, h, [rgb](int, int) { return rgb; });
}

}  // namespace testsupport
