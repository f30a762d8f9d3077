#pragma once

namespace platform {

// Makes the web view known to interface files by its class name ("WebView").
// The application calls it once at start-up, before it loads a file that
// names it; calling it again does nothing.
void registerWebInterfaceClasses();

}  // namespace platform
