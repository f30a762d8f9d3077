/*
 * Draws a progress bar in two layers, the track over the full width and the tinted part on top.
 * The setters store a value and ask for a redraw, and drawRect() paints from what is stored.
 * Interface files go through the same setters, so progress set there is clamped too.
 */
#include "platform/ui/ProgressView.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/ui/InterfaceConnections.h"

#include <algorithm>

namespace platform {

ProgressView::ProgressView(Style style)
    : style_(style)
{
}

void ProgressView::initWithFrame(const Rect& frame)
{
    View::initWithFrame(frame);
    setUserInteractionEnabled(false);
}

void ProgressView::setProgress(double progress)
{
    progress_ = std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

void ProgressView::setProgressTintColor(const Color& color)
{
    tint_ = color;
    setNeedsDisplay();
}

void ProgressView::setTrackTintColor(const Color& color)
{
    track_ = color;
    setNeedsDisplay();
}

Size ProgressView::sizeThatFits(Size size) const { return {size.width, kDefaultHeight}; }

void ProgressView::drawRect(DrawingContext& context, const Rect& rect)
{
    // At most 9 high and centred: in a rect 20 high the bar starts 5.5 below the top.
    double h = std::min(rect.height(), kDefaultHeight);
    Rect bar{rect.x(), rect.midY() - h / 2, rect.width(), h};
    double radius = style_ == Style::Bar ? 0 : h / 2;
    context.setFillColor(track_);
    context.fill(Path::roundedRect(bar, radius));
    if (progress_ <= 0)
        return;
    // At least as wide as its two rounded ends: at width 100 and radius 4.5, progress 0.02 gives 9
    // instead of 2.
    Rect done{bar.x(), bar.y(), std::max(bar.width() * progress_, radius * 2), bar.height()};
    context.save();
    // The clip also rounds off the highlight, a plain rectangle, at the bar's ends.
    context.clipTo(Path::roundedRect(bar, radius));
    context.setFillColor(tint_);
    context.fill(Path::roundedRect(done, radius));
    // A soft highlight on the upper half, as the bar is drawn on the phone.
    context.setFillColor(Color::white(1, 0.25));
    context.fillRect({done.x(), done.y(), done.width(), done.height() / 2});
    context.restore();
}

void ProgressView::connectInterface(InterfaceConnections& c)
{
    View::connectInterface(c);
    c.property<double>("progress", [this](double v) { setProgress(v); });
    c.property<Color>("progressTintColor", [this](const Color& v) { setProgressTintColor(v); });
    c.property<Color>("trackTintColor", [this](const Color& v) { setTrackTintColor(v); });
}

}  // namespace platform
