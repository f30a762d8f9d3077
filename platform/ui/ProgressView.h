/*
 * Holds the progress, style and two colours that drawRect() paints from; the style is set once, at
 * construction.
 */
#pragma once

#include "platform/ui/View.h"

namespace platform {

// A horizontal bar filled to the progress (0 to 1).
class ProgressView : public View {
public:
    // Default rounds the bar's ends by half its height, Bar leaves them square.
    enum class Style { Default, Bar };
    // Both the height sizeThatFits() answers and the most that drawRect() fills.
    static constexpr double kDefaultHeight = 9;

    explicit ProgressView(Style style = Style::Default);
    void initWithFrame(const Rect& frame) override;

    double progress() const { return progress_; }
    void setProgress(double progress);
    Style style() const { return style_; }
    const Color& progressTintColor() const { return tint_; }
    void setProgressTintColor(const Color& color);
    const Color& trackTintColor() const { return track_; }
    void setTrackTintColor(const Color& color);

    Size sizeThatFits(Size size) const override;
    void drawRect(DrawingContext& context, const Rect& rect) override;
    void connectInterface(InterfaceConnections& connections) override;

private:
    Style style_;
    // Kept within 0 to 1 by setProgress().
    double progress_ = 0;
    Color tint_ = Color::rgba(0.16, 0.48, 0.93);
    Color track_ = Color::white(0.82);
};

}  // namespace platform
