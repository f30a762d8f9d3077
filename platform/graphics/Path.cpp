/*
 * Records an outline as a list of moves, lines, cubic curves and closes, and replays it into cairo
 * on demand. Quadratic curves, arcs, rounded corners and ellipses are reduced to cubics as they
 * are added, so replaying and measuring deal with four kinds of element. The current point and the
 * start of the subpath are kept up to date with each element, because arcTo and quadTo compute
 * from where the outline stands. Order of calls therefore matters.
 */
#include "platform/graphics/Path.h"

#include <cmath>

namespace platform {

namespace {

double length(Point v) { return std::hypot(v.x, v.y); }

}  // namespace

Path& Path::moveTo(Point p)
{
    elements_.push_back({Op::Move, {p, {}, {}}});
    current_ = subpathStart_ = p;
    return *this;
}

Path& Path::lineTo(Point p)
{
    // Without a current point there is nothing to draw from, so the first line of an empty path
    // only sets the start.
    if (elements_.empty())
        return moveTo(p);
    elements_.push_back({Op::Line, {p, {}, {}}});
    current_ = p;
    return *this;
}

Path& Path::curveTo(Point c1, Point c2, Point end)
{
    if (elements_.empty())
        moveTo(c1);
    elements_.push_back({Op::Curve, {c1, c2, end}});
    current_ = end;
    return *this;
}

// Raises the quadratic to an equal cubic by moving each end two thirds of the way to the control
// point. From (0,0) with control (3,3) to (6,0), the cubic's controls are (2,2) and (4,2).
Path& Path::quadTo(Point c, Point end)
{
    Point s = current_;
    return curveTo(s + (c - s) * (2.0 / 3), end + (c - end) * (2.0 / 3), end);
}

void Path::arcAsCurves(Point center, double r, double a0, double a1, bool clockwise)
{
    // Angles grow clockwise on screen (y down). Split into quarter arcs.
    double sweep = a1 - a0;
    // Whole turns are added until the sweep has the sign of the direction asked for: clockwise
    // from 0 to -π/2 becomes 3π/2, the long way round. Equal angles stay a sweep of 0, not a full
    // circle.
    if (clockwise) {
        while (sweep < 0)
            sweep += 2 * M_PI;
    } else {
        while (sweep > 0)
            sweep -= 2 * M_PI;
    }
    Point start{center.x + r * std::cos(a0), center.y + r * std::sin(a0)};
    // An arc added to a path already begun is joined to it by a straight line; arcTo relies on
    // this for the piece before the corner.
    if (elements_.empty())
        moveTo(start);
    else
        lineTo(start);
    // The 1e-9 keeps rounding error from adding a part: 3π/2 gives 3, not 4. At least one part
    // avoids dividing by zero for an empty sweep.
    int parts = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (M_PI / 2) - 1e-9)));
    double step = sweep / parts;
    // Control point distance for a unit circle, about 0.5523 for a quarter. It takes the sign of
    // the step, which turns the tangents round for counterclockwise arcs.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = a0;
    for (int i = 0; i < parts; ++i) {
        double b = a + step;
        Point p0{center.x + r * std::cos(a), center.y + r * std::sin(a)};
        Point p3{center.x + r * std::cos(b), center.y + r * std::sin(b)};
        Point c1{p0.x - k * r * std::sin(a), p0.y + k * r * std::cos(a)};
        Point c2{p3.x + k * r * std::sin(b), p3.y - k * r * std::cos(b)};
        curveTo(c1, c2, p3);
        a = b;
    }
}

Path& Path::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise)
{
    arcAsCurves(center, radius, startAngle, endAngle, clockwise);
    return *this;
}

// Finds the circle touching both legs of the corner, then draws a line to the first touching point
// and the arc to the second. From (0,0) with corner (10,0), towards (10,10) and radius 2, the
// touching points are (8,0) and (10,2), the centre is (8,2), and the arc runs from -π/2 to 0. The
// cross product is -100, and negative means clockwise on screen.
Path& Path::arcTo(Point p1, Point p2, double radius)
{
    if (elements_.empty())
        moveTo(p1);
    Point p0 = current_;
    Point a = p0 - p1, b = p2 - p1;
    double la = length(a), lb = length(b);
    double cross = a.x * b.y - a.y * b.x;
    // No circle fits a leg of no length or legs on one line, and the divisions below would fail,
    // so the corner becomes a plain line to it.
    if (radius <= 0 || la == 0 || lb == 0 || std::fabs(cross) < 1e-12)
        return lineTo(p1);
    Point v1 = a * (1 / la), v2 = b * (1 / lb);
    // Rounding can push the product just past 1, where acos gives NaN.
    double cosTheta = std::clamp(v1.x * v2.x + v1.y * v2.y, -1.0, 1.0);
    double theta = std::acos(cosTheta);
    double dist = radius / std::tan(theta / 2);
    Point t1 = p1 + v1 * dist;
    Point t2 = p1 + v2 * dist;
    Point bisector = v1 + v2;
    double lbis = length(bisector);
    Point center = p1 + bisector * (radius / std::sin(theta / 2) / lbis);
    double a0 = std::atan2(t1.y - center.y, t1.x - center.x);
    double a1 = std::atan2(t2.y - center.y, t2.x - center.x);
    arcAsCurves(center, radius, a0, a1, cross < 0);
    return *this;
}

Path& Path::addRect(const Rect& r)
{
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    return close();
}

Path& Path::addRoundedRect(const Rect& r0, double radius)
{
    Rect r = r0.standardized();
    // At most half the shorter side, so that neighbouring corners do not overlap: a 100 x 20
    // rectangle with radius 15 gets 10.
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    if (radius <= 0)
        return addRect(r);
    moveTo({r.minX() + radius, r.minY()});
    arcTo({r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, radius);
    arcTo({r.maxX(), r.maxY()}, {r.minX(), r.maxY()}, radius);
    arcTo({r.minX(), r.maxY()}, {r.minX(), r.minY()}, radius);
    arcTo({r.minX(), r.minY()}, {r.maxX(), r.minY()}, radius);
    return close();
}

// Four quarter curves, starting at the right and passing the bottom, left and top. `k` is the
// quarter-circle value of the formula in arcAsCurves, scaled by each radius separately.
Path& Path::addEllipse(const Rect& r0)
{
    Rect r = r0.standardized();
    double k = 0.5522847498;
    double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    moveTo({cx + rx, cy});
    curveTo({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
    curveTo({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
    curveTo({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
    curveTo({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
    return close();
}

Path& Path::close()
{
    if (!elements_.empty()) {
        elements_.push_back({Op::Close, {}});
        // As in cairo, drawing goes on from the start of the closed subpath.
        current_ = subpathStart_;
    }
    return *this;
}

Rect Path::bounds() const
{
    bool first = true;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const auto& e : elements_) {
        int n = e.op == Op::Curve ? 3 : e.op == Op::Close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            // The first point seeds the box, so that the origin is not included by mistake. An
            // empty path gives a rectangle of zeros.
            if (first) {
                x0 = x1 = e.p[i].x;
                y0 = y1 = e.p[i].y;
                first = false;
            }
            x0 = std::min(x0, e.p[i].x);
            x1 = std::max(x1, e.p[i].x);
            y0 = std::min(y0, e.p[i].y);
            y1 = std::max(y1, e.p[i].y);
        }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void Path::apply(cairo_t* cr) const
{
    cairo_new_path(cr);
    for (const auto& e : elements_) {
        switch (e.op) {
        case Op::Move:
            cairo_move_to(cr, e.p[0].x, e.p[0].y);
            break;
        case Op::Line:
            cairo_line_to(cr, e.p[0].x, e.p[0].y);
            break;
        case Op::Curve:
            cairo_curve_to(cr, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y);
            break;
        case Op::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

// Lets cairo do the test with its default winding fill rule, under which open subpaths count as
// closed. The 1 x 1 surface only serves to get a context: cairo_in_fill ignores the surface's
// size.
bool Path::contains(Point p) const
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    apply(cr);
    bool inside = cairo_in_fill(cr, p.x, p.y);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return inside;
}

}  // namespace platform
