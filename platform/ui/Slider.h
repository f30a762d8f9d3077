/*
 * Declares a control that stores one number inside a range and exposes its track and knob
 * geometry. The range setters may move the value and each other, while the grab fields carry a
 * drag from its first touch to its release. Track images take the place of the tints, and the
 * defaults describe a slider at 0 in a range of 0 to 1.
 */
#pragma once

#include "platform/ui/Control.h"

#include <map>
#include <memory>

namespace platform {

class Image;

// A knob dragged along a track between a minimum and a maximum. While the
// knob moves it sends value-changed with each move (continuous, the
// default) or once when let go.
class Slider : public Control {
public:
    static constexpr double kHeight = 23;

    void initWithFrame(const Rect& frame) override;

    double value() const { return value_; }
    // Kept between the minimum and the maximum.
    void setValue(double value, bool animated = false);
    double minimumValue() const { return minimum_; }
    // Can raise the maximum and the value too, so that the three stay in order.
    void setMinimumValue(double value);
    double maximumValue() const { return maximum_; }
    void setMaximumValue(double value);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    const Color& minimumTrackTintColor() const { return minimumTint_; }
    void setMinimumTrackTintColor(const Color& color);
    const Color& maximumTrackTintColor() const { return maximumTint_; }
    void setMaximumTrackTintColor(const Color& color);
    void setThumbImage(std::shared_ptr<const Image> image, unsigned state = ControlStateNormal);
    void setMinimumTrackImage(std::shared_ptr<const Image> image);
    void setMaximumTrackImage(std::shared_ptr<const Image> image);
    // Exact lookup: null when that state has no image of its own, whereas thumbImage tries the
    // normal one next.
    std::shared_ptr<const Image> thumbImageForState(unsigned state) const;
    const std::shared_ptr<const Image>& minimumTrackImage() const { return minimumTrackImage_; }
    const std::shared_ptr<const Image>& maximumTrackImage() const { return maximumTrackImage_; }

    Rect trackRectForBounds(const Rect& bounds) const;
    Rect thumbRectForValue(double value) const;

    Size sizeThatFits(Size size) const override;
    void drawRect(DrawingContext& context, const Rect& rect) override;
    void connectInterface(InterfaceConnections& connections) override;

protected:
    bool beginTracking(const Touch& touch, const Event& event) override;
    bool continueTracking(const Touch& touch, const Event& event) override;
    void endTracking(const Touch* touch, const Event& event) override;

private:
    Size thumbSize() const;
    std::shared_ptr<const Image> thumbImage() const;
    double valueAt(double x) const;

    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 1;
    bool continuous_ = true;
    Color minimumTint_ = Color::rgba(0.17, 0.47, 0.93);
    Color maximumTint_ = Color::whiteColor();
    // Keyed by control state; holds no null entries, since setThumbImage erases instead.
    std::map<unsigned, std::shared_ptr<const Image>> thumbImages_;
    std::shared_ptr<const Image> minimumTrackImage_;
    std::shared_ptr<const Image> maximumTrackImage_;
    // Distance from the knob's left edge to the finger at the grab, which continueTracking
    // subtracts. Negative, down to -12, when the knob is caught just left of its edge.
    double grabOffset_ = 0;
    // Compared with value_ at release when the slider is not continuous.
    double valueAtGrab_ = 0;
};

}  // namespace platform
