// The favourites page's row mark: a bookmark ribbon in the red of the name,
// hanging from the top of the row.
#include "tools/pictures/Look.h"
#include "tools/pictures/Pictures.h"

namespace {

using namespace pictures;

PELORA_PICTURE("favourite_mark", 12, 22, false, [](cairo_t* cr, double w, double h) {
    const double notch = 4.5;
    auto ribbon = [&](double dy) {
        cairo_new_path(cr);
        cairo_move_to(cr, 1, dy);
        cairo_line_to(cr, w - 1, dy);
        cairo_line_to(cr, w - 1, h - 1 + dy);
        cairo_line_to(cr, w / 2, h - 1 - notch + dy);
        cairo_line_to(cr, 1, h - 1 + dy);
        cairo_close_path(cr);
    };
    ribbon(0.8);
    setColor(cr, kInk, 0.25);
    cairo_fill(cr);
    ribbon(0);
    fillVertical(cr, 0, mix(kRed, kWhite, 0.12), h, mix(kRed, kInk, 0.2));
    // A lit fold along its left edge.
    cairo_rectangle(cr, 1, 0, 1, h - 3);
    setColor(cr, kWhite, 0.25);
    cairo_fill(cr);
});

}  // namespace
