#pragma once

// The colours and drawing helpers every picture shares, so that the bar,
// the buttons, the shelf and the reader look like one app (and like the
// launch picture: warm paper, dark ink, the red of the name).
#include <cairo.h>

#include <string>

namespace pictures {

struct Rgb {
    double r, g, b;
};

// The bar's tint, fixed by the app.
constexpr Rgb kBarTint{46 / 255.0, 149 / 255.0, 206 / 255.0};
// The launch picture's paper, ink and red.
constexpr Rgb kPaperTop{0.965, 0.945, 0.910};
constexpr Rgb kPaperBottom{0.925, 0.894, 0.839};
constexpr Rgb kInk{0.165, 0.141, 0.125};
constexpr Rgb kRed{0.549, 0.149, 0.125};
constexpr Rgb kMuted{0.557, 0.514, 0.451};
constexpr Rgb kWhite{1, 1, 1};

inline void setColor(cairo_t* cr, Rgb c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

inline Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// A rounded rectangle path.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
// A vertical gradient fill of the current path.
void fillVertical(cairo_t* cr, double y0, Rgb top, double y1, Rgb bottom);
// One line of text centred on (x, y) of its ink; family as fontconfig names it.
void drawCentredText(cairo_t* cr, const std::string& text, const char* family, bool bold, double size, Rgb color,
    double x, double y);

}  // namespace pictures
