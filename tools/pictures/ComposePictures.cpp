// The compose panel: a paper card with a light header band and a white
// writing well (portrait and landscape, and a small stretchable card), the
// blue button behind "关闭" and "发送", the clear-text mark beside the
// counter, and the round mark that removes the picture.
#include "tools/pictures/Look.h"
#include "tools/pictures/Pictures.h"

#include <cmath>

namespace {

using namespace pictures;

constexpr double kCardRadius = 10;

struct Well {
    double x, y, w, h;
};

// The card; `header` is the height of the band holding the buttons and the
// title; the well holds the text and, at its foot, the counter.
void drawCard(cairo_t* cr, double w, double h, double header, const Well* well)
{
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, kCardRadius);
    fillVertical(cr, 0, kPaperTop, h, kPaperBottom);

    if (header > 0) {
        cairo_save(cr);
        roundedRect(cr, 0.5, 0.5, w - 1, h - 1, kCardRadius);
        cairo_clip(cr);
        cairo_rectangle(cr, 0, 0, w, header);
        fillVertical(cr, 0, kCard, header, mix(kPaperTop, kCard, 0.3));
        cairo_restore(cr);
        // The band's rule, with a light line under it as if cut into the paper.
        cairo_rectangle(cr, 1, header - 1, w - 2, 1);
        setColor(cr, kRule);
        cairo_fill(cr);
        cairo_rectangle(cr, 1, header, w - 2, 1);
        setColor(cr, kWhite, 0.7);
        cairo_fill(cr);
    }

    if (well) {
        roundedRect(cr, well->x + 0.5, well->y + 0.5, well->w - 1, well->h - 1, 6);
        setColor(cr, kWhite);
        cairo_fill(cr);
        // A soft inner shadow along the top: the well is pressed in.
        cairo_save(cr);
        roundedRect(cr, well->x + 0.5, well->y + 0.5, well->w - 1, well->h - 1, 6);
        cairo_clip(cr);
        cairo_rectangle(cr, well->x, well->y, well->w, 4);
        fillVertical(cr, well->y, mix(kRule, kWhite, 0.3), well->y + 4, kWhite);
        cairo_restore(cr);
        roundedRect(cr, well->x + 0.5, well->y + 0.5, well->w - 1, well->h - 1, 6);
        setColor(cr, mix(kRule, kMuted, 0.3));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }

    // The card's edge.
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, kCardRadius);
    setColor(cr, mix(kRule, kMuted, 0.5));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Portrait: the text field is 13, 60, 262, 130 and the counter row 190 to
// 220; a thumbnail may reach up to 220.
PELORA_PICTURE("bg", 288, 335, false, [](cairo_t* cr, double w, double h) {
    const Well well{10, 56, 268, 162};
    drawCard(cr, w, h, 52, &well);
});

// Landscape: the text field is 13, 50, 402, 110 and the counter row 160
// to 190, right of the thumbnail, which reaches up into the well.
PELORA_PICTURE("bg_land", 448, 280, false, [](cairo_t* cr, double w, double h) {
    const Well well{10, 47, 408, 147};
    drawCard(cr, w, h, 46, &well);
});

// The card alone, stretched from its middle (caps of 18 points).
PELORA_PICTURE("sendView_bg", 37, 37, false, [](cairo_t* cr, double w, double h) { drawCard(cr, w, h, 0, nullptr); });

PELORA_PICTURE("btn", 48, 30, false, [](cairo_t* cr, double w, double h) { drawPill(cr, 0, 0, w, h, kAction, false); });

// A backspace tag with a cross: empties the text.
PELORA_PICTURE("delete", 30, 30, false, [](cairo_t* cr, double w, double h) {
    const double cy = h / 2;
    const double left = 6, right = w - 6, half = 6.5;
    cairo_move_to(cr, left, cy);
    cairo_line_to(cr, left + 6, cy - half);
    cairo_line_to(cr, right, cy - half);
    cairo_line_to(cr, right, cy + half);
    cairo_line_to(cr, left + 6, cy + half);
    cairo_close_path(cr);
    setColor(cr, kMuted, 0.18);
    cairo_fill_preserve(cr);
    glyphPen(cr, kSmallGlyphWidth);
    setColor(cr, kMuted);
    cairo_stroke(cr);
    crossPath(cr, (left + 6 + right) / 2, cy, 2.8);
    cairo_stroke(cr);
});

// A disc of ink with a paper ring and a cross, on the thumbnail's corner.
PELORA_PICTURE("close", 30, 30, false, [](cairo_t* cr, double w, double h) {
    drawCloseDisc(cr, w / 2, h / 2, 9, mix(kInk, kWhite, 0.2), kInk, 3.6, 2.2);
});

}  // namespace
