// The reader's contents star, the picture viewer's save button and the
// place of a picture that cannot be read.
#include "tools/pictures/Look.h"
#include "tools/pictures/Pictures.h"

#include <cmath>

namespace {

using namespace pictures;

// A five-pointed star centred in w x h, its points on a circle of `outer`.
void starPath(cairo_t* cr, double w, double h, double outer)
{
    double inner = outer * 0.45;
    double cx = w / 2, cy = h / 2 + outer * 0.08;
    for (int i = 0; i < 10; ++i) {
        double r = i % 2 == 0 ? outer : inner;
        double a = -M_PI / 2 + i * M_PI / 5;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// Not a favourite: an outline in muted ink. A favourite: the red of the
// name, which marks what is the reader's own.
void star(cairo_t* cr, double w, double h, bool selected)
{
    starPath(cr, w, h, w / 2 - 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, kSmallGlyphWidth);
    if (selected) {
        cairo_save(cr);
        fillVertical(cr, 0, mix(kRed, kWhite, 0.15), h, mix(kRed, kInk, 0.15));
        cairo_restore(cr);
        starPath(cr, w, h, w / 2 - 2);
        setColor(cr, mix(kRed, kInk, 0.35));
        cairo_stroke(cr);
    } else {
        setColor(cr, kCard);
        cairo_fill_preserve(cr);
        setColor(cr, kMuted);
        cairo_stroke(cr);
    }
}

PELORA_PICTURE("collectNormal", 26, 26, false, [](cairo_t* cr, double w, double h) { star(cr, w, h, false); });
PELORA_PICTURE("collectSelect", 26, 26, false, [](cairo_t* cr, double w, double h) { star(cr, w, h, true); });

// Saving: an arrow down into a tray, white over a soft shadow as on the bar,
// on a faint round ground that shows the button's extent on the dark bar.
PELORA_PICTURE("iconForDownload", 30, 30, false, [](cairo_t* cr, double w, double h) {
    cairo_arc(cr, w / 2, h / 2, w / 2 - 0.5, 0, 2 * M_PI);
    setColor(cr, kWhite, 0.16);
    cairo_fill(cr);
    onBar(cr, [w, h](cairo_t* c) {
        glyphPen(c, kSmallGlyphWidth);
        cairo_move_to(c, w / 2, 7);
        cairo_line_to(c, w / 2, h - 12);
        cairo_move_to(c, w / 2 - 4.5, h - 16.5);
        cairo_line_to(c, w / 2, h - 12);
        cairo_line_to(c, w / 2 + 4.5, h - 16.5);
        cairo_move_to(c, 8, h - 13);
        cairo_line_to(c, 8, h - 8);
        cairo_line_to(c, w - 8, h - 8);
        cairo_line_to(c, w - 8, h - 13);
        cairo_stroke(c);
    });
});

// A picture that could not be read: an empty frame with hills and a sun,
// split by a crack, and the words under it; muted on the viewer's black.
PELORA_PICTURE("pic_missing", 120, 104, false, [](cairo_t* cr, double w, double) {
    const Rgb line = mix(kMuted, kWhite, 0.25);
    roundedRect(cr, 20, 8, w - 40, 62, 6);
    setColor(cr, line);
    glyphPen(cr, kSmallGlyphWidth);
    cairo_stroke(cr);
    cairo_arc(cr, w - 40, 24, 5, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_move_to(cr, 28, 60);
    cairo_line_to(cr, 46, 40);
    cairo_line_to(cr, 58, 52);
    cairo_line_to(cr, 70, 42);
    cairo_line_to(cr, w - 28, 60);
    cairo_stroke(cr);
    // The crack, cut out of the frame in the black of the ground.
    cairo_move_to(cr, w / 2 + 6, 4);
    cairo_line_to(cr, w / 2 - 4, 30);
    cairo_line_to(cr, w / 2 + 5, 44);
    cairo_line_to(cr, w / 2 - 3, 74);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    drawCentredText(cr, "图片无法显示", kSans, false, 13, line, w / 2, 90);
});

}  // namespace
