// The page stack's title bar and its controls, and the read button of a page.
#include "tools/pictures/Look.h"
#include "tools/pictures/Pictures.h"

#include <cmath>

namespace {

using namespace pictures;

constexpr const char* kFamily = "Noto Sans CJK SC";

// A pill a shade darker than the bar; pressed, darker still.
void pill(cairo_t* cr, double w, double h, bool pressed)
{
    // The fill is inset by 1 and the edge path by 1.5, so the 1-point stroke covers exactly the
    // outermost point of the fill.
    roundedRect(cr, 1, 1, w - 2, h - 2, (h - 2) / 2);
    Rgb top = mix(kBarTint, kInk, pressed ? 0.42 : 0.22);
    Rgb bottom = mix(kBarTint, kInk, pressed ? 0.52 : 0.34);
    cairo_save(cr);
    fillVertical(cr, 1, top, h - 1, bottom);
    cairo_restore(cr);
    roundedRect(cr, 1.5, 1.5, w - 3, h - 3, (h - 3) / 2);
    setColor(cr, kWhite, pressed ? 0.18 : 0.32);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// (x, y) is the middle of the mark, which is `size` wide but twice `size` high. With x = 14 and
// size 5 pointing left, the tip is at 11.5 and the ends at 16.5, 5 above and below y. Sets its own
// colour and pen, so it can follow any other drawing.
void chevron(cairo_t* cr, double x, double y, double size, bool left)
{
    double d = left ? 1 : -1;
    cairo_move_to(cr, x + d * size / 2, y - size);
    cairo_line_to(cr, x - d * size / 2, y);
    cairo_line_to(cr, x + d * size / 2, y + size);
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void backButton(cairo_t* cr, double w, double h, bool pressed)
{
    pill(cr, w, h, pressed);
    chevron(cr, 14, h / 2, 5, true);
    // Centred 6 points right of the middle, to balance the chevron at the left end.
    drawCentredText(cr, "书架", kFamily, true, 13, kWhite, w / 2 + 6, h / 2);
}

void contentsButton(cairo_t* cr, double w, double h, bool pressed)
{
    pill(cr, w, h, pressed);
    // Three lines of a list, each with its bullet.
    setColor(cr, kWhite);
    for (int i = 0; i < 3; ++i) {
        // In a 30-point height the rows fall at 10, 15 and 20; bullet and line are both centred on
        // y.
        double y = h / 2 - 5 + i * 5;
        cairo_arc(cr, 12, y, 1.2, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_rectangle(cr, 15.5, y - 0.75, 7, 1.5);
        // Filling here also clears the current point; without that, the next bullet's arc would be
        // joined to this line.
        cairo_fill(cr);
    }
    drawCentredText(cr, "目录", kFamily, true, 13, kWhite, w / 2 + 8, h / 2);
}

// The ground is translucent ink, so the page shows through; pressing only makes it more opaque.
// The path is kept after the fill so that the pale edge follows the same outline.
void readButton(cairo_t* cr, double w, double h, bool pressed)
{
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, (h - 1) / 2);
    setColor(cr, kInk, pressed ? 0.82 : 0.62);
    cairo_fill_preserve(cr);
    setColor(cr, kWhite, 0.35);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    drawCentredText(cr, "阅读全文", kFamily, false, 12, kWhite, w / 2 - 5, h / 2);
    // At 84 wide the chevron's tip is at 72.75, and the text is moved 5 points left to make room.
    chevron(cr, w - 13, h / 2, 3.5, false);
}

PELORA_PICTURE("pagestack_bar_bg", 320, 40, true, [](cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, 0, 0, w, h);
    // These are the same mixes as kBarTop and kBarBottom, so this bar matches the navigation bar's
    // gradient; change them together.
    fillVertical(cr, 0, mix(kBarTint, kWhite, 0.18), h, mix(kBarTint, kInk, 0.12));
    setColor(cr, kInk, 0.25);
    cairo_rectangle(cr, 0, h - 1, w, 1);
    cairo_fill(cr);
});

// Each normal and pressed pair shares one size and one drawing function, so glyph and text keep
// their place when the pictures are swapped.
PELORA_PICTURE("pagestack_back_btn", 62, 30, false,
    [](cairo_t* cr, double w, double h) { backButton(cr, w, h, false); });
PELORA_PICTURE("pagestack_back_btn_selected", 62, 30, false,
    [](cairo_t* cr, double w, double h) { backButton(cr, w, h, true); });
PELORA_PICTURE("pagestack_contents_btn", 62, 30, false,
    [](cairo_t* cr, double w, double h) { contentsButton(cr, w, h, false); });
PELORA_PICTURE("pagestack_contents_btn_selected", 62, 30, false,
    [](cairo_t* cr, double w, double h) { contentsButton(cr, w, h, true); });
PELORA_PICTURE("page_read_btn", 84, 28, false, [](cairo_t* cr, double w, double h) { readButton(cr, w, h, false); });
PELORA_PICTURE("page_read_btn_selected", 84, 28, false,
    [](cairo_t* cr, double w, double h) { readButton(cr, w, h, true); });

}  // namespace
