#pragma once

#include "platform/core/RunLoop.h"
#include "platform/ui/Control.h"

#include <optional>

namespace platform {

// An on/off switch of the platform's size (79 x 27 points). A tap turns it
// over; the knob can also be dragged. Either sends value-changed when the
// state changes.
class Switch : public Control {
public:
    static constexpr double kWidth = 79;
    static constexpr double kHeight = 27;

    void initWithFrame(const Rect& frame) override;

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    const Color& onTintColor() const { return onTint_; }
    void setOnTintColor(const Color& color);

    // Where the knob is drawn: 0 off, 1 on.
    double knobPosition() const { return position_; }

    Size sizeThatFits(Size size) const override;
    void drawRect(DrawingContext& context, const Rect& rect) override;
    void connectInterface(InterfaceConnections& connections) override;

protected:
    bool beginTracking(const Touch& touch, const Event& event) override;
    bool continueTracking(const Touch& touch, const Event& event) override;
    void endTracking(const Touch* touch, const Event& event) override;
    void cancelTracking(const Event& event) override;

private:
    void moveKnob(double to, bool animated);

    bool on_ = false;
    double position_ = 0;
    Color onTint_ = Color::rgba(0.0, 0.48, 0.92);
    // Dragging.
    double startX_ = 0;
    double startPosition_ = 0;
    bool moved_ = false;
    // Animating the knob.
    Timer timer_;
    double from_ = 0, to_ = 0;
    TimeInterval started_ = 0;
};

}  // namespace platform
