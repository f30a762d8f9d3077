// The home page's buttons and placeholders, and the About overlay's frame.
#include "tools/pictures/Look.h"
#include "tools/pictures/Pictures.h"

#include <cmath>

namespace {

using namespace pictures;

constexpr Rgb kHairline{199 / 255.0, 199 / 255.0, 199 / 255.0};

void buttonBackground(cairo_t* cr, double w, double h, Rgb top, Rgb bottom, Rgb border)
{
    drawEdgedFace(cr, 0, 0, w, h, 5, top, bottom, border);
    // The red mark at the left end, as on the launch picture's name.
    cairo_rectangle(cr, 8, h / 2 - 7, 2, 14);
    setColor(cr, kRed);
    cairo_fill(cr);
}

PELORA_PICTURE("home_btn_bg", 141, 36, false, [](cairo_t* cr, double w, double h) {
    buttonBackground(cr, w, h, kWhite, kPaperTop, kHairline);
});

PELORA_PICTURE("home_btn_bg_selected", 141, 36, false, [](cairo_t* cr, double w, double h) {
    buttonBackground(cr, w, h, kPaperTop, kPaperBottom, mix(kHairline, kMuted, 0.5));
});

// Three rising bars: the ranking.
void rankIcon(cairo_t* cr, double, double h)
{
    const double heights[] = {7, 11, 15};
    for (int i = 0; i < 3; ++i) {
        roundedRect(cr, 2 + i * 6, h - 3 - heights[i], 4, heights[i], 1);
        setColor(cr, i == 2 ? kRed : mix(kRed, kPaperBottom, 0.45));
        cairo_fill(cr);
    }
    cairo_rectangle(cr, 1, h - 3, 18, 1);
    setColor(cr, kInk, 0.6);
    cairo_fill(cr);
}
PELORA_PICTURE("home_rank_icon", 20, 20, false, rankIcon);

// A five-pointed star: the new issues.
void newIcon(cairo_t* cr, double w, double h)
{
    double cx = w / 2, cy = h / 2 + 0.5;
    for (int i = 0; i < 10; ++i) {
        double r = i % 2 == 0 ? 8.5 : 3.6;
        double a = -M_PI / 2 + i * M_PI / 5;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    setColor(cr, kRed);
    cairo_fill(cr);
}
PELORA_PICTURE("home_new_icon", 20, 20, false, newIcon);

// Shown while a cover or a slide loads.
PELORA_PICTURE("cover_default", 86, 116, true, [](cairo_t* cr, double w, double h) { drawPlaceholder(cr, w, h, 13); });

PELORA_PICTURE("slide_default", 308, 130, true, [](cairo_t* cr, double w, double h) { drawPlaceholder(cr, w, h, 24); });

// The About overlay's frame is the shared "frame" panel (ShelfPictures.cpp).


// The About overlay's close button: a white cross on the dimmed backdrop.
PELORA_PICTURE("about_close_btn", 40, 40, false, [](cairo_t* cr, double w, double h) {
    constexpr double kArm = 6;
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, kWhite, 0.95);
    crossPath(cr, w / 2, h / 2, kArm);
    cairo_stroke(cr);
});

}  // namespace
