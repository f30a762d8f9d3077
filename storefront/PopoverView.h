#pragma once

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Path.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

// The directions a popover's arrow may point, as bits: up means the bubble
// lies below its view with the arrow on its top edge.
enum PopoverArrowDirection : int {
    PopoverArrowDirectionUp = 1,
    PopoverArrowDirectionDown = 2,
    PopoverArrowDirectionLeft = 4,
    PopoverArrowDirectionRight = 8,
    PopoverArrowDirectionVertical = PopoverArrowDirectionUp | PopoverArrowDirectionDown,
    PopoverArrowDirectionAny = 15,
};

// The colour schemes of a popover's bubble.
enum PopoverTint : int {
    PopoverTintBlack = 1,
    PopoverTintLightGray = 2,
    PopoverTintGreen = 4,
    PopoverTintRed = 8,
};

// A popover's bubble: a rounded body with an arrow on one side pointing at
// `relativeOrigin`, filled with a gradient of its tint under a flat tint,
// outlined in two greys and shadowed. The content's view lies inside the
// body, clear of the arrow.
class PopoverView : public platform::View {
public:
    static constexpr double kArrowHeight = 10;
    static constexpr double kArrowBase = 20;
    static constexpr double kCornerRadius = 10;
    // The outline the gradient and the fill are clipped to, and the outer one.
    static constexpr double kFillBorder = 2;
    static constexpr double kOuterBorder = 1;

    void initWithFrame(const platform::Rect& frame) override;
    ~PopoverView() override;

    // 1, 2, 4 or 8; setting it redraws.
    int arrowDirection() const { return arrowDirection_; }
    void setArrowDirection(int direction);
    // In the bubble's own coordinates.
    platform::Point relativeOrigin() const { return relativeOrigin_; }
    void setRelativeOrigin(platform::Point origin);
    int tint() const { return tint_; }
    void setTint(int tint);
    // The content controller's title; kept, not drawn.
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }

    const std::shared_ptr<platform::View>& contentView() const { return contentView_; }
    void addContentView(std::shared_ptr<platform::View> view);
    // Places the content view in the body for the arrow's side.
    void setupViews();

    // The bubble's outline `border` points inside its bounds, with the arrow
    // on the side of `direction`.
    platform::Path createContentPathWithBorderWidth(double border, int direction) const;
    // Where the arrow's base starts along its side, kept on the straight part
    // of that side (out of the rounded corners).
    double arrowBaseStart(double target, double length, double border) const;
    // The tint's gradient and its flat fill (none for an unknown tint).
    platform::Gradient createGradient() const;
    std::optional<platform::Color> fillColor() const;

    void drawRect(platform::DrawingContext& context, const platform::Rect& rect) override;
    void layoutSubviews() override;
    void setFrame(const platform::Rect& frame) override;
    void setBounds(const platform::Rect& bounds) override;

private:
    int arrowDirection_ = 0;
    std::shared_ptr<platform::View> contentView_;
    std::string title_;
    platform::Point relativeOrigin_;
    int tint_ = PopoverTintBlack;
};
