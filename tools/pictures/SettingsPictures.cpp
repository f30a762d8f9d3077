// The settings screen's page-turn sound checkbox: a box on paper, empty
// when the sound is off, filled with the actions' blue and ticked when on.
#include "tools/pictures/Look.h"
#include "tools/pictures/Pictures.h"

namespace {

using namespace pictures;

constexpr double kSide = 28;
constexpr double kBox = 22;
constexpr double kRadius = 5;

void box(cairo_t* cr, double w, double h, bool on)
{
    const double x = (w - kBox) / 2, y = (h - kBox) / 2;
    // A soft drop under the box, as under the overlays' cards.
    roundedRect(cr, x, y + 1, kBox, kBox, kRadius);
    setColor(cr, kInk, 0.18);
    cairo_fill(cr);
    roundedRect(cr, x, y, kBox, kBox, kRadius);
    if (on)
        fillVertical(cr, y, mix(kAction, kWhite, 0.15), y + kBox, mix(kAction, kInk, 0.15));
    else
        fillVertical(cr, y, kCard, y + kBox, mix(kCard, kPaperBottom, 0.6));
    roundedRect(cr, x + 0.5, y + 0.5, kBox - 1, kBox - 1, kRadius - 0.5);
    setColor(cr, on ? mix(kAction, kInk, 0.35) : kMuted, on ? 1 : 0.8);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    if (!on)
        return;
    glyphPen(cr, 2.6);
    setColor(cr, kWhite);
    cairo_move_to(cr, x + 5.5, y + 11.5);
    cairo_line_to(cr, x + 9.5, y + 15.5);
    cairo_line_to(cr, x + 16.5, y + 7);
    cairo_stroke(cr);
}

PELORA_PICTURE("checkbox_off_btn", kSide, kSide, false, [](cairo_t* cr, double w, double h) { box(cr, w, h, false); });
PELORA_PICTURE("checkbox_on_btn", kSide, kSide, false, [](cairo_t* cr, double w, double h) { box(cr, w, h, true); });

}  // namespace
