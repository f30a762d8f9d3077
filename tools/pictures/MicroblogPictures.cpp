// The sign-in dialog's close button, normal and pressed: a disc of ink with
// a paper ring and a cross, turning the launch picture's red when pressed.
#include "tools/pictures/Look.h"
#include "tools/pictures/Pictures.h"

#include <cmath>

namespace {

using namespace pictures;

void drawCloseButton(cairo_t* cr, double w, double h, Rgb disc)
{
    const double cx = w / 2, cy = h / 2;
    const double r = std::min(w, h) / 2 - 4;
    // A soft shadow under the disc, so that it reads on the dark panel and on a white page.
    cairo_arc(cr, cx, cy + 1, r + 2.5, 0, 2 * M_PI);
    setColor(cr, kInk, 0.35);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r + 2, 0, 2 * M_PI);
    setColor(cr, kPaperTop);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill_preserve(cr);
    fillVertical(cr, cy - r, mix(disc, kWhite, 0.15), cy + r, mix(disc, kInk, 0.25));
    const double arm = r * 0.42;
    cairo_set_line_width(cr, 2.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, kPaperTop);
    cairo_move_to(cr, cx - arm, cy - arm);
    cairo_line_to(cr, cx + arm, cy + arm);
    cairo_move_to(cr, cx + arm, cy - arm);
    cairo_line_to(cr, cx - arm, cy + arm);
    cairo_stroke(cr);
}

PELORA_PICTURE("login_close", 35, 35, false,
    [](cairo_t* cr, double w, double h) { drawCloseButton(cr, w, h, mix(kInk, kMuted, 0.2)); });

PELORA_PICTURE("login_close_selected", 35, 35, false,
    [](cairo_t* cr, double w, double h) { drawCloseButton(cr, w, h, kRed); });

}  // namespace
