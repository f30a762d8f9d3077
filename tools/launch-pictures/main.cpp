// Draws the app's launch pictures: the name "PELORA杂志" on warm paper.
//   launch-pictures DIR
// writes DIR/Default.png (320 x 480), DIR/Default@2x.png (640 x 960) and
// DIR/Default-568h@2x.png (640 x 1136). The pictures in resources/ were made
// with it (build target update-launch-pictures).
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <string>

namespace {

struct Rgb {
    double r, g, b;
};

constexpr Rgb kPaperTop{0.965, 0.945, 0.910};
constexpr Rgb kPaperBottom{0.925, 0.894, 0.839};
constexpr Rgb kInk{0.165, 0.141, 0.125};
constexpr Rgb kRed{0.549, 0.149, 0.125};
constexpr Rgb kMuted{0.557, 0.514, 0.451};

void setColor(cairo_t* cr, Rgb c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// One line of text centred on x at its baseline y; letter spacing in points.
void drawLine(cairo_t* cr, const std::string& text, const char* family, PangoWeight weight, double size,
    double spacing, Rgb color, double x, double baseline)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string(family);
    pango_font_description_set_weight(font, weight);
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_letter_spacing_new(static_cast<int>(spacing * PANGO_SCALE)));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    pango_layout_set_text(layout, text.c_str(), -1);

    // Centred by the ink: the letter spacing pads the sides of the line.
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    double middle = (ink.x + ink.width / 2.0) / PANGO_SCALE;
    double ascent = pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE);
    setColor(cr, color);
    cairo_move_to(cr, x - middle, baseline - ascent);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

void drawPicture(cairo_t* cr, double w, double h)
{
    cairo_pattern_t* paper = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(paper, 0, kPaperTop.r, kPaperTop.g, kPaperTop.b);
    cairo_pattern_add_color_stop_rgb(paper, 1, kPaperBottom.r, kPaperBottom.g, kPaperBottom.b);
    cairo_set_source(cr, paper);
    cairo_paint(cr);
    cairo_pattern_destroy(paper);

    // The block sits a little above the middle, where the eye rests.
    double cx = w / 2;
    double middle = h * 0.42;

    drawLine(cr, "PELORA", "P052, Nimbus Roman, serif", PANGO_WEIGHT_BOLD, 42, 7, kInk, cx, middle - 14);

    setColor(cr, kRed);
    cairo_rectangle(cr, cx - 14, middle + 4, 28, 1.5);
    cairo_fill(cr);

    drawLine(cr, "杂志", "Noto Serif CJK SC, Noto Sans CJK SC, serif", PANGO_WEIGHT_BOLD, 30, 14, kRed, cx,
        middle + 48);

    // A hairline frame about the name, open at the sides.
    setColor(cr, kInk, 0.25);
    cairo_set_line_width(cr, 0.5);
    for (double y : {middle - 78, middle + 80}) {
        cairo_move_to(cr, cx - 60, y);
        cairo_line_to(cr, cx + 60, y);
    }
    cairo_stroke(cr);

    drawLine(cr, "数字杂志·随身阅读", "Noto Sans CJK SC, sans", PANGO_WEIGHT_NORMAL, 11, 3, kMuted, cx, h - 52);
}

bool writePicture(const std::string& path, double w, double h, int scale)
{
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w * scale), static_cast<int>(h * scale));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    drawPicture(cr, w, h);
    cairo_destroy(cr);
    bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    std::printf("%s %s\n", written ? "wrote" : "could not write", path.c_str());
    return written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    bool ok = writePicture(dir + "/Default.png", 320, 480, 1);
    ok = writePicture(dir + "/Default@2x.png", 320, 480, 2) && ok;
    ok = writePicture(dir + "/Default-568h@2x.png", 320, 568, 2) && ok;
    return ok ? 0 : 1;
}
