// The issue detail's and the issue list's pictures: the buttons of the
// title's other issues and the fold marks under the introduction and under
// the grid of other issues.
#include "tools/pictures/Look.h"
#include "tools/pictures/Pictures.h"

namespace {

using namespace pictures;

// A fold mark: a muted word and, after it, a chevron in the action blue
// pointing where the text will go when tapped.
constexpr double kMarkWidth = 64;
constexpr double kMarkHeight = 18;

void foldMark(cairo_t* cr, double w, double h, const char* text, bool pointsDown)
{
    drawCentredText(cr, text, kSans, false, 11, kMuted, w / 2 - 7, h / 2);
    double cx = w / 2 + 17;
    double cy = h / 2;
    double d = pointsDown ? 1 : -1;
    glyphPen(cr, kSmallGlyphWidth);
    cairo_move_to(cr, cx - 4, cy - 2 * d);
    cairo_line_to(cr, cx, cy + 2 * d);
    cairo_line_to(cr, cx + 4, cy - 2 * d);
    setColor(cr, kAction);
    cairo_stroke(cr);
}

PELORA_PICTURE("expansion", kMarkWidth, kMarkHeight, false,
    [](cairo_t* cr, double w, double h) { foldMark(cr, w, h, "展开", true); });
PELORA_PICTURE("collapse", kMarkWidth, kMarkHeight, false,
    [](cairo_t* cr, double w, double h) { foldMark(cr, w, h, "收起", false); });
PELORA_PICTURE("expansion_down", kMarkWidth, kMarkHeight, false,
    [](cairo_t* cr, double w, double h) { foldMark(cr, w, h, "更多", true); });
PELORA_PICTURE("expansion_abive", kMarkWidth, kMarkHeight, false,
    [](cairo_t* cr, double w, double h) { foldMark(cr, w, h, "收起", false); });

// The button of one other issue of the title: a small card on paper with a
// hairline edge; the period is the button's title.
PELORA_PICTURE("series_btn_bg", 70, 20, false, [](cairo_t* cr, double w, double h) {
    drawEdgedFace(cr, 0, 0, w, h, 3, kCard, kPaperTop, kRule);
});

}  // namespace
