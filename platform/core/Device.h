#pragma once

#include <string>

namespace platform {

// The device the app believes it runs on. The system version, the model,
// the idiom and the screen are settings ("system_version", default "6.1";
// "device_model", default "iPhone"; "device_idiom", "phone" or "pad";
// "screen", "320x480" or "320x568" points; "screen_scale", default 2), so
// that tests and users can try the other devices and layouts.
class Device {
public:
    // Numbered as the phone numbers them; the landscapes are named by the
    // side the home button is on. The status bar uses the same numbers.
    enum class Orientation {
        Unknown = 0,
        Portrait = 1,
        PortraitUpsideDown = 2,
        LandscapeHomeRight = 3,
        LandscapeHomeLeft = 4,
    };
    enum class Idiom { Phone = 0, Pad = 1 };

    static std::string systemVersion();
    static std::string model();
    static Idiom userInterfaceIdiom();

    // The device's orientation: portrait until something turns it (a test,
    // or a desktop window that is turned).
    static Orientation orientation();
    // Turns the device. While notifications are generated, a change posts
    // DeviceOrientationDidChangeNotification (no object) on the default
    // centre. Main thread.
    static void setOrientation(Orientation orientation);

    // Counted: notifications are generated while begins outnumber ends.
    static void beginGeneratingDeviceOrientationNotifications();
    static void endGeneratingDeviceOrientationNotifications();
    static bool isGeneratingDeviceOrientationNotifications();
};

inline constexpr char DeviceOrientationDidChangeNotification[] = "DeviceOrientationDidChangeNotification";

inline int orientationNumber(Device::Orientation orientation) { return static_cast<int>(orientation); }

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
