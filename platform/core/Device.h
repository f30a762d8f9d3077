#pragma once

#include <string>

namespace platform {

// The device the app believes it runs on. The system version and the screen
// are settings ("system_version", default "6.1"; "screen", "320x480" or
// "320x568" points; "screen_scale", default 2), so that tests and users can
// try the other layouts.
class Device {
public:
    enum class Orientation { Portrait };

    static std::string systemVersion();
    static Orientation orientation() { return Orientation::Portrait; }
};

class Screen {
public:
    static Screen& main();

    // Bounds in points.
    double width() const;
    double height() const;
    double scale() const;
    // The current mode in pixels (points times scale).
    double pixelWidth() const { return width() * scale(); }
    double pixelHeight() const { return height() * scale(); }
};

}  // namespace platform
