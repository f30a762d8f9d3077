// The navigation bar's background and its buttons: white glyphs on the
// bar's blue; pressed, on a darker rounded ground.
#include "tools/pictures/Look.h"
#include "tools/pictures/Pictures.h"

#include <cmath>

namespace {

using namespace pictures;

constexpr double kSide = 44;

void magnifier(cairo_t* cr)
{
    glyphPen(cr, kBarGlyphWidth);
    cairo_new_path(cr);
    cairo_arc(cr, 20, 20, 7, 0, 2 * M_PI);
    cairo_stroke(cr);
    glyphPen(cr, kBarGlyphWidth + 1);
    cairo_move_to(cr, 25.2, 25.2);
    cairo_line_to(cr, 30.5, 30.5);
    cairo_stroke(cr);
}

void threeDots(cairo_t* cr)
{
    for (double x : {14.0, 22.0, 30.0}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, 22, 2.3, 0, 2 * M_PI);
    }
    cairo_fill(cr);
}

void chevronLeft(cairo_t* cr)
{
    glyphPen(cr, kBarGlyphWidth + 0.4);
    cairo_move_to(cr, 25, 13);
    cairo_line_to(cr, 16, 22);
    cairo_line_to(cr, 25, 31);
    cairo_stroke(cr);
}

// A bar button's picture, normal and pressed.
#define BAR_BUTTON(name, glyph)                                                                     \
    PELORA_PICTURE(name, kSide, kSide, false, [](cairo_t* cr, double, double) { onBar(cr, glyph); }); \
    PELORA_PICTURE(name "_selected", kSide, kSide, false, [](cairo_t* cr, double w, double h) {     \
        pressedBarGround(cr, w, h);                                                                 \
        onBar(cr, glyph);                                                                           \
    })

BAR_BUTTON("search_btn", magnifier);
BAR_BUTTON("more_btn", threeDots);
BAR_BUTTON("back_btn", chevronLeft);

PELORA_PICTURE("header_bg", 320, 44, true, [](cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, 0, 0, w, h);
    fillVertical(cr, 0, kBarTop, h, kBarBottom);
    // A light edge on top, a dark one where the bar meets the paper.
    setColor(cr, kWhite, 0.3);
    cairo_rectangle(cr, 0, 0, w, 1);
    cairo_fill(cr);
    setColor(cr, kInk, 0.3);
    cairo_rectangle(cr, 0, h - 1, w, 1);
    cairo_fill(cr);
});

}  // namespace
