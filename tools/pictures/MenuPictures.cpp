// The "more" menu's row pictures: small glyphs in ink and the bar's blue,
// on the menu's white rows.
#include "tools/pictures/Look.h"
#include "tools/pictures/Pictures.h"

#include <cmath>

namespace {

using namespace pictures;

constexpr double kSide = 24;

// Settings: a cog.
PELORA_PICTURE("set", kSide, kSide, false, [](cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2;
    const int teeth = 8;
    const double outer = 10, inner = 7.6;
    cairo_new_path(cr);
    for (int i = 0; i < teeth * 4; ++i) {
        // Each tooth: rise, top, fall, root; a quarter of a tooth's angle each.
        double a = (i - 0.5) * M_PI / (teeth * 2);
        double r = (i % 4 == 1 || i % 4 == 2) ? outer : inner;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, 3.4, 0, 2 * M_PI);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColor(cr, mix(kInk, kMuted, 0.35));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
});

// Barcode scanning: bars between the corners of a viewfinder.
PELORA_PICTURE("scanning", kSide, kSide, false, [](cairo_t* cr, double w, double h) {
    glyphPen(cr, kSmallGlyphWidth);
    setColor(cr, kAction);
    const double m = 2.5, arm = 5;
    for (int corner = 0; corner < 4; ++corner) {
        double x = corner % 2 ? w - m : m, y = corner / 2 ? h - m : m;
        double dx = corner % 2 ? -arm : arm, dy = corner / 2 ? -arm : arm;
        cairo_move_to(cr, x + dx, y);
        cairo_line_to(cr, x, y);
        cairo_line_to(cr, x, y + dy);
    }
    cairo_stroke(cr);
    setColor(cr, kInk);
    const double bars[][2] = {{6.5, 1.2}, {8.6, 0.6}, {10, 1.6}, {12.6, 0.6}, {14, 1}, {15.8, 1.6}, {17.4, 0.6}};
    for (auto& bar : bars)
        cairo_rectangle(cr, bar[0], 7, bar[1], 10);
    cairo_fill(cr);
    // The scanning line, in the name's red.
    setColor(cr, kRed, 0.85);
    cairo_rectangle(cr, 4.5, 11.6, w - 9, 0.9);
    cairo_fill(cr);
});

// About: an "i" in a blue disc.
PELORA_PICTURE("about", kSide, kSide, false, [](cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2;
    cairo_arc(cr, cx, cy, 10, 0, 2 * M_PI);
    fillVertical(cr, cy - 10, mix(kAction, kWhite, 0.15), cy + 10, mix(kAction, kInk, 0.15));
    setColor(cr, kWhite);
    cairo_arc(cr, cx, cy - 5, 1.6, 0, 2 * M_PI);
    cairo_fill(cr);
    glyphPen(cr, 2.6);
    cairo_move_to(cr, cx, cy - 1.2);
    cairo_line_to(cr, cx, cy + 5.6);
    cairo_stroke(cr);
});

}  // namespace
