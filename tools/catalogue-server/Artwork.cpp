/*
 * Paints a Card with cairo and Pango and returns it as JPEG or PNG bytes. Each render holds one
 * process-wide lock, creates a surface of the card's size, paints the background and then the
 * texts of the card's layout over it, and hands the surface to the encoder. The background also
 * sets the clip within which the later texts are drawn, so it has to come first. Sizes and
 * positions are fractions of the card's width and height, and the decoration follows from the
 * card's seed alone.
 */
#include "tools/catalogue-server/Artwork.h"

#include "platform/graphics/ImageEncoding.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace catalogue {

namespace {

// Pango and fontconfig are shared by the whole process; draw one card at a time.
std::mutex& drawingLock()
{
    // A local static is constructed on first use, and the language makes that construction
    // thread-safe.
    static std::mutex lock;
    return lock;
}

struct Rgb {
    double r, g, b;
};

Rgb parseColor(const std::string& text)
{
    // The fallback is the grey #606060. Scanning stops at the first pair that isn't hex and leaves
    // the remaining channels at 96, so "#ffzz00" gives 255, 96, 96.
    unsigned r = 96, g = 96, b = 96;
    if (text.size() == 7 && text[0] == '#')
        std::sscanf(text.c_str() + 1, "%2x%2x%2x", &r, &g, &b);
    return {r / 255.0, g / 255.0, b / 255.0};
}

Rgb scaled(Rgb c, double f)
{
    // Clamped because brightening can pass 1: 0.9 * 1.15 is 1.035 and becomes 1.
    return {std::clamp(c.r * f, 0.0, 1.0), std::clamp(c.g * f, 0.0, 1.0), std::clamp(c.b * f, 0.0, 1.0)};
}

// A small fixed generator, so that decoration never depends on the library.
struct Lcg {
    unsigned state;
    double next()
    {
        // Unsigned overflow wraps, so the sequence is well defined. The lowest bits of such a
        // generator repeat quickly, hence the shift; the result lies from 0 to 1, both included.
        // State 1 gives about 0.775.
        state = state * 1103515245u + 12345u;
        return ((state >> 8) & 0xffff) / 65535.0;
    }
};

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// Draws `text` wrapped to `width`, top-left at (x, y); answers its height.
double drawText(cairo_t* cr, const std::string& text, const char* family, double size, bool bold, double x,
                double y, double width, PangoAlignment alignment, double alpha, bool draw = true)
{
    // An empty text has height 0, so whatever is stacked below it moves up.
    if (text.empty())
        return 0;
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, family);
    // An absolute size is in pixels rather than points, which keeps the text independent of a
    // screen resolution setting.
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    // Breaks between words where possible and inside a word that is longer than the line.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, alignment);
    pango_layout_set_text(layout, text.c_str(), -1);
    int w = 0, h = 0;
    // Measured whether or not the text is drawn. With draw false the caller gets the height the
    // same text, font and width would take, and nothing is painted.
    pango_layout_get_pixel_size(layout, &w, &h);
    if (draw) {
        cairo_set_source_rgba(cr, 1, 1, 1, alpha);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, layout);
    }
    // The layout copied the description when it was set, so both are released here separately.
    pango_font_description_free(font);
    g_object_unref(layout);
    return h;
}

void drawBackground(cairo_t* cr, const Card& card)
{
    const Rgb base = parseColor(card.color);
    const double w = card.width, h = card.height;
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, w * 0.3, h);
    Rgb light = scaled(base, 1.15), dark = scaled(base, 0.6);
    cairo_pattern_add_color_stop_rgb(gradient, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, dark.r, dark.g, dark.b);
    if (card.layout == Card::Layout::Badge) {
        // A 120 by 120 badge gets corners of radius 21.6. The four arcs run clockwise from the top
        // right, and cairo joins their ends with the straight edges.
        double r = std::min(w, h) * 0.18;
        cairo_new_sub_path(cr);
        cairo_arc(cr, w - r, r, r, -M_PI / 2, 0);
        cairo_arc(cr, w - r, h - r, r, 0, M_PI / 2);
        cairo_arc(cr, r, h - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
    } else {
        cairo_rectangle(cr, 0, 0, w, h);
    }
    cairo_set_source(cr, gradient);
    // The path is preserved because the clip below needs it. The clip then holds the circles and
    // the texts inside the rounded corners or the rectangle.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(gradient);
    cairo_clip(cr);

    Lcg random{card.seed * 2654435761u + 1u};
    for (int i = 0; i < 6; ++i) {
        // Each circle takes four numbers in a fixed order: x, y, radius, opacity. Reordering or
        // adding a draw changes the decoration of every card. The radius is 0.15 to 0.5 of the
        // longer side, the opacity 0.05 to 0.12.
        double cx = random.next() * w, cy = random.next() * h;
        double radius = (0.15 + random.next() * 0.35) * std::max(w, h);
        cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.05 + random.next() * 0.07);
        cairo_fill(cr);
    }
}

void drawPoster(cairo_t* cr, const Card& card)
{
    const double w = card.width, h = card.height, margin = w * 0.08;
    // Short names as on a masthead; long titles smaller, so that they fit.
    const double size = g_utf8_strlen(card.heading.c_str(), -1) <= 5 ? w * 0.13 : w * 0.085;
    const double top = h * 0.07;
    // Both texts are measured first, because the band must be painted before them and its height
    // depends on theirs. The arguments must match the drawing calls below, or the band won't fit.
    const double heading = drawText(cr, card.heading, "Noto Serif CJK SC", size, true, margin, top, w - 2 * margin,
                                    PANGO_ALIGN_CENTER, 1.0, false);
    const double sub = drawText(cr, card.subheading, "Noto Sans CJK SC", w * 0.05, false, margin, 0, w - 2 * margin,
                                PANGO_ALIGN_CENTER, 0.9, false);
    // A band behind the heading, as on a magazine's masthead.
    cairo_rectangle(cr, 0, h * 0.05, w, top - h * 0.05 + heading + sub + h * 0.04);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
    cairo_fill(cr);
    // At a height of 400 the band starts at 20 and the heading at 28; the band ends 12 pixels
    // below the subheading.
    drawText(cr, card.heading, "Noto Serif CJK SC", size, true, margin, top, w - 2 * margin, PANGO_ALIGN_CENTER, 1.0);
    drawText(cr, card.subheading, "Noto Sans CJK SC", w * 0.05, false, margin, top + heading + h * 0.01,
             w - 2 * margin, PANGO_ALIGN_CENTER, 0.9);
    if (!card.body.empty()) {
        cairo_rectangle(cr, margin, h * 0.62, w * 0.25, h * 0.006);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        cairo_fill(cr);
        drawText(cr, card.body, "Noto Sans CJK SC", w * 0.065, true, margin, h * 0.65, w - 2 * margin,
                 PANGO_ALIGN_LEFT, 1.0);
    }
}

void drawBanner(cairo_t* cr, const Card& card)
{
    const double w = card.width, h = card.height, margin = h * 0.12;
    const double size = g_utf8_strlen(card.heading.c_str(), -1) <= 10 ? h * 0.17 : h * 0.12;
    // y advances by text heights alone; the gaps are added at each call. At a height of 300 the
    // subheading starts 12 pixels below the heading, and the body 30 pixels below the two heights
    // together, which leaves 18 between subheading and body.
    double y = h * 0.16;
    y += drawText(cr, card.heading, "Noto Serif CJK SC", size, true, margin, y, w - 2 * margin,
                  PANGO_ALIGN_LEFT, 1.0);
    y += drawText(cr, card.subheading, "Noto Sans CJK SC", h * 0.09, false, margin, y + h * 0.04, w - 2 * margin,
                  PANGO_ALIGN_LEFT, 0.9);
    drawText(cr, card.body, "Noto Sans CJK SC", h * 0.075, false, margin, y + h * 0.1, w - 2 * margin,
             PANGO_ALIGN_LEFT, 0.85);
}

void drawBadge(cairo_t* cr, const Card& card)
{
    const double w = card.width, h = card.height;
    // Logos and icons show one or two characters of the name, large.
    std::string mark = card.heading;
    // Byte offsets at which a UTF-8 character starts; bytes of the form 10xxxxxx continue one and
    // are skipped. Cutting at the third offset keeps two whole characters, so "ABCD" becomes "AB".
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < mark.size(); ++i)
        if ((static_cast<unsigned char>(mark[i]) & 0xc0) != 0x80)
            starts.push_back(i);
    if (starts.size() > 2)
        mark = mark.substr(0, starts[2]);
    double size = starts.size() >= 2 ? w * 0.36 : w * 0.5;
    double textHeight = size * 1.45;
    // Centred by an assumed line height of 1.45 times the font size, then raised by 6% of the
    // card's height to make room for the subheading.
    drawText(cr, mark, "Noto Serif CJK SC", size, true, 0, (h - textHeight) / 2 - h * 0.06, w, PANGO_ALIGN_CENTER,
             1.0);
    drawText(cr, card.subheading, "Noto Sans CJK SC", w * 0.1, false, 0, h * 0.74, w, PANGO_ALIGN_CENTER, 0.9);
}

SurfacePtr drawCard(const Card& card)
{
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, card.width, card.height),
                       cairo_surface_destroy);
    ContextPtr cr(cairo_create(surface.get()), cairo_destroy);
    cairo_set_source_rgba(cr.get(), 0, 0, 0, 0);
    cairo_paint(cr.get());
    drawBackground(cr.get(), card);
    switch (card.layout) {
    case Card::Layout::Poster:
        drawPoster(cr.get(), card);
        break;
    case Card::Layout::Banner:
        drawBanner(cr.get(), card);
        break;
    case Card::Layout::Badge:
        drawBadge(cr.get(), card);
        break;
    }
    // Finishes pending drawing, so that the pixels are complete when the encoder reads them.
    cairo_surface_flush(surface.get());
    return surface;
}

}  // namespace

std::string renderJpeg(const Card& card, int quality)
{
    // Held until the picture is encoded. The surface is declared later and so is destroyed before
    // the lock is released.
    std::lock_guard<std::mutex> guard(drawingLock());
    SurfacePtr surface = drawCard(card);
    return platform::jpegData(surface.get(), quality);
}

std::string renderPng(const Card& card)
{
    std::lock_guard<std::mutex> guard(drawingLock());
    SurfacePtr surface = drawCard(card);
    return platform::pngData(surface.get());
}

}  // namespace catalogue
