/*
 * Runs an on/off control from two pieces of state: on_, the committed answer, and position_, the
 * knob's place from 0 to 1 that drawing follows. Setting it from code and ending or cancelling a
 * touch all go through moveKnob, which jumps or starts a timer that eases position_ along. A drag
 * writes position_ directly and leaves on_ alone until release. Value-changed is sent from
 * endTracking alone.
 */
#include "platform/ui/Switch.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr TimeInterval kKnobDuration = 0.2;
constexpr double kDragThreshold = 3;
}  // namespace

void Switch::initWithFrame(const Rect& frame)
{
    // The platform's switch keeps its own size.
    Control::initWithFrame({frame.origin, {kWidth, kHeight}});
    setBackgroundColor(Color::clearColor());
}

Size Switch::sizeThatFits(Size) const { return {kWidth, kHeight}; }

void Switch::setOnTintColor(const Color& color)
{
    onTint_ = color;
    setNeedsDisplay();
}

void Switch::setOn(bool on, bool animated)
{
    on_ = on;
    moveKnob(on ? 1 : 0, animated);
}

void Switch::moveKnob(double to, bool animated)
{
    // A running animation stops first, so the next starts from wherever the knob is, still taking
    // the full 0.2 seconds.
    timer_.invalidate();
    if (!animated || std::fabs(to - position_) < 1e-9) {
        position_ = to;
        setNeedsDisplay();
        return;
    }
    from_ = position_;
    to_ = to;
    started_ = currentClock().now();
    // A strong capture would let the running timer keep the switch alive.
    std::weak_ptr<Switch> weak = sharedAs<Switch>();
    timer_ = RunLoop::main().scheduleTimer(1.0 / 60, true, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        double t = (currentClock().now() - self->started_) / kKnobDuration;
        // Progress comes from the clock, so late ticks skip ahead. The last tick assigns the
        // target itself, leaving no rounding remainder.
        if (t >= 1 - 1e-6) {
            self->position_ = self->to_;
            self->timer_.invalidate();
        } else {
            self->position_ = self->from_ + (self->to_ - self->from_) * animationProgress(AnimationCurve::EaseOut, t);
        }
        self->setNeedsDisplay();
    });
}

bool Switch::beginTracking(const Touch& touch, const Event&)
{
    // A timer left running would overwrite position_ during the drag.
    timer_.invalidate();
    position_ = on_ ? 1 : 0;
    startX_ = touch.locationInView(this).x;
    startPosition_ = position_;
    moved_ = false;
    return true;
}

bool Switch::continueTracking(const Touch& touch, const Event&)
{
    double dx = touch.locationInView(this).x - startX_;
    // Once past 3 points the touch stays a drag, even if the finger returns to its start.
    if (std::fabs(dx) > kDragThreshold)
        moved_ = true;
    if (moved_) {
        double travel = bounds().width() - bounds().height();
        // At 79 by 27 the knob travels 52 points, so dragging 26 from off gives 0.5, enough to
        // turn on at release.
        position_ = std::clamp(startPosition_ + dx / std::max(1.0, travel), 0.0, 1.0);
        setNeedsDisplay();
    }
    return true;
}

void Switch::endTracking(const Touch* touch, const Event&)
{
    auto self = shared_from_this();
    bool next = moved_ ? position_ >= 0.5 : !on_;
    // moved_ notices sideways motion only; this keeps the state when a tap slid more than 20
    // points off above or below.
    if (!moved_ && touch && !bounds().insetBy(-20, -20).contains(touch->locationInView(this)))
        next = on_;
    bool changed = next != on_;
    // Stored before the event, so handlers read the new state from isOn.
    on_ = next;
    moveKnob(on_ ? 1 : 0, true);
    if (changed)
        sendActionsForControlEvents(ControlEventValueChanged);
}

// The drag left on_ untouched, so the knob returns to it and no event is sent.
void Switch::cancelTracking(const Event&) { moveKnob(on_ ? 1 : 0, true); }

void Switch::drawRect(DrawingContext& context, const Rect&)
{
    Rect b = bounds();
    double h = b.height(), r = h / 2;
    double knobX = position_ * (b.width() - h);
    Path track = Path::roundedRect(b.insetBy(0.5, 0.5), r - 0.5);
    context.save();
    context.clipTo(track);
    // The "on" side left of the knob, the "off" side right of it.
    Rect onPart{b.x(), b.y(), knobX + r, h};
    Rect offPart{knobX + r, b.y(), b.width() - knobX - r, h};
    context.save();
    context.clipToRect(onPart);
    context.drawLinearGradient(Gradient::between(onTint_.withAlpha(1), Color::rgba(onTint_.red * 0.8,
                                                    onTint_.green * 0.8, onTint_.blue * 0.9)),
        {0, b.minY()}, {0, b.maxY()}, true, true);
    context.restore();
    context.save();
    context.clipToRect(offPart);
    context.drawLinearGradient(Gradient::between(Color::white(0.86), Color::white(0.99)), {0, b.minY()},
        {0, b.maxY()}, true, true);
    context.restore();
    Font font = Font::boldSystemFont(16);
    double lh = font.lineHeight();
    double travel = b.width() - h;
    // Both words move with the knob, and the track's clip hides the one pushed out: fully off, ON
    // spans -52 to 13.5, which is outside the track or under the knob.
    context.drawText("ON", {knobX - travel, b.midY() - lh / 2, travel + r, lh}, font, Color::whiteColor(),
        TextAlignment::Center, LineBreakMode::Clip, 1);
    context.drawText("OFF", {knobX + h - r / 2, b.midY() - lh / 2, travel + r / 2, lh}, font, Color::white(0.5),
        TextAlignment::Center, LineBreakMode::Clip, 1);
    context.drawLinearGradient(Gradient::between(Color::white(0, 0.25), Color::white(0, 0)), {0, b.minY()},
        {0, b.minY() + 4});
    context.restore();
    context.setStrokeColor(Color::white(0.55));
    context.setLineWidth(1);
    context.stroke(track);
    // The knob.
    Rect knob{knobX, b.y(), h, h};
    Rect inner = knob.insetBy(0.5, 0.5);
    context.save();
    context.clipTo(Path().addEllipse(inner));
    Color top = isHighlighted() ? Color::white(0.85) : Color::white(1.0);
    context.drawLinearGradient(Gradient::between(top, Color::white(0.84)), {0, inner.minY()}, {0, inner.maxY()}, true,
        true);
    context.restore();
    context.setStrokeColor(Color::white(0.55));
    context.strokeEllipse(inner);
}

void Switch::connectInterface(InterfaceConnections& c)
{
    Control::connectInterface(c);
    c.property<bool>("on", [this](bool v) { setOn(v); });
    c.property<Color>("onTintColor", [this](const Color& v) { setOnTintColor(v); });
}

}  // namespace platform
