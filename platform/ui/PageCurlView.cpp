#include "platform/ui/PageCurlView.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"

#include <cmath>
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

void PageCurlView::drawRect(DrawingContext& context, const Rect&)
{
    double w = bounds().width(), h = bounds().height();
    Rect page{0, 0, w, h};
    auto drawPage = [&](const std::shared_ptr<const Image>& image) {
        context.setFillColor(paper_);
        context.fillRect(page);
        if (image)
            context.drawImage(*image, page);
    };

    Point pull = position_ - corner_;
    double distance = length(pull);
    if (distance < 0.5) {
        drawPage(turning_);
        return;
    }
    Point n = pull * (1 / distance);               // across the fold, towards the spine
    Point middle = corner_ + pull * 0.5;           // on the fold line
    Polygon sheet{{0, 0}, {w, 0}, {w, h}, {0, h}};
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

    // The page uncovered, with the shadow the curled sheet throws near the fold.
    context.save();
    context.clipTo(pathOf(lifted));
    drawPage(under_);
    // Padded both ways: the clip bounds it (and the gradient's own band clip,
    // with its far-out corners, can come out empty inside nested views).
    context.drawLinearGradient({{{0, black(0.55)}, {0.35, black(0.22)}, {1, black(0)}}}, middle,
        middle - n * shadowWidth, true, true);
    context.restore();

    if (front.size() >= 3) {
        context.save();
        context.clipTo(pathOf(front));
        drawPage(turning_);
        // The flap's soft shadow on the page, just beyond its edges.
        for (int i = 1; i <= 12; ++i) {
            context.save();
            context.translate(n.x * i * 0.8, n.y * i * 0.8 + i * 0.3);
            context.setFillColor(black(0.024));
            context.fill(pathOf(flap));
            context.restore();
        }
        context.restore();
    }

    if (flap.size() < 3)
        return;
    // The back of the sheet: mirrored print seen through the paper, then the
    // light across the curve - dark in the fold, bright where it turns
    // towards the light, a little darker again at its edge.
    context.save();
    context.clipTo(pathOf(flap));
    context.save();
    context.concat(mirror);
    drawPage(turning_);
    context.restore();
    context.setFillColor(paper_.withAlpha(0.86));
    context.fill(pathOf(flap));
    Point edge = middle + n * reach;
    context.drawLinearGradient({{{0, black(0.38)},
                                   {0.08, black(0.16)},
                                   {0.35, Color::white(1, 0.22)},
                                   {0.55, Color::white(1, 0.10)},
                                   {0.9, black(0.06)},
                                   {1, black(0.14)}}},
        middle, edge, true, true);
    context.restore();

    // The paper's edge.
    context.save();
    context.setStrokeColor(black(0.18));
    context.setLineWidth(0.8);
    context.stroke(pathOf(flap));
    context.restore();
}

}  // namespace platform
