// The search screen: the field in the bar, a white well sunk into the bar's
// blue, with a hairline edge and a soft shade under its top edge.
#include "tools/pictures/Look.h"
#include "tools/pictures/Pictures.h"

namespace {

using namespace pictures;

constexpr double kRadius = 5;

PELORA_PICTURE("search_bg", 220, 28, false, [](cairo_t* cr, double w, double h) {
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, kRadius);
    fillVertical(cr, 0, mix(kWhite, kRule, 0.25), h, kWhite);
    // The shade the bar casts into the well.
    cairo_save(cr);
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, kRadius);
    cairo_clip(cr);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, 6);
    cairo_pattern_add_color_stop_rgba(shade, 0, kInk.r, kInk.g, kInk.b, 0.16);
    cairo_pattern_add_color_stop_rgba(shade, 1, kInk.r, kInk.g, kInk.b, 0);
    cairo_set_source(cr, shade);
    cairo_paint(cr);
    cairo_pattern_destroy(shade);
    cairo_restore(cr);
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, kRadius);
    setColor(cr, kBarBottom, 0.9);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
});

}  // namespace
