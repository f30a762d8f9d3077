// The new-issues list's date dots: one per colour of the date bars, which
// cycle green, blue, yellow, red, orange from the newest date on. Each dot
// is the bar title's colour, with a darker rim and a small light, so that it
// reads as a bead on the paper rather than a flat square.
#include "tools/pictures/Look.h"
#include "tools/pictures/Pictures.h"

#include <cmath>

namespace {

using namespace pictures;

constexpr double kDotSide = 7;

constexpr Rgb rgb255(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

void dot(cairo_t* cr, double w, double h, Rgb colour)
{
    double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 0.25;
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    setColor(cr, mix(colour, kInk, 0.25));
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r - 0.75, 0, 2 * M_PI);
    setColor(cr, colour);
    cairo_fill(cr);
    cairo_arc(cr, cx - r * 0.3, cy - r * 0.3, r * 0.3, 0, 2 * M_PI);
    setColor(cr, kWhite, 0.45);
    cairo_fill(cr);
}

PELORA_PICTURE("greenPoint", kDotSide, kDotSide, false,
    [](cairo_t* cr, double w, double h) { dot(cr, w, h, rgb255(142, 175, 23)); });
PELORA_PICTURE("bluePoint", kDotSide, kDotSide, false,
    [](cairo_t* cr, double w, double h) { dot(cr, w, h, rgb255(0, 112, 201)); });
PELORA_PICTURE("yellowPoint", kDotSide, kDotSide, false,
    [](cairo_t* cr, double w, double h) { dot(cr, w, h, rgb255(242, 161, 7)); });
PELORA_PICTURE("redPoint", kDotSide, kDotSide, false,
    [](cairo_t* cr, double w, double h) { dot(cr, w, h, rgb255(200, 0, 0)); });
PELORA_PICTURE("orangePoint", kDotSide, kDotSide, false,
    [](cairo_t* cr, double w, double h) { dot(cr, w, h, rgb255(236, 80, 0)); });

}  // namespace
