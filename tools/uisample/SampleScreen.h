#pragma once

#include "platform/ui/Window.h"

#include <memory>
#include <string>

namespace uisample {

// A phone screen built from the UI layer's basic pieces: a navigation-bar
// strip, a list of six rows with covers and Chinese labels, and a button in
// each state. Used to look at the layer's drawing and to time a frame.
struct SampleScreen {
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::View> root;
};

// Fills `window` (320 x 480 points) with the sample.
SampleScreen buildSampleScreen(const std::shared_ptr<platform::Window>& window);

// A magazine cover painted at scale 2: a gradient, a band and a big character.
std::shared_ptr<platform::Image> coverPicture(const platform::Color& top, const platform::Color& bottom,
    const std::string& mark);

}  // namespace uisample
