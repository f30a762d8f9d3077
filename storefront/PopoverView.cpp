/*
 * Draws and lays out a bubble with an arrow on one of four sides around a single content view. The
 * setters store the arrow side, the target point and the tint, then ask for a redraw; drawRect
 * turns that state into a clipped gradient, a flat fill and outlines. The outline is built afresh
 * from the current bounds for each use. The content's frame takes a separate path: setupViews
 * works it out from the bounds and the arrow side when the content, frame or bounds are set and at
 * layout.
 */
#include "storefront/PopoverView.h"

namespace {

using platform::Color;
using platform::Point;
using platform::Rect;

constexpr double kShadowOpacity = 0.7;
constexpr double kShadowRadius = 5;
constexpr platform::Size kShadowOffset{-3, 3};
// The gradient runs down this far from the top: over the arrow too when it points up.
constexpr double kGradientDepthArrowUp = 40;
constexpr double kGradientDepth = 20;
constexpr double kLightGrey = 0.7;
constexpr double kDarkGrey = 0.4;

struct TintColours {
    Color gradientArrowUp[2];
    Color gradient[2];
    std::optional<Color> fill;
};

TintColours coloursOf(int tint)
{
    auto grey = [](double w) { return Color::white(w); };
    auto rgb = [](double r, double g, double b) { return Color::rgba(r, g, b); };
    switch (tint) {
    case PopoverTintBlack:
        return {{grey(0.6), grey(0.1)}, {grey(0.4), grey(0.1)}, grey(0.1)};
    case PopoverTintLightGray:
        return {{grey(0.8), grey(0.3)}, {grey(0.6), grey(0.1)}, grey(0.3)};
    case PopoverTintGreen:
        // Components are fractions of 1: 186/255, 210/255 and 29/255 come to about 0.73, 0.82 and
        // 0.11, nearly the second colour, so with the arrow up this gradient is almost flat and
        // runs into the same fill.
        return {{rgb(186 / 255.0, 210 / 255.0, 29 / 255.0), rgb(0.73, 0.82, 0.11)},
            {rgb(0.45, 0.82, 0.27), rgb(0.18, 0.30, 0.03)}, rgb(0.73, 0.82, 0.11)};
    case PopoverTintRed:
        return {{rgb(0.72, 0.35, 0.32), rgb(0.36, 0, 0.09)}, {rgb(0.82, 0.45, 0.42), rgb(0.36, 0, 0.09)},
            rgb(0.36, 0, 0.09)};
    default:
        return {{Color::rgba(0, 0, 0, 0), Color::rgba(0, 0, 0, 0)}, {Color::rgba(0, 0, 0, 0), Color::rgba(0, 0, 0, 0)},
            std::nullopt};
    }
}

}  // namespace

void PopoverView::initWithFrame(const Rect& frame)
{
    View::initWithFrame(frame);
    setBackgroundColor(Color::clearColor());
    setOpaque(false);
    setClipsToBounds(true);
    layer().setShadowOpacity(kShadowOpacity);
    layer().setShadowRadius(kShadowRadius);
    layer().setShadowOffset(kShadowOffset);
    // The outline depends on the bounds, so a resize has to draw afresh, not stretch the old
    // picture.
    setContentMode(platform::ContentMode::Redraw);
    tint_ = PopoverTintBlack;
    setupViews();
}

PopoverView::~PopoverView() = default;

void PopoverView::setArrowDirection(int direction)
{
    // Only the drawing is refreshed; the content view keeps its frame until setupViews runs next.
    arrowDirection_ = direction;
    setNeedsDisplay();
}

void PopoverView::setRelativeOrigin(Point origin)
{
    relativeOrigin_ = origin;
    setNeedsDisplay();
}

void PopoverView::setTint(int tint)
{
    tint_ = tint;
    setNeedsDisplay();
}

void PopoverView::addContentView(std::shared_ptr<View> view)
{
    // Adding the view already held skips the remove and add but still lays it out again; a null
    // view just takes the old one out.
    if (view != contentView_) {
        if (contentView_)
            contentView_->removeFromSuperview();
        contentView_ = std::move(view);
        if (contentView_)
            addSubview(contentView_);
    }
    setupViews();
}

void PopoverView::setupViews()
{
    if (!contentView_)
        return;
    double w = bounds().width(), h = bounds().height();
    // With the arrow up, a 220 by 150 bubble gives the content {10, 20, 200, 120}: 10 free at the
    // sides and bottom, 20 at the top, of which the arrow takes 10. These numbers do not follow
    // kArrowHeight, so change them together. A direction that is no single side, such as the
    // initial 0, leaves the frame alone.
    switch (arrowDirection_) {
    case PopoverArrowDirectionUp:
        contentView_->setFrame({10, 20, w - 20, h - 30});
        break;
    case PopoverArrowDirectionDown:
        contentView_->setFrame({10, 40, w - 20, h - 70});
        break;
    case PopoverArrowDirectionLeft:
        contentView_->setFrame({20, 40, w - 40, h - 50});
        break;
    case PopoverArrowDirectionRight:
        contentView_->setFrame({10, 40, w - 40, h - 50});
        break;
    default:
        break;
    }
}

void PopoverView::layoutSubviews()
{
    View::layoutSubviews();
    setupViews();
}

void PopoverView::setFrame(const Rect& frame)
{
    View::setFrame(frame);
    setupViews();
}

void PopoverView::setBounds(const Rect& bounds)
{
    View::setBounds(bounds);
    setupViews();
}

double PopoverView::arrowBaseStart(double target, double length, double border) const
{
    // The straight part of a side runs from border + radius to
    // length - border - radius; the base (kArrowBase long) stays on it.
    double start = target - kArrowBase / 2;
    // For a side 200 long and a border of 2 the start may lie from 12 to 168: a target at 100
    // gives 90, one at 5 is raised from -5 to 12, one at 195 is lowered from 185 to 168. The side
    // must be at least 44 long (2 * 12 + 20), or the limits cross.
    double lowest = kCornerRadius + border;
    double highest = length - border - kCornerRadius - kArrowBase;
    if (start < lowest)
        start = lowest;
    else if (start > highest)
        start = highest;
    return start;
}

platform::Path PopoverView::createContentPathWithBorderWidth(double b, int direction) const
{
    const double w = bounds().width(), h = bounds().height();
    const double a = kArrowHeight, r = kCornerRadius;
    // The body gives up kArrowHeight on the arrow's side alone. Pointing down with h = 100 and b =
    // 2, it runs from y = 2 to 88 and the tip lands at 98, again 2 inside the bounds.
    Rect body;
    switch (direction) {
    case PopoverArrowDirectionUp:
        body = {b, a + b, w - 2 * b, h - a - 2 * b};
        break;
    case PopoverArrowDirectionDown:
        body = {b, b, w - 2 * b, h - a - 2 * b};
        break;
    case PopoverArrowDirectionRight:
        body = {b, b, w - a - 2 * b, h - 2 * b};
        break;
    case PopoverArrowDirectionLeft:
        body = {a + b, b, w - a - 2 * b, h - 2 * b};
        break;
    default:
        body = {b, b, w - 2 * b, h - 2 * b};
        break;
    }
    const double ax = arrowBaseStart(relativeOrigin_.x, w, b);
    const double ay = arrowBaseStart(relativeOrigin_.y, h, b);
    const double left = body.minX(), top = body.minY(), right = body.maxX(), bottom = body.maxY();
    const double innerLeft = left + r, innerTop = top + r, innerRight = right - r, innerBottom = bottom - r;

    // Clockwise from the top edge's left end.
    platform::Path path;
    path.moveTo({innerLeft, top});
    if (direction == PopoverArrowDirectionUp) {
        path.lineTo({ax, b + a});
        path.lineTo({ax + kArrowBase / 2, b});
        path.lineTo({ax + kArrowBase, b + a});
    }
    path.lineTo({innerRight, top});
    path.arcTo({right, top}, {right, innerTop}, r);
    if (direction == PopoverArrowDirectionRight) {
        path.lineTo({right, ay});
        path.lineTo({right + a + b, ay + kArrowBase / 2});
        path.lineTo({right, ay + kArrowBase});
    }
    path.lineTo({right, innerBottom});
    path.arcTo({right, bottom}, {innerRight, bottom}, r);
    if (direction == PopoverArrowDirectionDown) {
        // The path runs right to left here, so the base's far end comes first; the order used on
        // the top edge would make the outline cross itself.
        path.lineTo({ax + kArrowBase, bottom});
        path.lineTo({ax + kArrowBase / 2, bottom + a});
        path.lineTo({ax, bottom});
    }
    path.lineTo({innerLeft, bottom});
    path.arcTo({left, bottom}, {left, innerBottom}, r);
    if (direction == PopoverArrowDirectionLeft) {
        path.lineTo({left, ay + kArrowBase});
        path.lineTo({left - a - b, ay + kArrowBase / 2});
        path.lineTo({left, ay});
    }
    path.lineTo({left, innerTop});
    path.arcTo({left, top}, {innerLeft, top}, r);
    path.close();
    return path;
}

platform::Gradient PopoverView::createGradient() const
{
    TintColours colours = coloursOf(tint_);
    const Color* pair = arrowDirection_ == PopoverArrowDirectionUp ? colours.gradientArrowUp : colours.gradient;
    return platform::Gradient::between(pair[0], pair[1]);
}

std::optional<Color> PopoverView::fillColor() const { return coloursOf(tint_).fill; }

void PopoverView::drawRect(platform::DrawingContext& context, const Rect&)
{
    const double w = bounds().width(), h = bounds().height();
    const double depth = arrowDirection_ == PopoverArrowDirectionUp ? kGradientDepthArrowUp : kGradientDepth;

    context.save();
    context.clipTo(createContentPathWithBorderWidth(kFillBorder, arrowDirection_));
    // Both points share x = w / 2, so the colour changes only downwards. With the arrow up and h =
    // 100 the gradient covers 0 to 40 and the flat fill the remaining 60.
    context.drawLinearGradient(createGradient(), {w / 2, 0}, {w / 2, depth});
    if (auto fill = fillColor()) {
        context.setFillColor(*fill);
        context.fillRect({0, depth, w, h - depth});
    }
    // The outlines are drawn outside the clip: the outer one lies beyond it.
    context.restore();

    context.save();
    context.setLineWidth(1);
    context.setLineCap(platform::LineCap::Round);
    context.setLineJoin(platform::LineJoin::Round);
    context.setStrokeColor(Color::white(kLightGrey));
    // With a line width of 1, on a side without the arrow, the outline at 2 covers 1.5 to 2.5 in
    // from the edge and the one at 1 covers 0.5 to 1.5, so the two greys meet without gap or
    // overlap.
    context.stroke(createContentPathWithBorderWidth(kFillBorder, arrowDirection_));
    context.setStrokeColor(Color::white(kDarkGrey));
    context.stroke(createContentPathWithBorderWidth(kOuterBorder, arrowDirection_));
    if (contentView_) {
        Rect frame = contentView_->frame();
        context.setStrokeColor(Color::white(kLightGrey));
        context.strokeRect(frame);
        context.setStrokeColor(Color::white(kDarkGrey));
        context.strokeRect(frame.insetBy(-1, -1));
    }
    context.restore();
}
