#include "platform/ui/PageCurlView.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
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
// a point, with `wash` of the paper laid over it: resampled well once, so
// that the frames of the turn copy it or resample it about one to one.
std::shared_ptr<const Image> onPaper(const std::shared_ptr<const Image>& picture, Size size, double scale,
    const Color& color, double wash)
{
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

// A gradient's colours at 256 steps, premultiplied ARGB at `alpha`, for
// shading pixels directly: the shades change their slant every frame, and a
// slanted gradient costs cairo several times what these loops do.
using Ramp = std::array<uint32_t, 256>;

Ramp rampOf(const Gradient& gradient, double alpha)
{
    Ramp ramp{};
    const auto& stops = gradient.stops;
    for (size_t i = 0; i < ramp.size(); ++i) {
        double t = static_cast<double>(i) / (ramp.size() - 1);
        size_t k = 0;
        while (k + 1 < stops.size() && stops[k + 1].first < t)
            ++k;
        const Color& a = stops[k].second;
        const Color& b = stops[std::min(k + 1, stops.size() - 1)].second;
        double span = stops[std::min(k + 1, stops.size() - 1)].first - stops[k].first;
        double f = span > 0 ? std::clamp((t - stops[k].first) / span, 0.0, 1.0) : 0;
        auto mix = [f](double x, double y) { return x + (y - x) * f; };
        double al = mix(a.alpha, b.alpha) * alpha;
        auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
        ramp[i] = byte(al) << 24 | byte(mix(a.red, b.red) * al) << 16 | byte(mix(a.green, b.green) * al) << 8
            | byte(mix(a.blue, b.blue) * al);
    }
    return ramp;
}

uint32_t rampAt(const Ramp& ramp, double t)
{
    return ramp[static_cast<size_t>(std::clamp(t, 0.0, 1.0) * 255 + 0.5)];
}

// The opaque pixels `a` and `b` mixed, `f` / 256 of the way to `b`.
uint32_t mix(uint32_t a, uint32_t b, uint32_t f)
{
    uint32_t rb = (((a & 0xff00ffu) * (256 - f) + (b & 0xff00ffu) * f) >> 8) & 0xff00ffu;
    uint32_t g = (((a & 0xff00u) * (256 - f) + (b & 0xff00u) * f) >> 8) & 0xff00u;
    return 0xff000000u | rb | g;
}

// `source` (premultiplied) laid over the opaque pixel `under`.
uint32_t over(uint32_t source, uint32_t under)
{
    uint32_t a = source >> 24;
    uint32_t keep = 256 - a - (a >> 7);
    uint32_t rb = (((under & 0xff00ffu) * keep) >> 8) & 0xff00ffu;
    uint32_t g = (((under & 0xff00u) * keep) >> 8) & 0xff00u;
    return 0xff000000u | ((rb | g) + (source & 0xffffffu));
}

// Where the row at height `y` crosses the convex polygon: [from, to), empty
// when from >= to.
std::pair<double, double> rowSpan(const Polygon& polygon, double y)
{
    double from = 1e300, to = -1e300;
    for (size_t i = 0; i < polygon.size(); ++i) {
        Point a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        if ((a.y <= y) == (b.y <= y))
            continue;
        double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
        from = std::min(from, x);
        to = std::max(to, x);
    }
    return {from, to};
}

// The x the convex polygon reaches between the heights `top` and `bottom`.
std::pair<double, double> spanOver(const Polygon& polygon, double top, double bottom)
{
    auto [from, to] = rowSpan(polygon, top);
    auto [from2, to2] = rowSpan(polygon, bottom);
    from = std::min(from, from2);
    to = std::max(to, to2);
    for (Point p : polygon)
        if (p.y >= top && p.y <= bottom) {
            from = std::min(from, p.x);
            to = std::max(to, p.x);
        }
    return {from, to};
}

// The convex hull of the points.
Polygon hullOf(Polygon points)
{
    std::sort(points.begin(), points.end(), [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (points.size() < 3)
        return points;
    auto cross = [](Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    Polygon hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

// A pixel grid over part of the view: `scale` pixels a point, its first
// pixel's corner at `origin` (in points).
struct Grid {
    Point origin;
    double scale = 1;
    int width = 0, height = 0;

    // The grid over `area` (in points), its corners on the pixels of `scale`.
    static Grid over(const Rect& area, double scale)
    {
        double x0 = std::floor(area.x() * scale), y0 = std::floor(area.y() * scale);
        int w = static_cast<int>(std::ceil(area.maxX() * scale) - x0);
        int h = static_cast<int>(std::ceil(area.maxY() * scale) - y0);
        return {{x0 / scale, y0 / scale}, scale, std::max(0, w), std::max(0, h)};
    }
    bool empty() const { return width <= 0 || height <= 0; }
    Rect rect() const { return {origin.x, origin.y, width / scale, height / scale}; }
    // The centre of the row `j` (in points), and the pixels whose centres
    // lie in [from, to) (points).
    double rowCentre(int j) const { return origin.y + (j + 0.5) / scale; }
    std::pair<int, int> columns(double from, double to) const
    {
        int i0 = static_cast<int>(std::ceil((from - origin.x) * scale - 0.5));
        int i1 = static_cast<int>(std::ceil((to - origin.x) * scale - 0.5));
        return {std::max(0, i0), std::min(width, i1)};
    }
    double columnCentre(int i) const { return origin.x + (i + 0.5) / scale; }
};

// The pixels of an image surface, `width` x `height`, grown when too small.
void ensureSurface(std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)>& surface, cairo_format_t format,
    int width, int height)
{
    if (surface && cairo_image_surface_get_width(surface.get()) >= width
        && cairo_image_surface_get_height(surface.get()) >= height)
        return;
    if (surface) {
        width = std::max(width, cairo_image_surface_get_width(surface.get()));
        height = std::max(height, cairo_image_surface_get_height(surface.get()));
    }
    surface.reset(cairo_image_surface_create(format, width, height));
}

uint32_t* rowOf(cairo_surface_t* surface, int j)
{
    return reinterpret_cast<uint32_t*>(
        cairo_image_surface_get_data(surface) + static_cast<ptrdiff_t>(j) * cairo_image_surface_get_stride(surface));
}

// Draws the first pixels of `layer` (a grid's worth) at the grid's place.
void layOn(cairo_t* cr, cairo_surface_t* layer, const Grid& grid, const Polygon* outline, double alpha)
{
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(layer);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, grid.scale, grid.scale);
    cairo_matrix_translate(&m, -grid.origin.x, -grid.origin.y);
    cairo_pattern_set_matrix(pattern, &m);
    Rect r = grid.rect();
    Polygon whole{{r.x(), r.y()}, {r.maxX(), r.y()}, {r.maxX(), r.maxY()}, {r.x(), r.maxY()}};
    fillPolygon(cr, outline ? *outline : whole, pattern, alpha, true);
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
    if (frontPicture_ && underPicture_ && backPicture_ && pictureScale_ == scale)
        return true;
    // Each picture laid on its paper once for the turn, at the pixels it is
    // drawn at, so that every frame draws a part of the page with one fill.
    // The back's print shows only faintly through the paper, and the back is
    // soft: it is made at half the screen's pixels, as its layer is.
    Size size = bounds().size;
    pictureScale_ = scale;
    frontPicture_ = onPaper(turning_, size, scale, paper_, 0);
    underPicture_ = onPaper(under_, size, scale, paper_, 0);
    backPicture_ = onPaper(turning_, size, softScale(scale), paper_, 0.86);
    return frontPicture_ && underPicture_ && backPicture_;
}

double PageCurlView::softScale(double scale) { return std::max(0.5, scale / 2); }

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

    // The two parts of the page meet at the fold, which the flap covers.
    fillPolygon(cr, lifted, pictureOn(*underPicture_, page, {}), alpha, false);
    if (front.size() >= 3)
        fillPolygon(cr, front, pictureOn(*frontPicture_, page, {}), alpha, false);
    drawShades(cr, context.scale(), lifted, flap, middle, n, reach, alpha);
    if (flap.size() < 3)
        return;
    drawBack(cr, context.scale(), flap, mirror, middle, n, reach, alpha);

    // The paper's edge.
    context.save();
    context.setStrokeColor(black(0.18));
    context.setLineWidth(0.8);
    context.stroke(pathOf(flap));
    context.restore();
}

void PageCurlView::drawShades(cairo_t* cr, double scale, const std::vector<Point>& lifted,
    const std::vector<Point>& flap, Point fold, Point n, double reach, double alpha)
{
    double w = bounds().width(), h = bounds().height();
    auto onPage = [&](Polygon polygon) {
        for (auto [origin, inward] : {std::pair{Point{0, 0}, Point{1, 0}}, {Point{0, 0}, Point{0, 1}},
                 {Point{w, h}, Point{-1, 0}}, {Point{w, h}, Point{0, -1}}})
            polygon = clipToHalfPlane(polygon, origin, inward, true);
        return polygon;
    };
    // The shadow the curled sheet throws on the page it uncovers, darkest in
    // the fold, over the band it reaches.
    const double bandWidth = std::clamp(reach * 0.6, 6.0, 0.2 * w + 10);
    Polygon band = clipToHalfPlane(lifted, fold - n * bandWidth, n, true);
    // The flap's own shadow on the turning page, just beyond its edges, as
    // if lit from a little beyond the fold and above: the flap's outline
    // swept by `cast` darkens the page the more the nearer to the flap. The
    // sweep is the hull of the flap and the flap moved by `cast`; a point
    // of it is `t` of the way along the cast from the flap where the flap's
    // edges facing the cast say the most. Only on the turning page's side of
    // the fold.
    const double spread = 12;
    const Point cast{n.x * spread * 0.8, n.y * spread * 0.8 + spread * 0.3};
    struct Facing {
        Point a, out;
        double depth;
    };
    std::vector<Facing> facing;
    Polygon sweep;
    if (flap.size() >= 3) {
        Point centre{0, 0};
        for (Point p : flap)
            centre = centre + p * (1.0 / static_cast<double>(flap.size()));
        for (size_t i = 0; i < flap.size(); ++i) {
            Point a = flap[i], along = flap[(i + 1) % flap.size()] - a;
            double edge = length(along);
            if (edge < 1e-6)
                continue;
            Point out{along.y / edge, -along.x / edge};
            if (dot(out, centre - a) > 0)
                out = out * -1;
            if (double depth = dot(cast, out); depth > 1e-6)
                facing.push_back({a, out, depth});
        }
        Polygon corners = flap;
        for (Point p : flap)
            corners.push_back(p + cast);
        sweep = onPage(clipToHalfPlane(hullOf(corners), fold, n, true));
    }
    if (band.size() < 3 && (sweep.size() < 3 || facing.empty()))
        return;
    Polygon all = band;
    all.insert(all.end(), sweep.begin(), sweep.end());
    Grid grid = Grid::over(boundsOf(all).intersection({0, 0, w, h}), scale);
    if (grid.empty())
        return;
    ensureSurface(shadeLayer_, CAIRO_FORMAT_ARGB32, grid.width, grid.height);
    cairo_surface_t* layer = shadeLayer_.get();
    cairo_surface_flush(layer);

    static const Ramp bandRamp = rampOf({{{0, black(0.55)}, {0.35, black(0.22)}, {1, black(0)}}}, 1);
    static const Ramp flapRamp =
        rampOf({{{0, black(0.27)}, {0.5, black(0.16)}, {0.9, black(0.05)}, {1, black(0)}}}, 1);
    // Across a row each measure grows by a constant step a pixel.
    const double step = 1 / grid.scale;
    const double foldAt = dot(fold, n);
    const double shrink = 1 / grid.scale;  // inside the flap, which covers it
    for (int j = 0; j < grid.height; ++j) {
        uint32_t* row = rowOf(layer, j);
        std::fill(row, row + grid.width, 0u);
        double y = grid.rowCentre(j);
        if (band.size() >= 3) {
            auto [from, to] = rowSpan(band, y);
            auto [i0, i1] = grid.columns(from, to);
            double x = grid.columnCentre(i0);
            double t = -(n.x * x + n.y * y - foldAt) / bandWidth;
            const double dt = -n.x * step / bandWidth;
            for (int i = i0; i < i1; ++i, t += dt)
                row[i] = rampAt(bandRamp, t);
        }
        if (sweep.size() >= 3 && !facing.empty()) {
            auto [from, to] = rowSpan(sweep, y);
            auto [inFrom, inTo] = rowSpan(flap, y);
            auto shade = [&](double a, double b) {
                auto [i0, i1] = grid.columns(a, b);
                double x = grid.columnCentre(i0);
                for (int i = i0; i < i1; ++i, x += step) {
                    double t = 0;
                    for (const Facing& f : facing)
                        t = std::max(t, ((x - f.a.x) * f.out.x + (y - f.a.y) * f.out.y) / f.depth);
                    row[i] = rampAt(flapRamp, t);
                }
            };
            if (inFrom + shrink >= inTo - shrink) {
                shade(from, to);
            } else {
                shade(from, std::min(to, inFrom + shrink));
                shade(std::max(from, inTo - shrink), to);
            }
        }
    }
    cairo_surface_mark_dirty(layer);
    layOn(cr, layer, grid, nullptr, alpha);
}

void PageCurlView::drawBack(cairo_t* cr, double scale, const std::vector<Point>& flap, const AffineTransform& mirror,
    Point fold, Point n, double reach, double alpha)
{
    // The back of the sheet: mirrored print seen through the paper, then the
    // light across the curve - dark in the fold, bright where it turns
    // towards the light, a little darker again at its edge. Both are soft,
    // and a turned picture is dear to resample: they are made at half the
    // screen's pixels, enlarged to the screen's (an upright scaling, which
    // is cheap) and laid on inside the flap's crisp outline. The layers are
    // kept from frame to frame.
    Rect outline = boundsOf(flap);
    Grid soft = Grid::over(outline.insetBy(-3, -3), softScale(scale));
    Grid sharp = Grid::over(outline.insetBy(-1, -1), scale);
    if (soft.empty() || sharp.empty())
        return;
    ensureSurface(backLayer_, CAIRO_FORMAT_RGB24, soft.width, soft.height);
    ensureSurface(backSharpLayer_, CAIRO_FORMAT_RGB24, sharp.width, sharp.height);

    static const Ramp light = rampOf({{{0, black(0.38)},
                                          {0.08, black(0.16)},
                                          {0.35, Color::white(1, 0.22)},
                                          {0.55, Color::white(1, 0.10)},
                                          {0.9, black(0.06)},
                                          {1, black(0.14)}}},
        1);
    // Each pixel of the layer near the flap (what enlarging it reads) takes
    // the print from where the mirror takes it on the page (a turn and a flip
    // of the same pixels, sampled between the four nearest), lit by how far
    // it lies from the fold. Along a row both change by a constant step.
    cairo_surface_t* picture = backPicture_->surface();
    cairo_surface_flush(picture);
    const int pw = cairo_image_surface_get_width(picture), ph = cairo_image_surface_get_height(picture);
    const unsigned char* pixels = cairo_image_surface_get_data(picture);
    const ptrdiff_t stride = cairo_image_surface_get_stride(picture);
    const double toPixels = pw / bounds().width();
    const double toPixelsY = ph / bounds().height();
    cairo_surface_t* layer = backLayer_.get();
    cairo_surface_flush(layer);
    const double foldAt = dot(fold, n), across = std::max(reach, 1.0);
    constexpr double kFixed = 65536;
    const auto du = static_cast<int64_t>(mirror.a / soft.scale * toPixels * kFixed);
    const auto dv = static_cast<int64_t>(mirror.b / soft.scale * toPixelsY * kFixed);
    const auto dt = static_cast<int64_t>(n.x / soft.scale / across * 255 * kFixed);
    const int64_t uMax = static_cast<int64_t>(pw - 1) << 16, vMax = static_cast<int64_t>(ph - 1) << 16;
    const double near = 2 / soft.scale;
    for (int j = 0; j < soft.height; ++j) {
        uint32_t* row = rowOf(layer, j);
        double y = soft.rowCentre(j);
        auto [from, to] = spanOver(flap, y - near, y + near);
        auto [i0, i1] = soft.columns(from - near, to + near);
        Point start{soft.columnCentre(i0), y};
        Point source = mirror.apply(start);
        auto u = static_cast<int64_t>((source.x * toPixels - 0.5) * kFixed);
        auto v = static_cast<int64_t>((source.y * toPixelsY - 0.5) * kFixed);
        auto t = static_cast<int64_t>((dot(start, n) - foldAt) / across * 255 * kFixed);
        for (int i = i0; i < i1; ++i, u += du, v += dv, t += dt) {
            int64_t cu = std::clamp<int64_t>(u, 0, uMax), cv = std::clamp<int64_t>(v, 0, vMax);
            int x = static_cast<int>(cu >> 16), y = static_cast<int>(cv >> 16);
            auto fx = static_cast<uint32_t>((cu >> 8) & 0xff), fy = static_cast<uint32_t>((cv >> 8) & 0xff);
            const auto* top = reinterpret_cast<const uint32_t*>(pixels + y * stride) + x;
            const uint32_t* bottom = y + 1 < ph ? reinterpret_cast<const uint32_t*>(pixels + (y + 1) * stride) + x : top;
            int right = x + 1 < pw ? 1 : 0;
            uint32_t printed = mix(mix(top[0], top[right], fx), mix(bottom[0], bottom[right], fx), fy);
            row[i] = over(light[static_cast<size_t>(std::clamp<int64_t>(t >> 16, 0, 255))], printed);
        }
    }
    cairo_surface_mark_dirty(layer);

    cairo_t* lcr = cairo_create(backSharpLayer_.get());
    cairo_scale(lcr, sharp.scale, sharp.scale);
    cairo_translate(lcr, -sharp.origin.x, -sharp.origin.y);
    Rect area = sharp.rect();
    cairo_rectangle(lcr, area.x(), area.y(), area.width(), area.height());
    cairo_pattern_t* enlarged = cairo_pattern_create_for_surface(layer);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, soft.scale, soft.scale);
    cairo_matrix_translate(&m, -soft.origin.x, -soft.origin.y);
    cairo_pattern_set_matrix(enlarged, &m);
    cairo_pattern_set_filter(enlarged, CAIRO_FILTER_BILINEAR);
    cairo_set_source(lcr, enlarged);
    cairo_set_operator(lcr, CAIRO_OPERATOR_SOURCE);
    cairo_fill(lcr);
    cairo_pattern_destroy(enlarged);
    cairo_destroy(lcr);

    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    layOn(cr, backSharpLayer_.get(), sharp, &flap, alpha);
    cairo_restore(cr);
}

}  // namespace platform
