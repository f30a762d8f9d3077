// The navigation bar's background and its buttons.
#include "tools/pictures/Look.h"
#include "tools/pictures/Pictures.h"

namespace {

using namespace pictures;

PELORA_PICTURE("header_bg", 320, 44, true, [](cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, 0, 0, w, h);
    fillVertical(cr, 0, mix(kBarTint, kWhite, 0.18), h, mix(kBarTint, kInk, 0.12));
    setColor(cr, kInk, 0.25);
    cairo_rectangle(cr, 0, h - 1, w, 1);
    cairo_fill(cr);
});

}  // namespace
