/*
 * Carries out the callbacks litehtml makes while it lays out and draws a page. During layout it
 * measures text, splits it into words, and finds pictures and style sheets, taking them either
 * from the live resources or, for a page built off the main loop, from a snapshot. While drawing,
 * text is not painted at once: glyphs collect in a batch, and the other drawing calls flush that
 * batch before they touch cairo, so that paint order holds. Drawing belongs between beginDrawing
 * and endDrawing, because batching and the clip calls work on the context set there. Relative
 * addresses go through resolve, and mayLoad decides which of them may be fetched.
 */
#include "platform/web/WebContainer.h"

#include "platform/core/Files.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/web/WebElements.h"
#include "platform/web/WebFont.h"
#include "platform/web/WebResources.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

constexpr int kDefaultFontSize = 16;

DrawingContext& contextOf(litehtml::uint_ptr hdc) { return *reinterpret_cast<DrawingContext*>(hdc); }

Color colorOf(const litehtml::web_color& c)
{
    // The colour channels go in as 0 to 255, while alpha becomes a fraction: 51 turns into 0.2.
    return Color::rgb255(c.red, c.green, c.blue, c.alpha / 255.0);
}

// Adds the box to the path clockwise from the top right corner; the caller then fills, strokes or
// clips. Without any horizontal radius it is a plain rectangle. A corner without one becomes a
// straight point, and cairo joins neighbouring corners by itself, since an arc starts with a line
// from the current point.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, const litehtml::border_radiuses& r)
{
    if (!r.top_left_x && !r.top_right_x && !r.bottom_left_x && !r.bottom_right_x) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // Draws a quarter of an ellipse as a unit circle under a scaled matrix. The matrix is restored
    // straight away, which leaves the path as it is but keeps a later stroke from being stretched
    // with the radii.
    auto corner = [cr](double cx, double cy, double rx, double ry, double from) {
        // A vertical radius of zero would make the scale impossible to invert and put the cairo
        // context into its error state.
        ry = std::max(ry, 0.01);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
        cairo_restore(cr);
    };
    // Forgets the current point, so that the first arc isn't joined by a line to whatever was
    // drawn before.
    cairo_new_sub_path(cr);
    if (r.top_right_x > 0)
        corner(x + w - r.top_right_x, y + r.top_right_y, r.top_right_x, r.top_right_y, -M_PI / 2);
    else
        cairo_line_to(cr, x + w, y);
    if (r.bottom_right_x > 0)
        corner(x + w - r.bottom_right_x, y + h - r.bottom_right_y, r.bottom_right_x, r.bottom_right_y, 0);
    else
        cairo_line_to(cr, x + w, y + h);
    if (r.bottom_left_x > 0)
        corner(x + r.bottom_left_x, y + h - r.bottom_left_y, r.bottom_left_x, r.bottom_left_y, M_PI / 2);
    else
        cairo_line_to(cr, x, y + h);
    if (r.top_left_x > 0)
        corner(x + r.top_left_x, y + r.top_left_y, r.top_left_x, r.top_left_y, M_PI);
    else
        cairo_line_to(cr, x, y);
    cairo_close_path(cr);
}

// True for an empty string as well; resolve_color checks the length first.
bool isHex(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// Dash lengths follow the border's width: a dashed border 2 wide is drawn 6 on and 4 off, a dotted
// one 2 on and 2 off. Other styles clear a dash left from before.
void setDash(cairo_t* cr, litehtml::border_style style, double width)
{
    if (style == litehtml::border_style_dashed) {
        double dash[] = {width * 3, width * 2};
        cairo_set_dash(cr, dash, 2, 0);
    } else if (style == litehtml::border_style_dotted) {
        double dash[] = {width, width};
        cairo_set_dash(cr, dash, 2, 0);
    } else {
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

bool visible(const litehtml::border& b)
{
    return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden;
}

// Turns an item's index into its label with a full stop. Types without a case of their own fall
// back to plain decimal numbers.
std::string markerText(const litehtml::list_marker& marker)
{
    int n = marker.index;
    // Counts in letters with no zero digit, hence the decrement before each remainder. For 28: 27
    // % 26 gives "b" and leaves 1, then 0 gives "a", so the text is "ab". An index of zero or less
    // gives no letters, only the full stop.
    auto alpha = [n](char base) {
        std::string s;
        int v = n;
        while (v > 0) {
            --v;
            s.insert(s.begin(), static_cast<char>(base + v % 26));
            v /= 26;
        }
        return s;
    };
    // Takes the largest value that still fits, over and over; the subtractive pairs are in the
    // table, so 14 becomes "x" and then "iv". The table must stay in descending order.
    auto roman = [n](bool upper) {
        static const std::pair<int, const char*> table[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
            {100, "c"}, {90, "xc"}, {50, "l"}, {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"}};
        std::string s;
        int v = n;
        for (auto [value, text] : table)
            while (v >= value) {
                s += text;
                v -= value;
            }
        if (upper)
            for (char& c : s)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    switch (marker.marker_type) {
    case litehtml::list_style_type_lower_alpha:
    case litehtml::list_style_type_lower_latin:
        return alpha('a') + ".";
    case litehtml::list_style_type_upper_alpha:
    case litehtml::list_style_type_upper_latin:
        return alpha('A') + ".";
    case litehtml::list_style_type_lower_roman:
        return roman(false) + ".";
    case litehtml::list_style_type_upper_roman:
        return roman(true) + ".";
    case litehtml::list_style_type_decimal_leading_zero:
        return std::string(n < 10 ? "0" : "").append(std::to_string(n)).append(".");
    default:
        return std::to_string(n) + ".";
    }
}

}  // namespace

// local_ is settled here from the address the page was opened with. set_base_url later changes
// baseUrl_ alone, so a page's own base address doesn't alter what mayLoad allows. The initializer
// reads baseUrl_, which therefore has to stay declared before local_.
WebContainer::WebContainer(WebResources& resources, Url baseUrl)
    : resources_(&resources)
    , baseUrl_(std::move(baseUrl))
    , local_(baseUrl_.isFile())
{
}

// resources_ stays null until attach, which is why the drawing code tests it before asking for a
// picture. The snapshot must live until attach, and the font set as long as this container makes
// fonts or draws with them.
WebContainer::WebContainer(WebResourceSnapshot& snapshot, WebFontSet& fonts, Url baseUrl)
    : detached_(&snapshot)
    , fonts_(&fonts)
    , baseUrl_(std::move(baseUrl))
    , local_(baseUrl_.isFile())
{
}

// From here on the lookups go to the live resources and the snapshot is no longer touched. fonts_
// is kept, since fonts already handed to the document came from that set.
void WebContainer::attach(WebResources& resources)
{
    resources_ = &resources;
    detached_ = nullptr;
}

// Needs detached_ to be set. The key drops the fragment, so "a.css#x" and "a.css" share one entry,
// and a read that gave no bytes is remembered too, so the file isn't tried again.
const std::optional<std::string>& WebContainer::detachedFile(const Url& url)
{
    std::string key = url.withoutFragment();
    auto found = detached_->files.find(key);
    if (found == detached_->files.end())
        found = detached_->files.emplace(key, files::readFile(url.filePath())).first;
    return found->second;
}

bool WebContainer::mayLoad(const Url& url) const
{
    // The device's files are for pages that are files themselves.
    return url.isHttp() || (url.isFile() && local_);
}

// Paints the waiting glyphs in one call with the batch's face and colour. Anything that draws,
// clips or restores must call this first, or earlier text would land on top of it or under the
// wrong clip. Glyphs waiting with no drawing context are dropped.
void WebContainer::flushGlyphs()
{
    if (batch_.empty() || !drawing_) {
        batch_.clear();
        return;
    }
    cairo_t* cr = drawing_->cairo();
    cairo_set_scaled_font(cr, batchFont_);
    drawing_->setSourceColor(colorOf(batchColor_));
    cairo_show_glyphs(cr, batch_.data(), static_cast<int>(batch_.size()));
    batch_.clear();
}

void WebContainer::endDrawing()
{
    // The last glyphs belong inside the clips still open, so they are drawn before those are
    // undone.
    flushGlyphs();
    // Each set_clip did one cairo_save; undoing those left over hands the context back with its
    // state balanced.
    if (drawing_)
        while (clipDepth_ > 0) {
            cairo_restore(drawing_->cairo());
            --clipDepth_;
        }
    drawing_ = nullptr;
}

// An address inside a style sheet is relative to that sheet, so baseurl is first resolved against
// the page and src against the result: "img/a.png" with base "css/main.css" means "css/img/a.png"
// beside the page. If baseurl is empty or can't be resolved, the page's own address serves. An
// empty src gives nothing.
std::optional<Url> WebContainer::resolve(const char* src, const char* baseurl) const
{
    if (!src || !*src)
        return std::nullopt;
    if (baseurl && *baseurl)
        if (auto base = baseUrl_.resolve(baseurl))
            return base->resolve(src);
    return baseUrl_.resolve(src);
}

// The handle given to litehtml is the WebFont pointer itself, which text_width, draw_text and
// draw_list_marker cast back.
litehtml::uint_ptr WebContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
    litehtml::font_style italic, unsigned int decoration, litehtml::font_metrics* fm)
{
    std::string face = faceName ? faceName : "";
    bool isItalic = italic == litehtml::fontStyleItalic;
    WebFont* font = fonts_ ? fonts_->get(face, size, weight, isItalic, decoration)
                           : WebFont::get(face, size, weight, isItalic, decoration);
    if (fm) {
        fm->ascent = font->ascent();
        fm->descent = font->descent();
        fm->height = font->height();
        fm->x_height = font->xHeight();
        // Blanks need drawing only when a line has to run through them; draw_text skips
        // undecorated blanks to match.
        fm->draw_spaces = decoration != litehtml::font_decoration_none;
    }
    return reinterpret_cast<litehtml::uint_ptr>(font);
}

void WebContainer::delete_font(litehtml::uint_ptr) {}  // fonts live for the process, or with their set

int WebContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font)
{
    if (!font || !text)
        return 0;
    return reinterpret_cast<WebFont*>(font)->width(text);
}

// Queues the glyphs where it can and otherwise draws the pango layout directly; decoration lines
// follow as strokes. pos is the top left of the text, so the baseline lies one ascent below it.
void WebContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
    litehtml::web_color color, const litehtml::position& pos)
{
    if (!hdc || !hFont || !text || !*text)
        return;
    auto* font = reinterpret_cast<WebFont*>(hFont);
    bool blank = std::all_of(text, text + std::strlen(text), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    if (blank && !font->decoration())
        return;
    DrawingContext& context = contextOf(hdc);
    cairo_t* cr = context.cairo();
    const WebFont::Piece& piece = font->piece(text);
    double baseline = pos.y + font->ascent();
    // Batching is only for the context between beginDrawing and endDrawing, because flushGlyphs
    // paints into that one. Text for another context, or a piece without glyph runs, takes the
    // direct way below.
    if (!blank && piece.hasRuns && drawing_ == &context) {
        // Glyphs of one face and colour go to cairo together.
        for (const WebFont::GlyphRun& run : piece.runs) {
            bool sameColor = color.red == batchColor_.red && color.green == batchColor_.green &&
                color.blue == batchColor_.blue && color.alpha == batchColor_.alpha;
            // A batch has one font and one colour, so a change in either sends out what is waiting
            // before the new values are stored.
            if (run.font != batchFont_ || !sameColor) {
                flushGlyphs();
                batchFont_ = run.font;
                batchColor_ = color;
            }
            // Glyph positions in a piece are relative to its own start and baseline, so they are
            // moved to the place on the page here; one batch can then hold many pieces.
            for (const cairo_glyph_t& g : run.glyphs)
                batch_.push_back({g.index, g.x + pos.x, g.y + baseline});
        }
    } else if (!blank) {
        flushGlyphs();
        context.setSourceColor(colorOf(color));
        // Pango puts the layout's top left corner at the current point, so the layout's own
        // baseline is subtracted to bring it onto the line's.
        cairo_move_to(cr, pos.x, baseline - piece.baseline);
        pango_cairo_show_layout(cr, piece.layout);
    }
    unsigned decoration = font->decoration();
    if (!decoration)
        return;
    // The flush sets a source colour of its own, so the line's colour has to be set after it.
    flushGlyphs();
    context.setSourceColor(colorOf(color));
    // One sixteenth of the font size but at least one pixel: size 32 gives 2, size 12 gives 1.
    double thickness = std::max(1.0, font->size() / 16.0);
    cairo_set_line_width(cr, thickness);
    cairo_set_dash(cr, nullptr, 0, 0);
    auto line = [&](double y) {
        cairo_move_to(cr, pos.x, y);
        cairo_line_to(cr, pos.x + piece.width, y);
        cairo_stroke(cr);
    };
    if (decoration & litehtml::font_decoration_underline)
        line(baseline + std::max(1.0, font->descent() / 3.0));
    if (decoration & litehtml::font_decoration_linethrough)
        line(baseline - font->xHeight() / 2.0);
    if (decoration & litehtml::font_decoration_overline)
        line(baseline - font->ascent() + thickness);
}

// Counts 96 pixels to 72 points, the same resolution that get_media_features reports: 12 points
// are 16 pixels, and 10 points round to 13.
int WebContainer::pt_to_px(int pt) const { return static_cast<int>(std::lround(pt * 96.0 / 72.0)); }

int WebContainer::get_default_font_size() const { return kDefaultFontSize; }

const litehtml::tchar_t* WebContainer::get_default_font_name() const { return "sans-serif"; }

// A marker picture wins if it is there. Until then, or if it can't be had, the marker is drawn by
// its type, as a shape or as text from markerText.
void WebContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker)
{
    if (!hdc)
        return;
    flushGlyphs();
    DrawingContext& context = contextOf(hdc);
    cairo_t* cr = context.cairo();
    if (!marker.image.empty()) {
        if (auto url = resolve(marker.image.c_str(), marker.baseurl))
            if (auto image = resources_ ? resources_->image(url->withoutFragment()) : nullptr) {
                image->draw(context, Rect{double(marker.pos.x), double(marker.pos.y), double(marker.pos.width),
                                         double(marker.pos.height)}, context.alpha());
                return;
            }
    }
    context.setSourceColor(colorOf(marker.color));
    const auto& p = marker.pos;
    switch (marker.marker_type) {
    case litehtml::list_style_type_none:
        return;
    case litehtml::list_style_type_disc:
    case litehtml::list_style_type_circle: {
        double r = std::max(1.0, p.width / 2.0);
        cairo_new_path(cr);
        cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, r, 0, 2 * M_PI);
        if (marker.marker_type == litehtml::list_style_type_disc) {
            cairo_fill(cr);
        } else {
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        return;
    }
    case litehtml::list_style_type_square:
        cairo_rectangle(cr, p.x, p.y, p.width, p.height);
        cairo_fill(cr);
        return;
    default:
        break;
    }
    if (!marker.font)
        return;
    auto* font = reinterpret_cast<WebFont*>(marker.font);
    std::string text = markerText(marker);
    const WebFont::Piece& piece = font->piece(text);
    // Right-aligned just before the item, on the line's baseline.
    double x = p.x + p.width - piece.width;
    double baseline = p.y + p.height;
    cairo_move_to(cr, x, baseline - piece.baseline);
    pango_cairo_show_layout(cr, piece.layout);
}

void WebContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool)
{
    auto url = resolve(src, baseurl);
    if (!url || !mayLoad(*url))
        return;
    if (!detached_) {
        resources_->requestImage(*url);
        return;
    }
    // The wish is noted in the snapshot instead of being sent. A local file is read at once, so
    // that its size can be found during this same build.
    detached_->askedImages.push_back(*url);
    if (url->isFile())
        detachedFile(*url);
}

// Reports 0 by 0 as long as the size isn't known. Away from the main loop, sizes in the snapshot
// come first, then the header of a local file the page may load.
void WebContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz)
{
    sz.width = 0;
    sz.height = 0;
    auto url = resolve(src, baseurl);
    if (!url)
        return;
    std::string key = url->withoutFragment();
    std::optional<Size> size;
    if (!detached_) {
        size = resources_->imageSize(key);
    } else if (auto known = detached_->imageSizes.find(key); known != detached_->imageSizes.end()) {
        size = known->second;
    } else if (url->isFile() && mayLoad(*url)) {
        if (const auto& bytes = detachedFile(*url))
            size = WebResources::pictureSize(*bytes);
    }
    if (size) {
        sz.width = static_cast<int>(std::lround(size->width));
        sz.height = static_cast<int>(std::lround(size->height));
    }
}

void WebContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg)
{
    if (!hdc)
        return;
    flushGlyphs();
    DrawingContext& context = contextOf(hdc);
    cairo_t* cr = context.cairo();
    const auto& clip = bg.clip_box;
    // The save covers the clip to the rounded box and the later one to the picture, so neither
    // reaches the next element.
    cairo_save(cr);
    roundedRect(cr, clip.x, clip.y, clip.width, clip.height, bg.border_radius);
    cairo_clip(cr);
    if (bg.color.alpha > 0) {
        context.setSourceColor(colorOf(bg.color));
        cairo_paint(cr);
    }
    std::shared_ptr<Image> image;
    if (!bg.image.empty())
        if (auto url = resolve(bg.image.c_str(), bg.baseurl.c_str()))
            image = resources_ ? resources_->image(url->withoutFragment()) : nullptr;
    // The sizes are divisors below, so an empty picture area is left out.
    if (image && bg.image_size.width > 0 && bg.image_size.height > 0) {
        double w = bg.image_size.width;
        double h = bg.image_size.height;
        cairo_surface_t* surface = image->surface();
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
        cairo_matrix_t matrix;
        // A pattern's matrix leads from the page to the picture's pixels, the reverse of drawing.
        // A picture 200 pixels wide shown 100 wide at x 30 has scale 2, so page x 80 reads pixel
        // (80 - 30) * 2 = 100.
        cairo_matrix_init_scale(&matrix, image->pixelWidth() / w, image->pixelHeight() / h);
        cairo_matrix_translate(&matrix, -bg.position_x, -bg.position_y);
        cairo_pattern_set_matrix(pattern, &matrix);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        bool repeatX = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
        bool repeatY = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
        // Cairo repeats along both axes or neither, so repeating along one is done by the
        // rectangle below: it spans the clip box on the repeating axis and a single tile on the
        // other. With repeat-x, a tile 20 high at y 5 fills only y 5 to 25. Without repeating,
        // padding keeps the scaled edges from fading into transparency.
        cairo_pattern_set_extend(pattern, repeatX || repeatY ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
        cairo_new_path(cr);
        double x0 = repeatX ? clip.x : bg.position_x;
        double y0 = repeatY ? clip.y : bg.position_y;
        double x1 = repeatX ? clip.x + clip.width : bg.position_x + w;
        double y1 = repeatY ? clip.y + clip.height : bg.position_y + h;
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
        cairo_clip(cr);
        cairo_set_source(cr, pattern);
        context.paintSource();
        // Cairo holds its own reference to the pattern while it is the source; this gives up the
        // one from its creation.
        cairo_pattern_destroy(pattern);
    }
    cairo_restore(cr);
}

// Four equal sides are stroked as one outline, which can have dashes and round corners. Otherwise
// each visible side is filled as a shape of its own.
void WebContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
    const litehtml::position& draw_pos, bool)
{
    if (!hdc)
        return;
    flushGlyphs();
    DrawingContext& context = contextOf(hdc);
    cairo_t* cr = context.cairo();
    const auto& b = borders;
    double x = draw_pos.x, y = draw_pos.y, w = draw_pos.width, h = draw_pos.height;
    auto same = [](const litehtml::border& p, const litehtml::border& q) {
        return p.width == q.width && p.style == q.style && p.color.red == q.color.red &&
            p.color.green == q.color.green && p.color.blue == q.color.blue && p.color.alpha == q.color.alpha;
    };
    cairo_save(cr);
    if (same(b.left, b.top) && same(b.left, b.right) && same(b.left, b.bottom)) {
        if (visible(b.left)) {
            double bw = b.left.width;
            litehtml::border_radiuses r = b.radius;
            litehtml::margins inset;
            // A stroke lies half on either side of its path, so the path runs half a width inside
            // the box and the radii shrink along with it. With width 4 the path is 2 in from each
            // edge, and the stroke covers exactly the outer 4.
            inset.left = inset.right = inset.top = inset.bottom = static_cast<int>(bw / 2);
            r -= inset;
            context.setSourceColor(colorOf(b.left.color));
            cairo_set_line_width(cr, bw);
            setDash(cr, b.left.style, bw);
            cairo_new_path(cr);
            roundedRect(cr, x + bw / 2, y + bw / 2, w - bw, h - bw, r);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
        return;
    }
    // Each side on its own: a band of its width, mitred at the corners.
    struct Side {
        const litehtml::border& border;
        double points[8];
    };
    double l = b.left.width, t = b.top.width, rr = b.right.width, bo = b.bottom.width;
    // Each side lists its two outer corners, then the two inner ones in the order that closes the
    // shape. For a box 100 wide at 0,0 with left 10, top 4 and right 20, the top is 0,0 to 100,0
    // to 80,4 to 10,4. Neighbours share the slanted edge, so they meet without overlapping.
    Side sides[] = {
        {b.top, {x, y, x + w, y, x + w - rr, y + t, x + l, y + t}},
        {b.right, {x + w, y, x + w, y + h, x + w - rr, y + h - bo, x + w - rr, y + t}},
        {b.bottom, {x + w, y + h, x, y + h, x + l, y + h - bo, x + w - rr, y + h - bo}},
        {b.left, {x, y + h, x, y, x + l, y + t, x + l, y + h - bo}},
    };
    for (const Side& side : sides) {
        if (!visible(side.border))
            continue;
        context.setSourceColor(colorOf(side.border.color));
        cairo_new_path(cr);
        cairo_move_to(cr, side.points[0], side.points[1]);
        for (int i = 2; i < 8; i += 2)
            cairo_line_to(cr, side.points[i], side.points[i + 1]);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void WebContainer::set_caption(const litehtml::tchar_t* caption) { title_ = caption ? caption : ""; }

void WebContainer::set_base_url(const litehtml::tchar_t* base_url)
{
    if (auto url = resolve(base_url, nullptr))
        baseUrl_ = *url;
}

void WebContainer::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}

void WebContainer::on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&)
{
    // Taps are the web view's own (links, bridges, forms): nothing here.
}

void WebContainer::set_cursor(const litehtml::tchar_t*) {}

// Upper and lower case change the whole text; any other transform changes just its first character
// to title case.
void WebContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt)
{
    if (tt == litehtml::text_transform_none || text.empty())
        return;
    gchar* out = nullptr;
    if (tt == litehtml::text_transform_uppercase) {
        out = g_utf8_strup(text.c_str(), -1);
    } else if (tt == litehtml::text_transform_lowercase) {
        out = g_utf8_strdown(text.c_str(), -1);
    } else {
        gunichar first = g_utf8_get_char(text.c_str());
        const char* rest = g_utf8_next_char(text.c_str());
        // g_unichar_to_utf8 writes no terminator and at most six bytes, so the zeroed buffer ends
        // the string.
        char buffer[8] = {};
        g_unichar_to_utf8(g_unichar_totitle(first), buffer);
        text = std::string(buffer) + rest;
        return;
    }
    text = out;
    g_free(out);
}

// Hands the sheet back in text and sets baseurl to the sheet's own address, against which its
// relative addresses are resolved. If there is no sheet, both stay as they were.
void WebContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl)
{
    auto resolved = resolve(url.c_str(), baseurl.c_str());
    if (!resolved)
        return;
    if (!mayLoad(*resolved))
        return;
    std::string key = resolved->withoutFragment();
    std::optional<std::string> sheet;
    bool pending = false;
    if (!detached_) {
        resources_->requestStyleSheet(*resolved);
        sheet = resources_->styleSheet(key);
        pending = resources_->state(key) == WebResources::State::Pending;
    } else {
        detached_->askedStyleSheets.push_back(*resolved);
        if (auto known = detached_->styleSheets.find(key); known != detached_->styleSheets.end())
            sheet = known->second;
        else if (resolved->isFile())
            sheet = detachedFile(*resolved);
        else
            pending = !detached_->failed.count(key);
    }
    if (sheet) {
        text = *sheet;
        baseurl = resolved->text();
        return;
    }
    // Sheets still on their way are kept for missingStyleSheets; failed ones are not, as waiting
    // for them would bring nothing.
    if (pending)
        missingStyleSheets_.push_back(*resolved);
}

void WebContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool valid_x,
    bool valid_y)
{
    if (!drawing_)
        return;
    // Waiting glyphs were issued before this clip and must not be cut by it.
    flushGlyphs();
    cairo_t* cr = drawing_->cairo();
    cairo_save(cr);
    ++clipDepth_;
    constexpr double far = 1e7;
    // An axis that isn't to be clipped gets a span of -1e7 to 1e7, far beyond the page. Radii make
    // sense only when both axes are real, so they are dropped otherwise.
    double x = valid_x ? pos.x : -far;
    double y = valid_y ? pos.y : -far;
    double w = valid_x ? pos.width : 2 * far;
    double h = valid_y ? pos.height : 2 * far;
    cairo_new_path(cr);
    roundedRect(cr, x, y, w, h, valid_x && valid_y ? radius : litehtml::border_radiuses());
    cairo_clip(cr);
}

// Undoes the latest set_clip. A call with no clip open does nothing, since a restore without its
// save would put cairo into its error state.
void WebContainer::del_clip()
{
    if (!drawing_ || clipDepth_ == 0)
        return;
    flushGlyphs();
    cairo_restore(drawing_->cairo());
    --clipDepth_;
}

void WebContainer::get_client_rect(litehtml::position& client) const { client = visible_; }

std::shared_ptr<litehtml::element> WebContainer::create_element(const litehtml::tchar_t* tag_name,
    const litehtml::string_map& attributes, const std::shared_ptr<litehtml::document>& doc)
{
    return createWebElement(tag_name, attributes, doc, bodyStyle);
}

void WebContainer::get_media_features(litehtml::media_features& media) const
{
    media.type = litehtml::media_type_screen;
    // Width queries see the layout width and device queries the view: a page laid out at 980 in a
    // view 320 wide answers 980 for width and 320 for device-width.
    media.width = layoutWidth_;
    media.height = static_cast<int>(viewSize_.height);
    media.device_width = static_cast<int>(viewSize_.width);
    media.device_height = static_cast<int>(viewSize_.height);
    media.color = 8;
    media.color_index = 256;
    media.monochrome = 0;
    media.resolution = 96;
}

void WebContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const
{
    language = "zh";
    culture = "CN";
}

litehtml::tstring WebContainer::resolve_color(const litehtml::tstring& color) const
{
    // Old pages (and quirks mode) write colours without the "#".
    std::string c = color;
    while (!c.empty() && std::isspace(static_cast<unsigned char>(c.back())))
        c.pop_back();
    // After trailing blanks are cut, exactly three or six hex digits count as a colour: "ff0000 "
    // becomes "#ff0000". Everything else, names included, gives an empty string.
    if ((c.size() == 6 || c.size() == 3) && isHex(c))
        return "#" + c;
    return {};
}

// Cuts text into the units litehtml places on lines. Chinese has no spaces to cut at, so words
// also end at the breaks pango allows: "你好，" comes out as "你" and "好，".
void WebContainer::split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
    const std::function<void(const litehtml::tchar_t*)>& on_space)
{
    if (!text || !*text)
        return;
    int length = static_cast<int>(std::strlen(text));
    // The calls below need valid UTF-8; text that isn't goes out whole as one word.
    if (!g_utf8_validate(text, length, nullptr)) {
        on_word(text);
        return;
    }
    glong count = g_utf8_strlen(text, length);
    // Pango wants one entry per character plus one for the end of the text. Entry i tells whether
    // a line may break before character i.
    std::vector<PangoLogAttr> attrs(static_cast<size_t>(count) + 1);
    pango_get_log_attrs(text, length, -1, pango_language_from_string("zh-cn"), attrs.data(),
        static_cast<int>(attrs.size()));
    std::string word;
    // Does nothing on an empty word, so a break right after a space doesn't produce an empty one.
    auto flush = [&] {
        if (!word.empty()) {
            on_word(word.c_str());
            word.clear();
        }
    };
    const char* p = text;
    for (glong i = 0; i < count; ++i) {
        const char* next = g_utf8_next_char(p);
        gunichar c = g_utf8_get_char(p);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            flush();
            // Each blank is reported separately: "a", two spaces and "b" give a word, two spaces
            // and a word.
            std::string space(p, next);
            on_space(space.c_str());
        } else {
            // A word ends where the line may break (UAX #14): never before "，" or "。".
            if (attrs[static_cast<size_t>(i)].is_line_break)
                flush();
            word.append(p, next);
        }
        p = next;
    }
    // The last word has no break or blank after it inside the loop to send it out.
    flush();
}

}  // namespace platform
