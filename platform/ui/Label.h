/*
 * Declares a text view whose style lives in plain fields, read through simple getters and changed
 * through setters that request a redraw. Nothing derived from the text is kept up to date between
 * draws: the fitted font and the text's place are worked out from the fields when needed.
 */
#pragma once

#include "platform/graphics/TextLayout.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>

namespace platform {

// One or more lines of text, drawn vertically centred in the bounds. As on
// the platform, a new label is white and opaque, takes no touches, shows
// one line and truncates its tail.
class Label : public View {
public:
    Label();
    void initWithFrame(const Rect& frame) override;

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    // When none is set, highlighted text keeps the normal text colour.
    const std::optional<Color>& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(const std::optional<Color>& color);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    // 0 means as many as fit.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    const std::optional<Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(const std::optional<Color>& color);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset);
    // Takes effect only while the label is limited to exactly one line.
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool on);
    // In points; 0 or less means no minimum was chosen, and shrinking then stops at 4.
    double minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(double size);

    // Where the text goes within `bounds`.
    Rect textRectForBounds(const Rect& bounds, int lines) const;
    Size sizeThatFits(Size size) const override;
    void drawRect(DrawingContext& context, const Rect& rect) override;
    void connectInterface(InterfaceConnections& connections) override;
    std::string textContent() const override { return text_; }

private:
    Font fittedFont(double width) const;
    void textChanged();

    std::string text_;
    Font font_;
    Color textColor_ = Color::blackColor();
    std::optional<Color> highlightedTextColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    TextAlignment alignment_ = TextAlignment::Left;
    LineBreakMode lineBreakMode_ = LineBreakMode::TailTruncation;
    int numberOfLines_ = 1;
    // None, or an invisible colour, means the text is drawn without a shadow, whatever the offset.
    std::optional<Color> shadowColor_;
    Size shadowOffset_{0, -1};
    bool adjustsFontSize_ = false;
    double minimumFontSize_ = 0;
    // Scratch space that textRectForBounds fills and drawRect paints. It is mutable because the
    // const method has to write it, so calling that method replaces the previous layout.
    mutable TextLayout layout_;
};

}  // namespace platform
