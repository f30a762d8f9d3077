// The categories page, the category screen's title rows and its
// recommendations: paper cards with hairline edges, the red of the name
// for what is featured, and quiet placeholders while pictures load.
#include "tools/pictures/Look.h"
#include "tools/pictures/Pictures.h"

#include <cmath>

namespace {

using namespace pictures;

// A raised card on the paper: a soft gradient, a hairline edge and a
// darker line along the bottom, as if it stood a little above the page.
void card(cairo_t* cr, double w, double h, bool pressed)
{
    Rgb top = pressed ? mix(kCard, kRule, 0.55) : kWhite;
    Rgb bottom = pressed ? mix(kPaperBottom, kRule, 0.5) : kCard;
    drawEdgedFace(cr, 0, 0, w, h, 4, top, bottom, pressed ? mix(kRule, kMuted, 0.5) : kRule, 1, 0.5);
    cairo_rectangle(cr, 3, h - 1, w - 6, 1);
    setColor(cr, kInk, 0.08);
    cairo_fill(cr);
}

// A chevron pointing right, centred on (x, y).
void chevron(cairo_t* cr, double x, double y, Rgb colour)
{
    glyphPen(cr, kSmallGlyphWidth);
    cairo_move_to(cr, x - 2.5, y - 5);
    cairo_line_to(cr, x + 2.5, y);
    cairo_line_to(cr, x - 2.5, y + 5);
    setColor(cr, colour);
    cairo_stroke(cr);
}

// --- The categories page -------------------------------------------------------------

// A category's tile; its name, a red dash and its English name lie over it.
// The folded corner at the bottom right is the page's one ornament.
void categoryTile(cairo_t* cr, double w, double h, bool pressed)
{
    card(cr, w, h, pressed);
    constexpr double kFold = 16;
    cairo_move_to(cr, w - 1 - kFold, h - 2);
    cairo_line_to(cr, w - 1, h - 2 - kFold);
    cairo_line_to(cr, w - 1, h - 6);
    cairo_arc(cr, w - 5, h - 6, 4, 0, M_PI / 2);
    cairo_close_path(cr);
    setColor(cr, pressed ? mix(kRule, kMuted, 0.4) : kRule);
    cairo_fill(cr);
    chevron(cr, w - 16, 26, pressed ? kInk : kMuted);
}

PELORA_PICTURE("category_tile", 148, 97, false, [](cairo_t* cr, double w, double h) { categoryTile(cr, w, h, false); });
PELORA_PICTURE("category_tile_selected", 148, 97, false,
    [](cairo_t* cr, double w, double h) { categoryTile(cr, w, h, true); });

// --- The title list ------------------------------------------------------------------

// A title's row: paper, a hairline under the text column, the chevron.
PELORA_PICTURE("subcategory_row_bg", 320, 63, true, [](cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, 0, 0, w, h);
    fillVertical(cr, 0, kCard, h, mix(kCard, kPaperTop, 0.6));
    cairo_rectangle(cr, 12, h - 1, w - 24, 1);
    setColor(cr, kRule);
    cairo_fill(cr);
    chevron(cr, w - 18, h / 2, kMuted);
});

// A title's logo while it loads.
PELORA_PICTURE("logo_default", 51, 51, true, [](cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, 0, 0, w, h);
    fillVertical(cr, 0, kPaperTop, h, kPaperBottom);
    drawCentredText(cr, "P", kNameSerif, true, 24, mix(kMuted, kPaperTop, 0.3), w / 2, h / 2 - 3);
    cairo_rectangle(cr, w / 2 - 8, h / 2 + 11, 16, 1.5);
    setColor(cr, kRed, 0.55);
    cairo_fill(cr);
});

// --- The recommendations -------------------------------------------------------------

// A featured magazine of the 3.5-inch layout (2 x 2 tiles): the red mark
// stands beside its name.
void featuredTile(cairo_t* cr, double w, double h, bool pressed)
{
    card(cr, w, h, pressed);
    cairo_rectangle(cr, 6, 17, 2, 15);
    setColor(cr, kRed);
    cairo_fill(cr);
}

PELORA_PICTURE("featured_tile", 153, 70, false, [](cairo_t* cr, double w, double h) { featuredTile(cr, w, h, false); });
PELORA_PICTURE("featured_tile_selected", 153, 70, false,
    [](cairo_t* cr, double w, double h) { featuredTile(cr, w, h, true); });

// A featured magazine of the 4-inch layout (four rows): its red number
// stands before a hairline, the chevron at the end.
void featuredRow(cairo_t* cr, double w, double h, bool pressed)
{
    card(cr, w, h, pressed);
    cairo_rectangle(cr, 50, 10, 1, h - 20);
    setColor(cr, kRule);
    cairo_fill(cr);
    chevron(cr, w - 14, h / 2, pressed ? kInk : kMuted);
}

PELORA_PICTURE("featured_row", 310, 54, false, [](cairo_t* cr, double w, double h) { featuredRow(cr, w, h, false); });
PELORA_PICTURE("featured_row_selected", 310, 54, false,
    [](cairo_t* cr, double w, double h) { featuredRow(cr, w, h, true); });

// The advertisement while it loads.
PELORA_PICTURE("ad_default", 308, 90, true, [](cairo_t* cr, double w, double h) { drawPlaceholder(cr, w, h, 18); });

}  // namespace
