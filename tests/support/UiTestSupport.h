#pragma once

#include "platform/ui/SyntheticInput.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace testsupport {

// A screen test: virtual time, a headless 320 x 480 window at scale 2 made
// key and visible, and synthesised fingers on it.
class UiTest : public PlatformTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Renders the window; keeps the picture for pixel().
    std::shared_ptr<platform::Image> render();
    // The colour at a point (window points) of the last render, 0xAARRGGBB.
    uint32_t pixel(double x, double y) const;
    // Writes the window to $PELORA_TEST_ARTIFACTS/<name>.png when that folder is set.
    void keepPng(const std::string& name);
    // Moves virtual time on the main run loop.
    static void advance(double seconds);
    // Writes an interface file for this test (a folder of its own, looked in first).
    void addInterfaceFile(const std::string& name, const std::string& json);

    std::shared_ptr<platform::ManualClock> clock_;
    std::shared_ptr<platform::Window> window_;
    std::unique_ptr<platform::SyntheticInput> input_;
    std::shared_ptr<platform::Image> lastRender_;
    std::unique_ptr<TempDir> resources_;
};

// An opaque picture of w x h pixels at scale 1, each pixel the colour
// `rgb(x, y)` gives as 0xRRGGBB; platform/ui/ImageEncoding makes a file of it.
std::shared_ptr<platform::Image> makePicture(int w, int h, const std::function<uint32_t(int x, int y)>& rgb);
// A picture of one colour (0xRRGGBB).
std::shared_ptr<platform::Image> solidPicture(int w, int h, uint32_t rgb);

// The colour at a window point of a rendered window picture, 0xAARRGGBB; 0 without one.
uint32_t pixelAt(const platform::Image* rendered, double x, double y);
// Writes the window to $PELORA_TEST_ARTIFACTS/<name>.png when that folder is set.
void keepWindowPng(platform::Window& window, const std::string& name);

// Writes an interface file into `resources`, a folder made on first use and
// looked in first for resources.
void addInterfaceFileIn(std::unique_ptr<TempDir>& resources, const std::string& name, const std::string& json);

// Channels of a pixel.
inline int red(uint32_t argb) { return (argb >> 16) & 0xff; }
inline int green(uint32_t argb) { return (argb >> 8) & 0xff; }
inline int blue(uint32_t argb) { return argb & 0xff; }
inline int alpha(uint32_t argb) { return argb >> 24; }

}  // namespace testsupport
