/*
 * Shared drawing steps for the pictures, all working directly on the caller's cairo context. Path
 * builders such as roundedRect and crossPath only add to the current path, and fillVertical or a
 * cairo fill or stroke then consumes it. The larger helpers are built from these. Apart from
 * onBar's shadow pass, source colour and pen settings are not restored, so a caller sets its own
 * before drawing on.
 */
#include "tools/pictures/Look.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace pictures {

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    // The corner radius is held to half the shorter side, so a large radius gives a full pill
    // instead of crossing arcs.
    double r = std::min(radius, std::min(w, h) / 2);
    // Starts the outline afresh; otherwise cairo would draw a line from the current point to the
    // first arc. The straight sides come from cairo joining one arc to the next.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void fillVertical(cairo_t* cr, double y0, Rgb top, double y1, Rgb bottom)
{
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(gradient, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.r, bottom.g, bottom.b);
    // The gradient stays the context's source after the fill, which also clears the path. To edge
    // the same shape, build the path again, as drawEdgedFace does.
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
}

void drawEdgedFace(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb top, Rgb bottom, Rgb edge,
    double edgeAlpha, double footRoom)
{
    roundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1 - footRoom, radius);
    fillVertical(cr, y, top, y + h, bottom);
    roundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1 - footRoom, radius);
    setColor(cr, edge, edgeAlpha);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void drawCentredText(cairo_t* cr, const std::string& text, const char* family, bool bold, double size, Rgb color,
    double x, double y)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string(family);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text.c_str(), -1);
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    setColor(cr, color);
    // Pango measures ink in 1/1024 units from the layout's origin. Ink starting at 1024 and 10240
    // wide has its middle at 6, so the layout starts at x - 6.
    cairo_move_to(cr, x - (ink.x + ink.width / 2.0) / PANGO_SCALE, y - (ink.y + ink.height / 2.0) / PANGO_SCALE);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

}  // namespace pictures

namespace pictures {

void glyphPen(cairo_t* cr, double width)
{
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

void crossPath(cairo_t* cr, double cx, double cy, double arm)
{
    cairo_move_to(cr, cx - arm, cy - arm);
    cairo_line_to(cr, cx + arm, cy + arm);
    cairo_move_to(cr, cx + arm, cy - arm);
    cairo_line_to(cr, cx - arm, cy + arm);
}

void drawCloseDisc(cairo_t* cr, double cx, double cy, double r, Rgb top, Rgb bottom, double arm, double lineWidth)
{
    // The shadow falls a point down, so that the mark reads on a dark panel and on a white page.
    cairo_arc(cr, cx, cy + 1, r + 2.5, 0, 2 * M_PI);
    setColor(cr, kInk, 0.35);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r + 2, 0, 2 * M_PI);
    setColor(cr, kPaperTop);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    fillVertical(cr, cy - r, top, cy + r, bottom);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, kPaperTop);
    crossPath(cr, cx, cy, arm);
    cairo_stroke(cr);
}

void drawPlaceholder(cairo_t* cr, double w, double h, double nameSize)
{
    cairo_rectangle(cr, 0, 0, w, h);
    fillVertical(cr, 0, kPaperTop, h, kPaperBottom);
    drawCentredText(cr, "PELORA", kNameSerif, true, nameSize, mix(kMuted, kPaperTop, 0.35), w / 2,
        h / 2 - nameSize * 0.4);
    // For a 13-point name in a 116-point height, the text centres at 52.8 and the rule starts at
    // 65.15, 26 wide.
    cairo_rectangle(cr, w / 2 - nameSize, h / 2 + nameSize * 0.55, 2 * nameSize, 1.5);
    setColor(cr, kRed, 0.55);
    cairo_fill(cr);
}

// `shape` runs twice, so it must leave the source colour alone and use up its path: cairo_restore
// brings back the offset and pen, but not the path.
void onBar(cairo_t* cr, const std::function<void(cairo_t*)>& shape)
{
    // The shadow falls one point down, as light from above the bar would cast it.
    cairo_save(cr);
    cairo_translate(cr, 0, 1);
    setColor(cr, kInk, 0.35);
    shape(cr);
    cairo_restore(cr);
    setColor(cr, kWhite);
    shape(cr);
}

void pressedBarGround(cairo_t* cr, double w, double h)
{
    // A 44 x 44 button gets a 34-point square, 5 points in from each side.
    double side = std::min(w, h) - 10;
    roundedRect(cr, (w - side) / 2, (h - side) / 2, side, side, 6);
    setColor(cr, kBarPressed, 0.6);
    cairo_fill_preserve(cr);
    setColor(cr, kInk, 0.25);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void drawPill(cairo_t* cr, double x, double y, double w, double h, Rgb base, bool pressed)
{
    Rgb face = pressed ? mix(base, kInk, 0.25) : base;
    drawEdgedFace(cr, x, y, w, h, std::min(h / 2, 6.0), mix(face, kWhite, pressed ? 0.05 : 0.15), mix(face, kInk, 0.08),
        mix(face, kInk, 0.4), 0.8);
}

}  // namespace pictures
