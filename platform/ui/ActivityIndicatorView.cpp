/*
 * Draws a ring of twelve rounded strokes and makes it turn by moving step_ on a repeating timer of
 * the main run loop. Starting, stopping and moving between windows all end in updateTimer, the one
 * place that creates or cancels that timer. Each tick only advances step_ and asks for a redraw;
 * drawRect then works out every stroke's brightness from step_.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/ui/InterfaceConnections.h"

#include <cmath>

namespace platform {

namespace {
constexpr int kSpokes = 12;
// With twelve spokes, one step each twelfth of a second makes a full turn take one second.
constexpr TimeInterval kStepInterval = 1.0 / 12;
}  // namespace

ActivityIndicatorView::ActivityIndicatorView(Style style)
    : style_(style)
    , color_(style == Style::Gray ? Color::grayColor() : Color::whiteColor())
{
}

void ActivityIndicatorView::initWithFrame(const Rect& frame)
{
    View::initWithFrame(frame);
    setUserInteractionEnabled(false);
    setHidden(hidesWhenStopped_);
}

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::withStyle(Style style)
{
    double side = style == Style::WhiteLarge ? 37 : 20;
    return View::create<ActivityIndicatorView>({0, 0, side, side}, style);
}

void ActivityIndicatorView::setStyle(Style style)
{
    style_ = style;
    // This replaces a colour given earlier through setColor, so a custom colour has to be set
    // after the style.
    color_ = style == Style::Gray ? Color::grayColor() : Color::whiteColor();
    setNeedsDisplay();
}

void ActivityIndicatorView::setColor(const Color& color)
{
    color_ = color;
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    hidesWhenStopped_ = hides;
    // While it animates only the flag is stored; stopAnimating reads it later.
    if (!animating_)
        setHidden(hides);
}

void ActivityIndicatorView::startAnimating()
{
    if (animating_)
        return;
    animating_ = true;
    setHidden(false);
    updateTimer();
}

void ActivityIndicatorView::stopAnimating()
{
    if (!animating_)
        return;
    animating_ = false;
    if (hidesWhenStopped_)
        setHidden(true);
    updateTimer();
}

void ActivityIndicatorView::didMoveToWindow() { updateTimer(); }

void ActivityIndicatorView::updateTimer()
{
    // It turns only while it animates on screen.
    if (!animating_ || !window()) {
        timer_.invalidate();
        return;
    }
    // A running timer is kept, so a move from one window to another does not disturb the rhythm.
    if (timer_.isValid())
        return;
    // The timer's callback holds the view weakly, so a repeating timer cannot keep a discarded
    // spinner alive.
    std::weak_ptr<ActivityIndicatorView> weak = weakAs<ActivityIndicatorView>();
    timer_ = RunLoop::main().scheduleTimer(kStepInterval, true, [weak] {
        if (auto self = weak.lock()) {
            self->step_ = (self->step_ + 1) % kSpokes;
            self->setNeedsDisplay();
        }
    });
}

Size ActivityIndicatorView::sizeThatFits(Size) const
{
    double side = style_ == Style::WhiteLarge ? 37 : 20;
    return {side, side};
}

void ActivityIndicatorView::drawRect(DrawingContext& context, const Rect& rect)
{
    double radius = std::min(rect.width(), rect.height()) / 2;
    // A side of 20 gives radius 10, inner end 4.5 and width 2; below radius 7.5 the width stays at
    // 1.5.
    double inner = radius * 0.45, width = std::max(1.5, radius * 0.2);
    Point c = rect.center();
    context.setLineWidth(width);
    context.setLineCap(LineCap::Round);
    for (int i = 0; i < kSpokes; ++i) {
        // The current spoke is brightest; those behind it fade.
        int age = ((step_ - i) % kSpokes + kSpokes) % kSpokes;
        // The quarter turn taken off puts spoke 0 at the top.
        double a = 2 * M_PI * i / kSpokes - M_PI / 2;
        // Age 0 keeps the full alpha and age 11 a quarter of it. With step_ 2, spoke 11 has age 3:
        // -9 wraps round to 3.
        context.setStrokeColor(color_.withAlpha(color_.alpha * (1.0 - 0.75 * age / (kSpokes - 1))));
        Path spoke;
        spoke.moveTo({c.x + std::cos(a) * inner, c.y + std::sin(a) * inner});
        // The round cap reaches half a line width past the end point, so the line stops that much
        // short of the radius.
        spoke.lineTo({c.x + std::cos(a) * (radius - width / 2), c.y + std::sin(a) * (radius - width / 2)});
        context.stroke(spoke);
    }
}

void ActivityIndicatorView::connectInterface(InterfaceConnections& c)
{
    View::connectInterface(c);
    c.choiceProperty<Style>("style", {{"whiteLarge", Style::WhiteLarge}, {"white", Style::White}, {"gray", Style::Gray}},
        [this](Style v) { setStyle(v); });
    c.property<Color>("color", [this](const Color& v) { setColor(v); });
    c.property<bool>("hidesWhenStopped", [this](bool v) { setHidesWhenStopped(v); });
    c.property<bool>("animating", [this](bool v) {
        if (v)
            startAnimating();
    });
}

}  // namespace platform
