#pragma once

// The app's pictures, drawn with cairo. Each group of pictures lives in a
// file of its own and registers them with PELORA_PICTURE; the program
// writes every registered picture at scale 1 ("name.png") and scale 2
// ("name@2x.png"). One look for all of them: the colours are in Look.h.
#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace pictures {

struct Picture {
    std::string name;        // the bundle name without ".png"
    double width = 0;        // in points
    double height = 0;
    bool opaque = false;     // no alpha channel
    // Draws into a context already scaled to points.
    std::function<void(cairo_t*, double width, double height)> draw;
};

std::vector<Picture>& registry();

struct Registration {
    explicit Registration(Picture picture) { registry().push_back(std::move(picture)); }
};

// An icon of the desktop, drawn square at each pixel size a desktop looks
// for (hicolor/<N>x<N>/apps/<name>.png, N from 16 to 512): small sizes want
// their own drawing, not a big one made small.
struct DesktopIcon {
    std::string name;
    // Draws into a context in pixels, `size` wide and high.
    std::function<void(cairo_t*, double size)> draw;
};

std::vector<DesktopIcon>& desktopIcons();

struct DesktopIconRegistration {
    explicit DesktopIconRegistration(DesktopIcon icon) { desktopIcons().push_back(std::move(icon)); }
};

}  // namespace pictures

#define PELORA_PICTURE_JOIN2(a, b) a##b
#define PELORA_PICTURE_JOIN(a, b) PELORA_PICTURE_JOIN2(a, b)
// PELORA_PICTURE("header_bg", 320, 44, true, [](cairo_t* cr, double w, double h) { ... });
// The drawing is the last argument (variadic, so that commas in its body pass).
#define PELORA_PICTURE(name, width, height, opaque, ...) \
    static ::pictures::Registration PELORA_PICTURE_JOIN(pictureRegistration, __COUNTER__)( \
        ::pictures::Picture{name, width, height, opaque, __VA_ARGS__})
// PELORA_DESKTOP_ICON("pelorareader", [](cairo_t* cr, double size) { ... });
#define PELORA_DESKTOP_ICON(name, ...) \
    static ::pictures::DesktopIconRegistration PELORA_PICTURE_JOIN(desktopIconRegistration, __COUNTER__)( \
        ::pictures::DesktopIcon{name, __VA_ARGS__})
