/*
 * Lays out text with pango inside an optional width, height and line limit, then measures or
 * paints it. set() stores the inputs and rebuilds the pango layout only when one of them changed;
 * the rebuild also works out the size, the lines kept and any clipping, which draw() and the
 * getters then use. Pango may hold more lines than are kept, so draw() hides the rest with a clip.
 * The static measuring functions run the same path on a temporary layout, so measured and drawn
 * text agree for equal inputs.
 */
#include "platform/graphics/TextLayout.h"

#include "platform/graphics/DrawingContext.h"

#include <pango/pangocairo.h>

#include <cmath>

namespace platform {

// One context, made on first use and kept for the life of the process, is shared by the layouts.
PangoContext* TextLayout::pangoContext()
{
    static PangoContext* context = [] {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        PangoContext* c = pango_font_map_create_context(map);
        // At 72 dots per inch a font point equals one unit of user space, so font sizes need no
        // conversion.
        pango_cairo_context_set_resolution(c, 72);
        // Unhinted outlines placed at fractional positions: the same layout
        // at every scale, crisp at scale 2.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(c, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(c, FALSE);
        pango_context_set_language(c, pango_language_from_string("zh-cn"));
        return c;
    }();
    return context;
}

TextLayout::TextLayout() = default;

TextLayout::~TextLayout()
{
    // The layout is created by the first rebuild, so it can still be null here.
    if (layout_)
        g_object_unref(layout_);
}

void TextLayout::set(const std::string& text, const Font& font, double width, double height, LineBreakMode mode,
    TextAlignment alignment, int lines)
{
    // `font_` is tested before it is compared, since it is unset until the first call.
    if (!dirty_ && text == text_ && font_ && *font_ == font && width == width_ && height == height_ &&
        mode == mode_ && alignment == alignment_ && lines == lines_)
        return;
    text_ = text;
    font_ = font;
    width_ = width;
    height_ = height;
    mode_ = mode;
    alignment_ = alignment;
    lines_ = lines;
    rebuild();
}

namespace {

PangoEllipsizeMode ellipsizeOf(LineBreakMode mode)
{
    switch (mode) {
    case LineBreakMode::HeadTruncation:
        return PANGO_ELLIPSIZE_START;
    case LineBreakMode::TailTruncation:
        return PANGO_ELLIPSIZE_END;
    case LineBreakMode::MiddleTruncation:
        return PANGO_ELLIPSIZE_MIDDLE;
    default:
        return PANGO_ELLIPSIZE_NONE;
    }
}

// Pango counts in 1/1024 of a point: 12.5 points are 12800 units.
int units(double points) { return static_cast<int>(std::lround(points * PANGO_SCALE)); }

}  // namespace

void TextLayout::rebuild()
{
    dirty_ = false;
    if (!layout_)
        layout_ = pango_layout_new(pangoContext());
    pango_layout_set_font_description(layout_, font_->description());
    pango_layout_set_text(layout_, text_.c_str(), static_cast<int>(text_.size()));
    // Every line as high as the font's line, whichever faces it holds, so that
    // Latin-only and Chinese lines measure alike.
    PangoAttrList* attributes = pango_attr_list_new();
    // The list takes ownership of the attribute, and the layout keeps its own reference to the
    // list, so only ours is released.
    pango_attr_list_insert(attributes, pango_attr_line_height_new_absolute(units(font_->lineHeight())));
    pango_layout_set_attributes(layout_, attributes);
    pango_attr_list_unref(attributes);
    pango_layout_set_alignment(layout_,
        alignment_ == TextAlignment::Center      ? PANGO_ALIGN_CENTER
            : alignment_ == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                 : PANGO_ALIGN_LEFT);
    // A width of 0 or less means no limit: no wrapping, no ellipsis and no clipping at the side.
    bool bounded = width_ > 0;
    bool singleLine = lines_ == 1;
    PangoEllipsizeMode ellipsize = bounded ? ellipsizeOf(mode_) : PANGO_ELLIPSIZE_NONE;
    // A single line that is ellipsized or clipped does not wrap. In the other modes even a
    // one-line text wraps at the width, and the lines after the first are dropped below.
    bool wraps = bounded && !(singleLine && (ellipsize != PANGO_ELLIPSIZE_NONE || mode_ == LineBreakMode::Clip));
    clipWidth_ = false;
    xOffset_ = 0;

    pango_layout_set_ellipsize(layout_, ellipsize);
    pango_layout_set_wrap(layout_, mode_ == LineBreakMode::CharacterWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    if (bounded && (wraps || ellipsize != PANGO_ELLIPSIZE_NONE))
        pango_layout_set_width(layout_, units(width_));
    else
        pango_layout_set_width(layout_, -1);
    // Ellipsizing on the last line kept: by line count, else by the room.
    if (ellipsize != PANGO_ELLIPSIZE_NONE && lines_ > 0)
        pango_layout_set_height(layout_, -lines_);
    else if (ellipsize != PANGO_ELLIPSIZE_NONE && height_ > 0)
        pango_layout_set_height(layout_, units(height_));
    else
        pango_layout_set_height(layout_, -1);

    // Lines kept: the line limit and the whole lines that fit in the height.
    int total = pango_layout_get_line_count(layout_);
    int kept = total;
    if (lines_ > 0)
        kept = std::min(kept, lines_);
    double keptHeight = 0;
    double maxWidth = 0;
    PangoLayoutIter* iter = pango_layout_get_iter(layout_);
    int index = 0;
    do {
        if (index >= kept)
            break;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        double bottom = static_cast<double>(logical.y + logical.height) / PANGO_SCALE;
        if (height_ > 0 && index > 0 && bottom > height_ + 0.01) {
            kept = index;
            break;
        }
        keptHeight = bottom;
        maxWidth = std::max(maxWidth, static_cast<double>(logical.width) / PANGO_SCALE);
        ++index;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    lineCount_ = std::min(kept, total);
    visibleHeight_ = keptHeight;

    if (bounded && !wraps && ellipsize == PANGO_ELLIPSIZE_NONE) {
        // One unbroken line: placed by hand so that text too long for the room
        // starts at the left and is cut at the right.
        clipWidth_ = maxWidth > width_;
        double room = width_ - maxWidth;
        // Pango has no width to align within here, so the offset does it: text 80 wide in 100
        // moves by 10 when centred and by 20 when right-aligned.
        if (room > 0)
            xOffset_ = alignment_ == TextAlignment::Center ? room / 2 : alignment_ == TextAlignment::Right ? room : 0;
        maxWidth = std::min(maxWidth, width_);
    }
    if (bounded)
        maxWidth = std::min(maxWidth, width_);
    // Rounded up to whole points, less a margin for rounding noise: 40.2 becomes 41, while
    // 40.0000001 stays 40.
    size_ = {std::ceil(maxWidth - 1e-6), std::ceil(keptHeight - 1e-6)};
    // Pango gives even an empty text one line with a height, so its size is set to zero
    // explicitly.
    if (text_.empty())
        size_ = {0, 0};
}

Size TextLayout::size() const { return size_; }
int TextLayout::lineCount() const { return lineCount_; }

int TextLayout::unknownGlyphCount() const { return layout_ ? pango_layout_get_unknown_glyphs_count(layout_) : 0; }

void TextLayout::draw(DrawingContext& context, Point origin, const Color& color,
    const std::optional<TextShadow>& shadow) const
{
    if (!layout_ || text_.empty())
        return;
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    // Pango paints all its lines, so those beyond the kept ones must be clipped away.
    bool cut = lineCount_ < pango_layout_get_line_count(layout_);
    if (cut || clipWidth_) {
        double w = clipWidth_ ? width_ : 1e6;
        // Widens the clip so that it does not cut off the shadow: an offset of 1 by 2 adds 3. A
        // direction that needs no cut gets a very large extent instead.
        double extra = shadow ? std::fabs(shadow->offset.height) + std::fabs(shadow->offset.width) : 0;
        cairo_rectangle(cr, origin.x - 1e5 * (clipWidth_ ? 0 : 1), origin.y - extra, clipWidth_ ? w + extra : 2e5,
            (cut ? visibleHeight_ : 1e6) + 2 * extra);
        cairo_clip(cr);
    }
    // Layout x positions are relative to the layout width when it is set.
    Point at{origin.x + xOffset_, origin.y};
    auto paint = [&](const Color& c, Point p) {
        context.setSourceColor(c);
        cairo_move_to(cr, p.x, p.y);
        pango_cairo_show_layout(cr, layout_);
    };
    // The shadow is the same layout painted first at its offset, so that the text lies over it.
    if (shadow && !shadow->color.isInvisible())
        paint(shadow->color, {at.x + shadow->offset.width, at.y + shadow->offset.height});
    paint(color, at);
    cairo_restore(cr);
}

// Without a width nothing wraps, and the limit of 1 means that only the first line of a text with
// line breaks is measured.
Size TextLayout::measure(const std::string& text, const Font& font)
{
    TextLayout layout;
    layout.set(text, font, 0, 0, LineBreakMode::Clip, TextAlignment::Left, 1);
    return layout.size();
}

Size TextLayout::measure(const std::string& text, const Font& font, Size constraint, LineBreakMode mode)
{
    TextLayout layout;
    // Truncation modes cut only the last line kept; the others wrap.
    layout.set(text, font, constraint.width, constraint.height, mode, TextAlignment::Left, 0);
    return layout.size();
}

// In a wrapping mode this gives the size of the first wrapped line, not of the whole text on one
// line.
Size TextLayout::measureSingleLine(const std::string& text, const Font& font, double width, LineBreakMode mode)
{
    TextLayout layout;
    layout.set(text, font, width, 0, mode, TextAlignment::Left, 1);
    return layout.size();
}

}  // namespace platform
