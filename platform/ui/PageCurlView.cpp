#include "platform/ui/PageCurlView.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

namespace {

using Polygon = std::vector<Point>;

double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double length(Point a) { return std::hypot(a.x, a.y); }

// The part of `polygon` where dot(p - origin, normal) >= 0 (or < 0 when not `keepFront`).
Polygon clipToHalfPlane(const Polygon& polygon, Point origin, Point normal, bool keepFront)
{
    auto side = [&](Point p) {
        double s = dot(p - origin, normal);
        return keepFront ? s : -s;
    };
    Polygon out;
    for (size_t i = 0; i < polygon.size(); ++i) {
        Point a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        double sa = side(a), sb = side(b);
        if (sa >= 0)
            out.push_back(a);
        if ((sa >= 0) != (sb >= 0)) {
            double t = sa / (sa - sb);
            out.push_back(a + (b - a) * t);
        }
    }
    return out;
}

Path pathOf(const Polygon& polygon)
{
    Path path;
    for (size_t i = 0; i < polygon.size(); ++i)
        i == 0 ? path.moveTo(polygon[i]) : path.lineTo(polygon[i]);
    return path.close();
}

// The reflection across the line through `origin` with unit normal `n`.
AffineTransform reflection(Point origin, Point n)
{
    double k = 2 * dot(origin, n);
    return {1 - 2 * n.x * n.x, -2 * n.x * n.y, -2 * n.x * n.y, 1 - 2 * n.y * n.y, k * n.x, k * n.y};
}

Color black(double alpha) { return Color::rgba(0, 0, 0, alpha); }

void addPolygon(cairo_t* cr, const Polygon& polygon)
{
    for (size_t i = 0; i < polygon.size(); ++i)
        i == 0 ? cairo_move_to(cr, polygon[i].x, polygon[i].y) : cairo_line_to(cr, polygon[i].x, polygon[i].y);
    cairo_close_path(cr);
}

// Fills the polygon with the pattern (taken over) at `alpha`; with its
// edges stepped rather than smoothed where something drawn later covers
// them or the fill is too faint for steps to show, which costs much less.
void fillPolygon(cairo_t* cr, const Polygon& polygon, cairo_pattern_t* pattern, double alpha, bool smooth)
{
    if (polygon.size() >= 3 && alpha > 0) {
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_set_antialias(cr, smooth ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        addPolygon(cr, polygon);
        cairo_set_source(cr, pattern);
        if (alpha >= 1) {
            cairo_fill(cr);
        } else {
            cairo_clip(cr);
            cairo_paint_with_alpha(cr, alpha);
        }
        cairo_restore(cr);
    }
    cairo_pattern_destroy(pattern);
}

Rect boundsOf(const Polygon& polygon)
{
    double x0 = polygon[0].x, y0 = polygon[0].y, x1 = x0, y1 = y0;
    for (Point p : polygon) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Draws what `paint` draws in `area` (in points) into a layer at `layerScale`
// pixels a point, then lays the layer over `cr` unmasked (an upscale of a
// plain rectangle, the cheapest way to resample): for the soft shades,
// whose own edges are soft or lie under what is drawn after them.
void drawSoft(cairo_t* cr, Rect area, double layerScale, const std::function<void(cairo_t*)>& paint)
{
    area = {std::floor(area.x()), std::floor(area.y()), std::ceil(area.width()) + 1, std::ceil(area.height()) + 1};
    int lw = static_cast<int>(std::ceil(area.width() * layerScale));
    int lh = static_cast<int>(std::ceil(area.height() * layerScale));
    if (lw <= 0 || lh <= 0)
        return;
    cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, lw, lh);
    cairo_t* lcr = cairo_create(layer);
    cairo_scale(lcr, layerScale, layerScale);
    cairo_translate(lcr, -area.x(), -area.y());
    paint(lcr);
    cairo_destroy(lcr);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, area.x(), area.y(), lw / layerScale, lh / layerScale);
    cairo_clip(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(layer);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, layerScale, layerScale);
    cairo_matrix_translate(&m, -area.x(), -area.y());
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
    cairo_surface_destroy(layer);
}

// The gradient from `from` to `to`, padded beyond both, its colours at `alpha`.
cairo_pattern_t* linear(const Gradient& gradient, Point from, Point to, double alpha)
{
    cairo_pattern_t* pattern = cairo_pattern_create_linear(from.x, from.y, to.x, to.y);
    for (const auto& [at, c] : gradient.stops)
        cairo_pattern_add_color_stop_rgba(pattern, at, c.red, c.green, c.blue, c.alpha * alpha);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    return pattern;
}

// The picture spread over `page`, seen through `placed` (a point of the
// page goes where `placed` takes it).
cairo_pattern_t* pictureOn(const Image& picture, const Rect& page, const AffineTransform& placed)
{
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picture.surface());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    bool moved = placed.a != 1 || placed.b != 0 || placed.c != 0 || placed.d != 1;
    // Turned pictures are resampled bilinearly; at the page's own pixels
    // cairo copies them.
    cairo_pattern_set_filter(pattern, moved ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD);
    // From the view's points to the picture's pixels, through the inverse
    // of `placed`.
    cairo_matrix_t toPage{placed.a, placed.b, placed.c, placed.d, placed.tx, placed.ty};
    cairo_matrix_invert(&toPage);
    cairo_matrix_t toPixels;
    cairo_matrix_init_scale(&toPixels, picture.pixelWidth() / page.width(), picture.pixelHeight() / page.height());
    cairo_matrix_translate(&toPixels, -page.x(), -page.y());
    cairo_matrix_t m;
    cairo_matrix_multiply(&m, &toPage, &toPixels);
    cairo_pattern_set_matrix(pattern, &m);
    return pattern;
}

// The picture (blank paper for none) on paper of `color`, at `scale` pixels
// a point, with `wash` of the paper laid over it.
std::shared_ptr<const Image> onPaper(const std::shared_ptr<const Image>& picture, Size size, double scale,
    const Color& color, double wash)
{
    if (picture)
        scale = picture->pixelWidth() / std::max(1.0, size.width);
    int pw = std::max(1, static_cast<int>(std::lround(size.width * scale)));
    int ph = std::max(1, static_cast<int>(std::lround(size.height * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, color.red, color.green, color.blue);
    cairo_paint(cr);
    if (picture && picture->surface()) {
        cairo_save(cr);
        cairo_scale(cr, double(pw) / picture->pixelWidth(), double(ph) / picture->pixelHeight());
        cairo_set_source_surface(cr, picture->surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    if (wash > 0) {
        cairo_set_source_rgba(cr, color.red, color.green, color.blue, wash);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    auto image = Image::fromSurface(surface, scale);
    cairo_surface_destroy(surface);
    return image;
}

}  // namespace

void PageCurlView::initWithFrame(const Rect& frame)
{
    View::initWithFrame(frame);
    setUserInteractionEnabled(false);
    setOpaque(false);
    corner_ = {frame.width(), frame.height()};
    position_ = corner_;
}

void PageCurlView::setPages(std::shared_ptr<const Image> turning, std::shared_ptr<const Image> under)
{
    turning_ = std::move(turning);
    under_ = std::move(under);
    dropPictures();
    setNeedsDisplay();
}

void PageCurlView::setFold(Point corner, Point position)
{
    corner_ = corner;
    position_ = constrain(corner, position);
    setNeedsDisplay();
}

void PageCurlView::setPaperColor(const Color& color)
{
    paper_ = color;
    dropPictures();
    setNeedsDisplay();
}

double PageCurlView::progress() const
{
    double w = bounds().width();
    return w > 0 ? std::clamp((corner_.x - position_.x) / (2 * w), 0.0, 1.0) : 0;
}

Point PageCurlView::positionForProgress(Point corner, double t) const
{
    double w = bounds().width(), h = bounds().height();
    t = std::clamp(t, 0.0, 1.0);
    // The corner lifts towards the middle of the page's height on its way over.
    double lift = 0.22 * h * std::sin(M_PI * t);
    double towardsMiddle = corner.y > h / 2 ? -1 : 1;
    return constrain(corner, {corner.x - 2 * w * t, corner.y + towardsMiddle * lift});
}

Point PageCurlView::constrain(Point corner, Point p) const
{
    double w = bounds().width(), h = bounds().height();
    // The spine holds the page: the corner stays within the page's width of
    // the spine's end on its own edge, and within the page's diagonal of the
    // spine's other end.
    Point near{0, corner.y};
    Point far{0, corner.y > h / 2 ? 0.0 : h};
    auto within = [](Point p, Point centre, double radius) {
        Point v = p - centre;
        double d = length(v);
        return d <= radius || d == 0 ? p : centre + v * (radius / d);
    };
    p = within(p, near, w);
    p = within(p, far, std::hypot(w, h));
    return p;
}

void PageCurlView::dropPictures()
{
    frontPicture_.reset();
    underPicture_.reset();
    backPicture_.reset();
}

bool PageCurlView::preparePictures(double scale)
{
    if (frontPicture_ && underPicture_ && backPicture_)
        return true;
    // Each picture laid on its paper once for the turn, so that every frame
    // draws a part of the page with one fill; the back's print shows only
    // faintly through the paper.
    Size size = bounds().size;
    frontPicture_ = onPaper(turning_, size, scale, paper_, 0);
    underPicture_ = onPaper(under_, size, scale, paper_, 0);
    backPicture_ = onPaper(turning_, size, scale, paper_, 0.86);
    return frontPicture_ && underPicture_ && backPicture_;
}

void PageCurlView::drawRect(DrawingContext& context, const Rect&)
{
    double w = bounds().width(), h = bounds().height();
    if (w <= 0 || h <= 0 || !preparePictures(context.scale()))
        return;
    cairo_t* cr = context.cairo();
    const double alpha = context.alpha();
    Rect page{0, 0, w, h};
    Polygon sheet{{0, 0}, {w, 0}, {w, h}, {0, h}};

    Point pull = position_ - corner_;
    double distance = length(pull);
    if (distance < 0.5) {
        fillPolygon(cr, sheet, pictureOn(*frontPicture_, page, {}), alpha, false);
        return;
    }
    Point n = pull * (1 / distance);               // across the fold, towards the spine
    Point middle = corner_ + pull * 0.5;           // on the fold line
    Polygon front = clipToHalfPlane(sheet, middle, n, true);
    Polygon lifted = clipToHalfPlane(sheet, middle, n, false);
    AffineTransform mirror = reflection(middle, n);
    Polygon flap;
    for (Point p : lifted)
        flap.push_back(mirror.apply(p));
    // How far the flap reaches from the fold, for the widths of the shades.
    double reach = 0;
    for (Point p : lifted)
        reach = std::max(reach, -dot(p - middle, n));
    double shadowWidth = std::clamp(reach * 0.6, 6.0, 0.2 * w + 10);

    // The two parts of the page meet at the fold, which the flap covers.
    // The page uncovered, with the shadow the curled sheet throws near the
    // fold, in the band the shadow reaches.
    fillPolygon(cr, lifted, pictureOn(*underPicture_, page, {}), alpha, false);
    const double softScale = std::max(0.5, context.scale() / 2);
    Polygon band = clipToHalfPlane(lifted, middle - n * shadowWidth, n, true);
    if (band.size() >= 3)
        drawSoft(cr, boundsOf(band), softScale, [&](cairo_t* layer) {
            fillPolygon(layer, band,
                linear({{{0, black(0.55)}, {0.35, black(0.22)}, {1, black(0)}}}, middle, middle - n * shadowWidth,
                    alpha),
                1, true);
        });

    if (front.size() >= 3) {
        fillPolygon(cr, front, pictureOn(*frontPicture_, page, {}), alpha, false);
        // The flap's soft shadow on the page, just beyond its edges: faint
        // layers of the flap's outline moved a little further each, on the
        // page only and, since the flap covers what lies under it, only
        // outside it.
        const double spread = 12;
        Rect area = flap.size() >= 3 ? boundsOf(flap).insetBy(-spread, -spread).intersection(page) : Rect{};
        if (area.width() > 0 && area.height() > 0)
            drawSoft(cr, area, softScale, [&](cairo_t* layer) {
                cairo_set_fill_rule(layer, CAIRO_FILL_RULE_EVEN_ODD);
                cairo_set_source_rgba(layer, 0, 0, 0, 0.048 * alpha);
                for (int i = 2; i <= spread; i += 2) {
                    Point offset{n.x * i * 0.8, n.y * i * 0.8 + i * 0.3};
                    Polygon moved;
                    for (Point p : flap)
                        moved.push_back(p + offset);
                    Polygon onPage = clipToHalfPlane(moved, middle, n, true);
                    for (auto [origin, inward] : {std::pair{Point{0, 0}, Point{1, 0}}, {Point{0, 0}, Point{0, 1}},
                             {Point{w, h}, Point{-1, 0}}, {Point{w, h}, Point{0, -1}}})
                        onPage = clipToHalfPlane(onPage, origin, inward, true);
                    if (onPage.size() < 3)
                        continue;
                    addPolygon(layer, onPage);
                    addPolygon(layer, flap);
                    cairo_fill(layer);
                }
            });
    }

    if (flap.size() < 3)
        return;
    drawBack(cr, context.scale(), flap, mirror, middle, middle + n * reach, alpha);

    // The paper's edge.
    context.save();
    context.setStrokeColor(black(0.18));
    context.setLineWidth(0.8);
    context.stroke(pathOf(flap));
    context.restore();
}

void PageCurlView::drawBack(cairo_t* cr, double scale, const std::vector<Point>& flap, const AffineTransform& mirror,
    Point fold, Point edge, double alpha) const
{
    // The back of the sheet: mirrored print seen through the paper, then the
    // light across the curve - dark in the fold, bright where it turns
    // towards the light, a little darker again at its edge. Both are soft,
    // and a turned picture is dear to resample: they are drawn at half the
    // screen's pixels, then laid on inside the flap's crisp outline.
    double layerScale = std::max(0.5, scale / 2);
    Rect area = boundsOf(flap).insetBy(-2, -2);
    int lw = static_cast<int>(std::ceil(area.width() * layerScale));
    int lh = static_cast<int>(std::ceil(area.height() * layerScale));
    if (lw <= 0 || lh <= 0)
        return;
    cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, lw, lh);
    cairo_t* lcr = cairo_create(layer);
    cairo_scale(lcr, layerScale, layerScale);
    cairo_translate(lcr, -area.x(), -area.y());
    // A little beyond the outline, so that the outline finds the back everywhere.
    cairo_set_line_width(lcr, 2 / layerScale);
    cairo_set_line_join(lcr, CAIRO_LINE_JOIN_ROUND);
    addPolygon(lcr, flap);
    cairo_pattern_t* print = pictureOn(*backPicture_, {0, 0, bounds().width(), bounds().height()}, mirror);
    cairo_set_source(lcr, print);
    cairo_fill_preserve(lcr);
    cairo_stroke_preserve(lcr);
    cairo_pattern_destroy(print);
    cairo_pattern_t* light = linear({{{0, black(0.38)},
                                        {0.08, black(0.16)},
                                        {0.35, Color::white(1, 0.22)},
                                        {0.55, Color::white(1, 0.10)},
                                        {0.9, black(0.06)},
                                        {1, black(0.14)}}},
        fold, edge, 1);
    cairo_set_source(lcr, light);
    cairo_fill_preserve(lcr);
    cairo_stroke(lcr);
    cairo_pattern_destroy(light);
    cairo_destroy(lcr);

    cairo_pattern_t* back = cairo_pattern_create_for_surface(layer);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, layerScale, layerScale);
    cairo_matrix_translate(&m, -area.x(), -area.y());
    cairo_pattern_set_matrix(back, &m);
    cairo_pattern_set_filter(back, CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(back, CAIRO_EXTEND_PAD);
    fillPolygon(cr, flap, back, alpha, true);
    cairo_surface_destroy(layer);
}

}  // namespace platform
