#pragma once

// The colours and drawing helpers every picture shares, so that the bar,
// the buttons, the shelf and the reader look like one app (and like the
// launch picture: warm paper, dark ink, the red of the name).
//
// The look in a few lines:
// - The navigation bar is the app's blue, lighter at the top; what sits on
//   it (glyphs, titles) is white with a soft dark shadow under it. A pressed
//   bar button shows a darker rounded ground behind the same glyph.
// - Everything below the bar is paper: warm off-white with hairline rules
//   in kRule, raised cards in kCard, text in kInk and kMuted.
// - The red of the name marks what is current or new (the selected tab,
//   badges); the blue marks actions (download, progress).
// - Buttons on paper are rounded pills (drawPill), flat with a slight
//   gradient and a hairline edge; pressed, they darken.
// - Glyphs are drawn with round caps and joins, 2 points wide at 44-point
//   sizes and 1.6 at 24-point sizes.
#include <cairo.h>

#include <functional>
#include <string>

namespace pictures {

struct Rgb {
    double r, g, b;
};

constexpr Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

constexpr Rgb kWhite{1, 1, 1};
// The launch picture's paper, ink and red.
constexpr Rgb kPaperTop{0.965, 0.945, 0.910};
constexpr Rgb kPaperBottom{0.925, 0.894, 0.839};
constexpr Rgb kInk{0.165, 0.141, 0.125};
constexpr Rgb kRed{0.549, 0.149, 0.125};
constexpr Rgb kMuted{0.557, 0.514, 0.451};
// Hairlines on paper, and cards raised from it.
constexpr Rgb kRule{0.867, 0.827, 0.757};
constexpr Rgb kCard{0.984, 0.973, 0.949};

// The bar's tint, fixed by the app, and the bar's gradient about it.
constexpr Rgb kBarTint{46 / 255.0, 149 / 255.0, 206 / 255.0};
constexpr Rgb kBarTop = mix(kBarTint, kWhite, 0.18);
constexpr Rgb kBarBottom = mix(kBarTint, kInk, 0.12);
// The ground of a pressed bar button.
constexpr Rgb kBarPressed = mix(kBarTint, kInk, 0.45);

// Actions on paper: the bar's blue; pressed, darker.
constexpr Rgb kAction = kBarTint;
constexpr Rgb kActionPressed = mix(kBarTint, kInk, 0.3);
// Reading (an issue that is on the shelf): the red of the name.
constexpr Rgb kRead = kRed;
constexpr Rgb kReadPressed = mix(kRed, kInk, 0.3);
// Waiting, paused or failed states: muted ink.
constexpr Rgb kIdle = kMuted;

// The "more" menu's bubble tint (green), fixed by the app: glyphs drawn for
// the menu sit on white rows inside it.
constexpr Rgb kPopoverGreen{186 / 255.0, 210 / 255.0, 29 / 255.0};

// Dark overlays (download panel, font panel, About): ink, nearly opaque,
// with white text.
constexpr Rgb kPanel = mix(kInk, kWhite, 0.04);
constexpr double kPanelAlpha = 0.9;

// Font families as fontconfig names them.
constexpr const char* kSerif = "Noto Serif CJK SC, serif";
constexpr const char* kSans = "Noto Sans CJK SC, sans";
// The placeholders' serif, falling back to the sans where it is missing.
constexpr const char* kNameSerif = "Noto Serif CJK SC, Noto Sans CJK SC, serif";

// Line widths of glyphs.
constexpr double kBarGlyphWidth = 2.2;
constexpr double kSmallGlyphWidth = 1.6;

inline void setColor(cairo_t* cr, Rgb c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// A rounded rectangle path.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
// A vertical gradient fill of the current path.
void fillVertical(cairo_t* cr, double y0, Rgb top, double y1, Rgb bottom);
// A card or button face in the w x h box at (x, y): a rounded rectangle
// inset by half a point, `footRoom` more at the foot (for a shadow under
// it), filled with a gradient from `top` to `bottom` over the box's height
// and edged with a 1-point hairline of `edge`. Leaves the line width at 1.
void drawEdgedFace(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb top, Rgb bottom, Rgb edge,
    double edgeAlpha = 1, double footRoom = 0);
// One line of text centred on (x, y) of its ink; family as fontconfig names it.
void drawCentredText(cairo_t* cr, const std::string& text, const char* family, bool bold, double size, Rgb color,
    double x, double y);

// Round caps and joins at the given width.
void glyphPen(cairo_t* cr, double width);
// The two strokes of a cross (×) centred on (cx, cy), `arm` along each axis
// from the centre, added to the path.
void crossPath(cairo_t* cr, double cx, double cy, double arm);
// A round close mark centred on (cx, cy): a disc of radius r shaded from
// `top` to `bottom`, in a paper ring over a soft shadow, with a paper cross
// of `arm` and `lineWidth`.
void drawCloseDisc(cairo_t* cr, double cx, double cy, double r, Rgb top, Rgb bottom, double arm, double lineWidth);
// Shown while a cover, a slide or an ad loads: warm paper with the name
// "PELORA" of `nameSize` over a short red rule.
void drawPlaceholder(cairo_t* cr, double w, double h, double nameSize);
// Draws `shape` (which builds a path and strokes or fills it with the
// current source) in white over a soft dark shadow: the look of everything
// on the bar.
void onBar(cairo_t* cr, const std::function<void(cairo_t*)>& shape);
// The darker rounded ground of a pressed bar button, centred in w x h.
void pressedBarGround(cairo_t* cr, double w, double h);

// A rounded pill button on paper in `base`, darker when pressed, with a
// hairline edge: the look of every button below the bar.
void drawPill(cairo_t* cr, double x, double y, double w, double h, Rgb base, bool pressed);

// A tiny deterministic generator, so that redrawn pictures do not change.
class Noise {
public:
    explicit Noise(unsigned seed)
        : state_(seed)
    {
    }
    // 0 to 1.
    double next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) / 16777216.0;
    }

private:
    unsigned state_;
};

}  // namespace pictures
