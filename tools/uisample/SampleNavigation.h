#pragma once

#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace uisample {

// The layer's controllers at work: a navigation controller over a list of
// magazines (cells from an interface file), a pushed detail screen (from
// its interface file: a scroll view, a paging strip of back issues, a text
// with links and a download button that asks with an alert) and a grouped
// settings screen with a slider, a switch and a text field.
struct NavigationSample {
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::NavigationController> navigation;
};

// Registers the sample's classes and adds its interface files to the bundle.
void prepareNavigationSample();
// Makes the navigation controller the window's root.
NavigationSample buildNavigationSample(const std::shared_ptr<platform::Window>& window);
// Plays the sample as a user would (scroll, push, alert, settings, keyboard)
// on the virtual clock, writing a PNG of each step into `folder`. Answers
// the files written.
std::vector<std::string> runNavigationTour(NavigationSample& sample, const std::string& folder);

}  // namespace uisample
