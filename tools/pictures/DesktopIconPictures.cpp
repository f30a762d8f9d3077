// The desktop icon: the launch picture in a tile, warm paper with the
// name's initial in dark ink over the red rule. From 64 pixels up the tile
// also carries "杂志" in red, as the launch picture does; below that only
// the initial and the rule stay readable.
#include "tools/pictures/Look.h"
#include "tools/pictures/Pictures.h"

#include <algorithm>
#include <cmath>

namespace pictures {
namespace {

constexpr double kWithNameFrom = 64;

void drawTile(cairo_t* cr, double size)
{
    double margin = std::max(1.0, std::round(size / 16));
    double side = size - 2 * margin;
    double radius = side * 0.2;
    if (size >= 64) {
        // A soft shadow under the tile, as under a card lying on a desk.
        for (int i = 3; i >= 1; --i) {
            roundedRect(cr, margin, margin + i * size / 128, side, side, radius);
            setColor(cr, kInk, 0.06);
            cairo_fill(cr);
        }
    }
    roundedRect(cr, margin, margin, side, side, radius);
    fillVertical(cr, margin, kPaperTop, margin + side, kPaperBottom);
    // An edge dark enough to hold the tile on a light panel.
    double edge = std::max(1.0, size / 128);
    roundedRect(cr, margin + edge / 2, margin + edge / 2, side - edge, side - edge, radius - edge / 2);
    setColor(cr, size < kWithNameFrom ? kMuted : kRule, size < kWithNameFrom ? 0.8 : 1);
    cairo_set_line_width(cr, edge);
    cairo_stroke(cr);
}

// A rule on whole pixels, so that small sizes keep it sharp.
void drawRule(cairo_t* cr, double size, double y, double width, double height)
{
    double w = std::round(width);
    double h = std::max(1.0, std::round(height));
    cairo_rectangle(cr, std::round((size - w) / 2), std::round(y), w, h);
    setColor(cr, kRed);
    cairo_fill(cr);
}

PELORA_DESKTOP_ICON("pelorareader", [](cairo_t* cr, double size) {
    drawTile(cr, size);
    if (size < kWithNameFrom) {
        drawCentredText(cr, "P", kSerif, true, size * 0.62, kInk, size / 2, size * 0.44);
        drawRule(cr, size, size * 0.72, size * 0.36, size * 0.08);
        return;
    }
    drawCentredText(cr, "P", kSerif, true, size * 0.44, kInk, size / 2, size * 0.37);
    drawRule(cr, size, size * 0.585, size * 0.2, size * 0.025);
    drawCentredText(cr, "杂志", kSerif, true, size * 0.17, kRed, size / 2, size * 0.73);
});

}  // namespace
}  // namespace pictures
