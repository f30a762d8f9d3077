// The article view: the day and night paper behind the text, the bottom
// bar and the glyphs of its controls (white on the dark bar).
#include "tools/pictures/Look.h"
#include "tools/pictures/Pictures.h"

#include <cmath>

namespace {

using namespace pictures;

constexpr double kGlyphSide = 24;

// Night paper: the ink of the launch picture, lifted a little.
constexpr Rgb kNightPaper = mix(kInk, kWhite, 0.08);

// A tile of paper with faint fibres that wrap across the edges, so that it
// repeats without seams.
void paper(cairo_t* cr, double w, double h, Rgb ground, Rgb fibreDark, Rgb fibreLight, double lightAlpha,
    unsigned seed)
{
    setColor(cr, ground);
    cairo_paint(cr);
    Noise noise(seed);
    for (int i = 0; i < 260; ++i) {
        double x = noise.next() * w, y = noise.next() * h;
        double length = 2 + noise.next() * 9;
        bool dark = noise.next() < 0.55;
        setColor(cr, dark ? fibreDark : fibreLight,
            dark ? 0.04 + noise.next() * 0.05 : lightAlpha * (1 + noise.next()));
        for (double dx : {-w, 0.0, w})
            for (double dy : {-h, 0.0, h})
                cairo_rectangle(cr, x + dx, y + dy, length, 0.5);
        cairo_fill(cr);
    }
}

PELORA_PICTURE("sun_bg.jpg", 128, 128, true, [](cairo_t* cr, double w, double h) {
    paper(cr, w, h, mix(kPaperTop, kPaperBottom, 0.3), kMuted, kWhite, 0.12, 31);
});

PELORA_PICTURE("moon_bg.jpg", 128, 128, true, [](cairo_t* cr, double w, double h) {
    paper(cr, w, h, kNightPaper, kInk, kMuted, 0.05, 37);
});

// The bottom bar: ink, a shade lighter at the top, with a light edge above.
PELORA_PICTURE("detail_background", 320, 43, true, [](cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, 0, 0, w, h);
    fillVertical(cr, 0, mix(kInk, kWhite, 0.16), h, mix(kInk, kWhite, 0.04));
    setColor(cr, kWhite, 0.18);
    cairo_rectangle(cr, 0, 0, w, 1);
    cairo_fill(cr);
});

// A five-pointed star about the glyph's middle.
void star(cairo_t* cr)
{
    cairo_new_path(cr);
    for (int i = 0; i < 10; ++i) {
        double radius = i % 2 == 0 ? 10 : 4.2;
        double angle = -M_PI / 2 + i * M_PI / 5;
        double x = 12 + radius * std::cos(angle), y = 12.8 + radius * std::sin(angle);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// A favourite: the star filled in the red of the name, with a light edge.
PELORA_PICTURE("detail_addFavor", kGlyphSide, kGlyphSide, false, [](cairo_t* cr, double, double) {
    star(cr);
    setColor(cr, mix(kRed, kWhite, 0.15));
    cairo_fill_preserve(cr);
    glyphPen(cr, 1.2);
    setColor(cr, kWhite, 0.85);
    cairo_stroke(cr);
});

// Not a favourite: the star's outline.
PELORA_PICTURE("detail_delFavor", kGlyphSide, kGlyphSide, false, [](cairo_t* cr, double, double) {
    star(cr);
    glyphPen(cr, kSmallGlyphWidth);
    setColor(cr, kWhite);
    cairo_stroke(cr);
});

// To night: a crescent.
PELORA_PICTURE("detail_moon", kGlyphSide, kGlyphSide, false, [](cairo_t* cr, double, double) {
    cairo_new_path(cr);
    cairo_arc(cr, 12, 12, 8.5, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, 16, 9, 7.5, 2 * M_PI, 0);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setColor(cr, kWhite);
    cairo_fill(cr);
});

// To day: a sun with its rays.
PELORA_PICTURE("detail_sun", kGlyphSide, kGlyphSide, false, [](cairo_t* cr, double, double) {
    setColor(cr, kWhite);
    cairo_new_path(cr);
    cairo_arc(cr, 12, 12, 4.6, 0, 2 * M_PI);
    cairo_fill(cr);
    glyphPen(cr, kSmallGlyphWidth);
    for (int i = 0; i < 8; ++i) {
        double angle = i * M_PI / 4;
        cairo_move_to(cr, 12 + 7.4 * std::cos(angle), 12 + 7.4 * std::sin(angle));
        cairo_line_to(cr, 12 + 10.2 * std::cos(angle), 12 + 10.2 * std::sin(angle));
    }
    cairo_stroke(cr);
});

// The font size: a small and a large letter.
PELORA_PICTURE("detail_font", kGlyphSide, kGlyphSide, false, [](cairo_t* cr, double, double) {
    drawCentredText(cr, "A", kSans, true, 10, kWhite, 6.5, 15);
    drawCentredText(cr, "A", kSans, true, 17, kWhite, 16, 12.5);
});

// The contents: lines of a list with their bullets.
PELORA_PICTURE("detail_menu", kGlyphSide, kGlyphSide, false, [](cairo_t* cr, double, double) {
    setColor(cr, kWhite);
    for (int i = 0; i < 3; ++i) {
        double y = 6.5 + i * 5.5;
        cairo_new_path(cr);
        cairo_arc(cr, 5, y, 1.5, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_rectangle(cr, 9, y - 0.9, 11, 1.8);
        cairo_fill(cr);
    }
});

// Share: an arrow leaving a tray.
PELORA_PICTURE("detail_share", kGlyphSide, kGlyphSide, false, [](cairo_t* cr, double, double) {
    setColor(cr, kWhite);
    glyphPen(cr, kSmallGlyphWidth);
    cairo_move_to(cr, 7, 11);
    cairo_line_to(cr, 5, 11);
    cairo_line_to(cr, 5, 20);
    cairo_line_to(cr, 19, 20);
    cairo_line_to(cr, 19, 11);
    cairo_line_to(cr, 17, 11);
    cairo_stroke(cr);
    cairo_move_to(cr, 12, 15);
    cairo_line_to(cr, 12, 3.5);
    cairo_move_to(cr, 8, 7.5);
    cairo_line_to(cr, 12, 3.5);
    cairo_line_to(cr, 16, 7.5);
    cairo_stroke(cr);
});

}  // namespace
