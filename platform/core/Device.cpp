/*
 * Answers questions about the simulated device and its screen, mostly by reading settings at each
 * call, so a changed setting shows at the next question. The orientation is the exception: it
 * lives in an atomic here, beside a count of those who asked for change notifications, and
 * setOrientation() posts only while that count is above zero.
 */
#include "platform/core/Device.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Settings.h"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {

std::atomic<Device::Orientation> currentOrientation{Device::Orientation::Portrait};
std::atomic<int> orientationGenerators{0};

}  // namespace

std::string Device::systemVersion() { return Settings::shared().get("system_version", "6.1"); }

std::string Device::model() { return Settings::shared().get("device_model", "iPhone"); }

Device::Idiom Device::userInterfaceIdiom()
{
    // Any value but "pad" means a phone.
    return Settings::shared().get("device_idiom", "phone") == "pad" ? Idiom::Pad : Idiom::Phone;
}

Device::Orientation Device::orientation() { return currentOrientation.load(); }

void Device::setOrientation(Orientation orientation)
{
    // The exchange stores the new value and yields the old one, so repeating an orientation posts
    // nothing, and observers of a real change already read the new value.
    if (currentOrientation.exchange(orientation) == orientation)
        return;
    if (isGeneratingDeviceOrientationNotifications())
        NotificationCenter::defaultCenter().post(DeviceOrientationDidChangeNotification);
}

void Device::beginGeneratingDeviceOrientationNotifications() { ++orientationGenerators; }

void Device::endGeneratingDeviceOrientationNotifications()
{
    // An unbalanced end must not leave the count below zero.
    int count = orientationGenerators.load();
    // A failed exchange reloads `count`, so the test against zero is made again with the fresh
    // value.
    while (count > 0 && !orientationGenerators.compare_exchange_weak(count, count - 1)) {
    }
}

bool Device::isGeneratingDeviceOrientationNotifications() { return orientationGenerators.load() > 0; }

Screen& Screen::main()
{
    static Screen screen;
    return screen;
}

namespace {

struct Points {
    double width = 320;
    double height = 480;
};

Points screenPoints()
{
    Points points;
    std::string text = Settings::shared().get("screen", "320x480");
    double w = 0, h = 0;
    // Both sides must parse and lie within 100 to 4000, or both defaults stay: "320x568" gives 320
    // by 568, but "50x568" gives 320 by 480.
    if (std::sscanf(text.c_str(), "%lfx%lf", &w, &h) == 2 && w >= 100 && h >= 100 && w <= 4000 && h <= 4000) {
        points.width = w;
        points.height = h;
    }
    return points;
}

}  // namespace

double Screen::width() const { return screenPoints().width; }
double Screen::height() const { return screenPoints().height; }

double Screen::scale() const
{
    std::string text = Settings::shared().get("screen_scale", "2");
    double scale = 0;
    // "3" gives 3; "5" or a text that is no number gives 2.
    if (std::sscanf(text.c_str(), "%lf", &scale) == 1 && scale >= 1 && scale <= 4)
        return scale;
    return 2;
}

}  // namespace platform
