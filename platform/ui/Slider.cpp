/*
 * Turns a sideways drag into a number within a range and paints the track and knob that show it.
 * valueAt maps a position to a value and thumbRectForValue maps a value back, so dragging and
 * drawing share one geometry. beginTracking comes first, as it records the grab offset and
 * starting value that the later tracking calls read. Value-changed events come from tracking
 * alone; the setters just update state and ask for a redraw.
 */
#include "platform/ui/Slider.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr double kThumbSide = 23;
constexpr double kTrackHeight = 9;
// The knob can be caught a little outside its circle.
constexpr double kGrabSlop = 12;
}  // namespace

void Slider::initWithFrame(const Rect& frame)
{
    Control::initWithFrame(frame);
    setBackgroundColor(Color::clearColor());
}

Size Slider::sizeThatFits(Size size) const { return {std::max(size.width, 2 * kThumbSide), kHeight}; }

// Sends no event, and ignores the second argument: the knob jumps.
void Slider::setValue(double value, bool)
{
    // std::clamp needs a lower bound no greater than the upper, which the inner max ensures.
    double next = std::clamp(value, minimum_, std::max(minimum_, maximum_));
    if (next == value_)
        return;
    value_ = next;
    setNeedsDisplay();
}

void Slider::setMinimumValue(double value)
{
    minimum_ = value;
    // A minimum above the maximum carries the maximum up with it: setting 5 on a range of 0 to 1
    // gives 5 to 5 and a value of 5.
    if (maximum_ < minimum_)
        maximum_ = minimum_;
    setValue(value_);
    // setValue skips the redraw when the value stays the same, but the knob still moves as its
    // share of the range changes.
    setNeedsDisplay();
}

void Slider::setMaximumValue(double value)
{
    maximum_ = value;
    if (minimum_ > maximum_)
        minimum_ = maximum_;
    setValue(value_);
    setNeedsDisplay();
}

void Slider::setMinimumTrackTintColor(const Color& color)
{
    minimumTint_ = color;
    setNeedsDisplay();
}

void Slider::setMaximumTrackTintColor(const Color& color)
{
    maximumTint_ = color;
    setNeedsDisplay();
}

void Slider::setThumbImage(std::shared_ptr<const Image> image, unsigned state)
{
    // Null removes the entry, so thumbImage falls back to the normal image for that state.
    if (image)
        thumbImages_[state] = std::move(image);
    else
        thumbImages_.erase(state);
    setNeedsDisplay();
}

void Slider::setMinimumTrackImage(std::shared_ptr<const Image> image)
{
    minimumTrackImage_ = std::move(image);
    setNeedsDisplay();
}

void Slider::setMaximumTrackImage(std::shared_ptr<const Image> image)
{
    maximumTrackImage_ = std::move(image);
    setNeedsDisplay();
}

std::shared_ptr<const Image> Slider::thumbImageForState(unsigned state) const
{
    auto it = thumbImages_.find(state);
    return it == thumbImages_.end() ? nullptr : it->second;
}

std::shared_ptr<const Image> Slider::thumbImage() const
{
    auto it = thumbImages_.find(state());
    if (it == thumbImages_.end())
        it = thumbImages_.find(ControlStateNormal);
    return it == thumbImages_.end() ? nullptr : it->second;
}

Size Slider::thumbSize() const
{
    auto image = thumbImage();
    return image ? image->size() : Size{kThumbSide, kThumbSide};
}

Rect Slider::trackRectForBounds(const Rect& b) const
{
    // The minimum image sets the thickness for both sides; a maximum image has no say in it.
    double h = minimumTrackImage_ ? minimumTrackImage_->size().height : kTrackHeight;
    return {b.x() + 2, b.midY() - h / 2, std::max(0.0, b.width() - 4), h};
}

Rect Slider::thumbRectForValue(double value) const
{
    Rect b = bounds();
    Size t = thumbSize();
    double span = maximum_ - minimum_;
    // An empty range would divide by zero, so the knob rests at the left. With 200 points of
    // travel (223 wide, a 23-point knob), 0.25 in a range of 0 to 1 puts its left edge at 50.
    double f = span > 0 ? (value - minimum_) / span : 0;
    return {b.x() + f * std::max(0.0, b.width() - t.width), b.midY() - t.height / 2, t.width, t.height};
}

// Inverse of thumbRectForValue: x is where the knob's left edge should be, not the finger, and
// positions past either end give the minimum or maximum.
double Slider::valueAt(double x) const
{
    double travel = std::max(1.0, bounds().width() - thumbSize().width);
    return minimum_ + std::clamp(x / travel, 0.0, 1.0) * (maximum_ - minimum_);
}

bool Slider::beginTracking(const Touch& touch, const Event&)
{
    Point p = touch.locationInView(this);
    Rect thumb = thumbRectForValue(value_);
    // Negative insets grow the rectangle, so a 23-point knob answers in a 47-point square; a touch
    // elsewhere on the track is declined.
    if (!thumb.insetBy(-kGrabSlop, -kGrabSlop).contains(p))
        return false;
    // Keeps the same spot of the knob under the finger: caught at 60 with its edge at 50, it has
    // its edge at 100 when the finger reaches 110.
    grabOffset_ = p.x - thumb.x();
    valueAtGrab_ = value_;
    return true;
}

bool Slider::continueTracking(const Touch& touch, const Event&)
{
    // Holds the slider until return, in case an action handler drops the last other reference.
    auto self = shared_from_this();
    double next = valueAt(touch.locationInView(this).x - grabOffset_);
    if (next == value_)
        return true;
    value_ = next;
    setNeedsDisplay();
    if (continuous_)
        sendActionsForControlEvents(ControlEventValueChanged);
    return true;
}

void Slider::endTracking(const Touch*, const Event&)
{
    // The one deferred event; a drag out and back to the starting value sends nothing.
    if (!continuous_ && value_ != valueAtGrab_)
        sendActionsForControlEvents(ControlEventValueChanged);
}

void Slider::drawRect(DrawingContext& context, const Rect&)
{
    Rect b = bounds();
    Rect track = trackRectForBounds(b);
    Rect thumb = thumbRectForValue(value_);
    double split = thumb.midX();
    Rect low{track.x(), track.y(), std::max(0.0, split - track.x()), track.height()};
    Rect high{split, track.y(), std::max(0.0, track.maxX() - split), track.height()};
    if (minimumTrackImage_ || maximumTrackImage_) {
        if (minimumTrackImage_)
            minimumTrackImage_->draw(context, low);
        if (maximumTrackImage_)
            maximumTrackImage_->draw(context, high);
    } else {
        Path outline = Path::roundedRect(track.insetBy(0.5, 0.5), track.height() / 2);
        context.save();
        context.clipTo(outline);
        context.save();
        context.clipToRect(low);
        context.drawLinearGradient(Gradient::between(minimumTint_, Color::rgba(minimumTint_.red * 0.7,
                                                         minimumTint_.green * 0.7, minimumTint_.blue * 0.85)),
            {0, track.minY()}, {0, track.maxY()}, true, true);
        context.restore();
        context.save();
        context.clipToRect(high);
        context.drawLinearGradient(Gradient::between(Color::white(0.84), maximumTint_), {0, track.minY()},
            {0, track.maxY()}, true, true);
        context.restore();
        context.restore();
        // Stroked once the clip is off, as clipping to the same outline would cut away the line's
        // outer half.
        context.setStrokeColor(Color::white(0.45, 0.8));
        context.setLineWidth(1);
        context.stroke(outline);
    }
    if (auto image = thumbImage()) {
        image->draw(context, thumb);
        return;
    }
    Rect knob = thumb.insetBy(0.5, 0.5);
    context.setFillColor(Color::white(0, 0.25));
    context.fillEllipse(knob.offsetBy(0, 1));
    context.save();
    context.clipTo(Path().addEllipse(knob));
    context.drawLinearGradient(Gradient::between(isHighlighted() ? Color::white(0.85) : Color::whiteColor(),
                                   Color::white(0.80)),
        {0, knob.minY()}, {0, knob.maxY()}, true, true);
    context.restore();
    context.setStrokeColor(Color::white(0.55));
    context.setLineWidth(1);
    context.strokeEllipse(knob);
}

void Slider::connectInterface(InterfaceConnections& c)
{
    Control::connectInterface(c);
    // The range before the value it bounds.
    c.property<double>("minimumValue", [this](double v) { setMinimumValue(v); });
    c.property<double>("maximumValue", [this](double v) { setMaximumValue(v); });
    // Against the default range of 0 to 1 a value of 50 would be clamped to 1, and raising the
    // maximum later would not bring it back.
    c.property<double>("value", [this](double v) { setValue(v); });
    c.property<bool>("continuous", [this](bool v) { setContinuous(v); });
    c.property<Color>("minimumTrackTintColor", [this](const Color& v) { setMinimumTrackTintColor(v); });
    c.property<Color>("maximumTrackTintColor", [this](const Color& v) { setMaximumTrackTintColor(v); });
    c.perStateProperty<std::shared_ptr<Image>>("thumbImage",
        [this](const std::shared_ptr<Image>& v, unsigned s) { setThumbImage(v, s); });
    c.property<std::shared_ptr<Image>>("minimumTrackImage",
        [this](const std::shared_ptr<Image>& v) { setMinimumTrackImage(v); });
    c.property<std::shared_ptr<Image>>("maximumTrackImage",
        [this](const std::shared_ptr<Image>& v) { setMaximumTrackImage(v); });
}

}  // namespace platform
