// The main screen's tab strip: a paper band under the bar, and the red
// mark under the current tab (the dash of the launch picture).
#include "tools/pictures/Look.h"
#include "tools/pictures/Pictures.h"

namespace {

using namespace pictures;

PELORA_PICTURE("tab_bg", 320, 32, true, [](cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, 0, 0, w, h);
    fillVertical(cr, 0, kCard, h, kPaperTop);
    setColor(cr, kRule);
    cairo_rectangle(cr, 0, h - 1, w, 1);
    cairo_fill(cr);
});

PELORA_PICTURE("tab_indicator", 48, 3, false, [](cairo_t* cr, double w, double h) {
    roundedRect(cr, 0, 0, w, h, h / 2);
    setColor(cr, kRed);
    cairo_fill(cr);
});

}  // namespace
