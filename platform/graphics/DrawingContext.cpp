/*
 * Turns drawing calls in points into cairo calls, and keeps an opacity, a fill colour and a stroke
 * colour beside cairo's own state. Fills and strokes build a path in cairo, then go through
 * fillCurrent() or strokeCurrent(), which set the source with setSourceColor(). save() and
 * restore() must be paired, since they move both cairo's state stack and saved_. Scope sets the
 * context that current() returns and puts the earlier one back.
 */
#include "platform/graphics/DrawingContext.h"

#include "platform/graphics/Image.h"

namespace platform {

namespace {
// Changed only by Scope. It points at a context owned elsewhere, so a Scope must not outlive its
// context.
DrawingContext* currentContext = nullptr;
}

DrawingContext::DrawingContext(cairo_t* cr, double scale)
    : cr_(cairo_reference(cr))
    , scale_(scale)
{
}

DrawingContext::~DrawingContext() { cairo_destroy(cr_); }

DrawingContext* DrawingContext::current() { return currentContext; }

// Scopes nest: the inner one remembers the outer context, so they must end in the reverse order of
// their start.
DrawingContext::Scope::Scope(DrawingContext& context)
    : previous_(currentContext)
{
    currentContext = &context;
}

DrawingContext::Scope::~Scope() { currentContext = previous_; }

void DrawingContext::save()
{
    cairo_save(cr_);
    // Cairo's own save covers its transform, clip and line settings but not these three.
    saved_.emplace_back(alpha_, fill_, stroke_);
}

void DrawingContext::restore()
{
    cairo_restore(cr_);
    if (!saved_.empty()) {
        std::tie(alpha_, fill_, stroke_) = saved_.back();
        saved_.pop_back();
    }
}

void DrawingContext::translate(double dx, double dy) { cairo_translate(cr_, dx, dy); }
void DrawingContext::scaleBy(double sx, double sy) { cairo_scale(cr_, sx, sy); }
void DrawingContext::rotate(double radians) { cairo_rotate(cr_, radians); }

void DrawingContext::concat(const AffineTransform& t)
{
    cairo_matrix_t m;
    // cairo_matrix_init takes xx, yx, xy, yy, x0, y0, which is the order a, b, c, d, tx, ty;
    // currentTransform() reads the fields back in the same order.
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    // The new transform acts on coordinates first and the one already set acts after it.
    cairo_transform(cr_, &m);
}

AffineTransform DrawingContext::currentTransform() const
{
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void DrawingContext::beginPath() { cairo_new_path(cr_); }
void DrawingContext::moveTo(Point p) { cairo_move_to(cr_, p.x, p.y); }
void DrawingContext::lineTo(Point p) { cairo_line_to(cr_, p.x, p.y); }
void DrawingContext::curveTo(Point c1, Point c2, Point e) { cairo_curve_to(cr_, c1.x, c1.y, c2.x, c2.y, e.x, e.y); }
void DrawingContext::closePath() { cairo_close_path(cr_); }

namespace {

// Appends `path` to cairo's current path, continuing from its current point.
void append(cairo_t* cr, Path path)
{
    // The existing path is copied out before apply() writes to the same cairo context, then both
    // pieces go back in order, old first.
    cairo_path_t* existing = cairo_copy_path(cr);
    path.apply(cr);
    cairo_path_t* added = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, existing);
    cairo_append_path(cr, added);
    cairo_path_destroy(existing);
    cairo_path_destroy(added);
}

Point currentPoint(cairo_t* cr)
{
    double x = 0, y = 0;
    if (cairo_has_current_point(cr))
        cairo_get_current_point(cr, &x, &y);
    return {x, y};
}

}  // namespace

void DrawingContext::arcTo(Point corner, Point towards, double radius)
{
    Path path;
    path.moveTo(currentPoint(cr_));
    path.arcTo(corner, towards, radius);
    append(cr_, path);
}

void DrawingContext::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise)
{
    // cairo_arc runs towards increasing angles, which looks clockwise with y pointing down;
    // cairo_arc_negative runs the other way.
    if (clockwise)
        cairo_arc(cr_, center.x, center.y, radius, startAngle, endAngle);
    else
        cairo_arc_negative(cr_, center.x, center.y, radius, startAngle, endAngle);
}

void DrawingContext::addRect(const Rect& r) { cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height()); }
void DrawingContext::addRoundedRect(const Rect& r, double radius) { append(cr_, Path::roundedRect(r, radius)); }
void DrawingContext::addEllipse(const Rect& r) { append(cr_, Path().addEllipse(r)); }
void DrawingContext::addPath(const Path& path) { append(cr_, path); }

void DrawingContext::setSourceColor(const Color& color)
{
    // A pattern whose image has no surface falls through to the plain components, which
    // patternImage() sets to opaque black.
    if (color.pattern && color.pattern->surface()) {
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(color.pattern->surface());
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        cairo_matrix_t m;
        // The pattern matrix goes from user space to image pixels: at image scale 2, a point 10
        // across reads pixel 20, so the tile keeps its size in points.
        cairo_matrix_init_scale(&m, color.pattern->scale(), color.pattern->scale());
        cairo_pattern_set_matrix(pattern, &m);
        cairo_set_source(cr_, pattern);
        cairo_pattern_destroy(pattern);
        return;
    }
    cairo_set_source_rgba(cr_, color.red, color.green, color.blue, color.alpha * alpha_);
}

void DrawingContext::paintSource()
{
    if (alpha_ >= 1)
        cairo_paint(cr_);
    else
        cairo_paint_with_alpha(cr_, alpha_);
}

void DrawingContext::drawDarkened(const std::function<void()>& paint)
{
    // The group catches the drawing in a temporary surface, so its alpha can serve as a mask for
    // the black. With alpha_ at 1, an opaque white pixel ends as 0.65 grey and a transparent one
    // stays untouched.
    cairo_push_group(cr_);
    paint();
    cairo_pattern_t* picture = cairo_pop_group(cr_);
    cairo_set_source(cr_, picture);
    cairo_paint(cr_);
    cairo_set_source_rgba(cr_, 0, 0, 0, 0.35 * alpha_);
    cairo_mask(cr_, picture);
    cairo_pattern_destroy(picture);
}

void DrawingContext::fillCurrent(const Color& color, bool preserve)
{
    if (color.isInvisible() || alpha_ <= 0) {
        // The path is dropped even when nothing is drawn, or its segments would join the next
        // shape.
        if (!preserve)
            cairo_new_path(cr_);
        return;
    }
    setSourceColor(color);
    // cairo_fill takes no opacity, so a translucent pattern is painted through a clip made from
    // the path. Cairo's restore brings back the clip but leaves the path alone, so it is still
    // there to keep or clear.
    if (color.pattern && alpha_ < 1) {
        cairo_save(cr_);
        cairo_clip_preserve(cr_);
        cairo_paint_with_alpha(cr_, alpha_);
        cairo_restore(cr_);
        if (!preserve)
            cairo_new_path(cr_);
        return;
    }
    if (preserve)
        cairo_fill_preserve(cr_);
    else
        cairo_fill(cr_);
}

void DrawingContext::strokeCurrent(const Color& color, bool preserve)
{
    if (color.isInvisible() || alpha_ <= 0) {
        if (!preserve)
            cairo_new_path(cr_);
        return;
    }
    setSourceColor(color);
    if (preserve)
        cairo_stroke_preserve(cr_);
    else
        cairo_stroke(cr_);
}

void DrawingContext::fillPath() { fillCurrent(fill_, false); }
void DrawingContext::strokePath() { strokeCurrent(stroke_, false); }
void DrawingContext::clip() { cairo_clip(cr_); }

void DrawingContext::setLineWidth(double width) { cairo_set_line_width(cr_, width); }

void DrawingContext::setLineCap(LineCap cap)
{
    cairo_set_line_cap(cr_, cap == LineCap::Round ? CAIRO_LINE_CAP_ROUND
            : cap == LineCap::Square              ? CAIRO_LINE_CAP_SQUARE
                                                  : CAIRO_LINE_CAP_BUTT);
}

void DrawingContext::setLineJoin(LineJoin join)
{
    cairo_set_line_join(cr_, join == LineJoin::Round ? CAIRO_LINE_JOIN_ROUND
            : join == LineJoin::Bevel                ? CAIRO_LINE_JOIN_BEVEL
                                                     : CAIRO_LINE_JOIN_MITER);
}

void DrawingContext::setLineDash(const std::vector<double>& lengths, double phase)
{
    cairo_set_dash(cr_, lengths.data(), static_cast<int>(lengths.size()), phase);
}

void DrawingContext::fillRect(const Rect& r)
{
    // Segments left from earlier calls are discarded here, so that only this rectangle is filled.
    cairo_new_path(cr_);
    addRect(r);
    fillCurrent(fill_, false);
}

void DrawingContext::strokeRect(const Rect& r)
{
    cairo_new_path(cr_);
    addRect(r);
    strokeCurrent(stroke_, false);
}

void DrawingContext::fillEllipse(const Rect& r) { fill(Path().addEllipse(r)); }
void DrawingContext::strokeEllipse(const Rect& r) { stroke(Path().addEllipse(r)); }

void DrawingContext::fill(const Path& path)
{
    path.apply(cr_);
    fillCurrent(fill_, false);
}

void DrawingContext::stroke(const Path& path)
{
    path.apply(cr_);
    strokeCurrent(stroke_, false);
}

// Cairo's clip only gets smaller: this intersects with the clip in force, and an enclosing save()
// and restore() bring the old one back.
void DrawingContext::clipToRect(const Rect& r)
{
    cairo_new_path(cr_);
    addRect(r);
    cairo_clip(cr_);
}

void DrawingContext::clipTo(const Path& path)
{
    path.apply(cr_);
    cairo_clip(cr_);
}

void DrawingContext::clearRect(const Rect& r)
{
    cairo_save(cr_);
    // The clear operator ignores colour and opacity; the save and restore pair keeps it from
    // reaching later drawing.
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(cr_);
    addRect(r);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void DrawingContext::drawLinearGradient(const Gradient& gradient, Point start, Point end, bool extendBefore,
    bool extendAfter)
{
    if (gradient.stops.empty())
        return;
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (const auto& [at, c] : gradient.stops)
        cairo_pattern_add_color_stop_rgba(pattern, at, c.red, c.green, c.blue, c.alpha * alpha_);
    // Padding continues the end colours without limit, so a side that should stay unpainted has to
    // be cut off by the clip below.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_save(cr_);
    if (!extendBefore || !extendAfter) {
        // Limit the paint to the band between the ends (and beyond where asked).
        double dx = end.x - start.x, dy = end.y - start.y;
        double length = std::hypot(dx, dy);
        // Coinciding ends give no direction to build a band along, and the next line would divide
        // by zero.
        if (length > 0) {
            double ux = dx / length, uy = dy / length;
            // Far enough to cover the clip, and no farther: coordinates far
            // beyond the surface overflow cairo's fixed-point clip.
            double x1, y1, x2, y2;
            cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
            // For start (0, 0), end (100, 0) and a 100 by 50 clip at the origin, the farthest
            // corner is about 111.8 away, so big is about 212.8. Without extension the band runs
            // from x = 0 to 100.
            double big = 1;
            for (Point corner : {Point{x1, y1}, Point{x2, y1}, Point{x1, y2}, Point{x2, y2}})
                big = std::max(big, std::hypot(corner.x - start.x, corner.y - start.y) + length + 1);
            double from = extendBefore ? -big : 0;
            double to = extendAfter ? big : length;
            Point a{start.x + ux * from - uy * big, start.y + uy * from + ux * big};
            Point b{start.x + ux * from + uy * big, start.y + uy * from - ux * big};
            Point c{start.x + ux * to + uy * big, start.y + uy * to - ux * big};
            Point d{start.x + ux * to - uy * big, start.y + uy * to + ux * big};
            cairo_new_path(cr_);
            cairo_move_to(cr_, a.x, a.y);
            cairo_line_to(cr_, b.x, b.y);
            cairo_line_to(cr_, c.x, c.y);
            cairo_line_to(cr_, d.x, d.y);
            cairo_close_path(cr_);
            cairo_clip(cr_);
        }
    }
    cairo_set_source(cr_, pattern);
    cairo_paint(cr_);
    cairo_restore(cr_);
    cairo_pattern_destroy(pattern);
}

void DrawingContext::drawImage(const Image& image, const Rect& rect) { image.draw(*this, rect); }

void DrawingContext::drawText(const std::string& text, const Rect& rect, const Font& font, const Color& color,
    TextAlignment alignment, LineBreakMode mode, int lines)
{
    TextLayout layout;
    layout.set(text, font, rect.width(), rect.height(), mode, alignment, lines);
    layout.draw(*this, rect.origin, color);
}

}  // namespace platform
