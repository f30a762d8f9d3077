#pragma once

#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"

namespace platform {

// The turning spinner: twelve spokes, the brightest one stepping round
// while it animates. Stopped, it hides unless told not to.
class ActivityIndicatorView : public View {
public:
    enum class Style { WhiteLarge, White, Gray };

    explicit ActivityIndicatorView(Style style = Style::White);
    void initWithFrame(const Rect& frame) override;
    // A spinner of the style's own size (37 points large, else 20).
    static std::shared_ptr<ActivityIndicatorView> withStyle(Style style);

    Style style() const { return style_; }
    void setStyle(Style style);
    const Color& color() const { return color_; }
    void setColor(const Color& color);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    int step() const { return step_; }

    void didMoveToWindow() override;
    Size sizeThatFits(Size size) const override;
    void drawRect(DrawingContext& context, const Rect& rect) override;
    void connectInterface(InterfaceConnections& connections) override;

private:
    void updateTimer();

    Style style_;
    Color color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
    int step_ = 0;
    Timer timer_;
};

}  // namespace platform
