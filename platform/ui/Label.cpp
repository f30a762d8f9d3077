/*
 * Stores a label's text and style, and turns them into laid-out text when it is drawn or measured.
 * Setters record a value and ask for a redraw, with no layout work of their own. Drawing picks a
 * font that fits, lays the text out, centres it vertically and then paints that same layout, so
 * the layout step has to come before the painting. Measuring for a preferred size uses a separate
 * layout and leaves the one for drawing alone.
 */
#include "platform/ui/Label.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/ui/InterfaceConnections.h"

#include <cmath>

namespace platform {

Label::Label()
    : font_(Font::systemFont(17))
{
}

void Label::initWithFrame(const Rect& frame)
{
    View::initWithFrame(frame);
    setBackgroundColor(Color::whiteColor());
    setUserInteractionEnabled(false);
    setClipsToBounds(false);
}

// Asking for a redraw is enough, because drawRect lays the text out afresh and no older layout has
// to be cleared.
void Label::textChanged()
{
    setNeedsDisplay();
}

// Setting the same text again returns early and causes no redraw.
void Label::setText(const std::string& text)
{
    if (text == text_)
        return;
    text_ = text;
    textChanged();
}

void Label::setFont(const Font& font)
{
    font_ = font;
    textChanged();
}

void Label::setTextColor(const Color& color)
{
    textColor_ = color;
    setNeedsDisplay();
}

void Label::setHighlightedTextColor(const std::optional<Color>& color)
{
    highlightedTextColor_ = color;
    setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void Label::setEnabled(bool enabled)
{
    enabled_ = enabled;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    alignment_ = alignment;
    textChanged();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    lineBreakMode_ = mode;
    textChanged();
}

// Negative counts become 0, which stands for as many lines as fit.
void Label::setNumberOfLines(int lines)
{
    numberOfLines_ = std::max(0, lines);
    textChanged();
}

void Label::setShadowColor(const std::optional<Color>& color)
{
    shadowColor_ = color;
    setNeedsDisplay();
}

void Label::setShadowOffset(Size offset)
{
    shadowOffset_ = offset;
    setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool on)
{
    adjustsFontSize_ = on;
    textChanged();
}

void Label::setMinimumFontSize(double size)
{
    minimumFontSize_ = size;
    textChanged();
}

// Shrinks the font a point at a time until the text fits on one line. From 17 points with a
// minimum of 10 it tries 16, 15 and so on, and stops at 10 even if the text is still too wide.
// Without a minimum the floor is 4 points.
Font Label::fittedFont(double width) const
{
    if (!adjustsFontSize_ || numberOfLines_ != 1 || width <= 0)
        return font_;
    Font font = font_;
    double smallest = minimumFontSize_ > 0 ? minimumFontSize_ : 4;
    while (font.pointSize() > smallest && TextLayout::measure(text_, font).width > width)
        font = font.withSize(std::max(smallest, font.pointSize() - 1));
    return font;
}

// Besides returning the rectangle this fills layout_, which drawRect paints. Text 20 points high
// in bounds 40 high starts 10 points down; text taller than the bounds sticks out equally above
// and below.
Rect Label::textRectForBounds(const Rect& bounds, int lines) const
{
    Font font = fittedFont(bounds.width());
    layout_.set(text_, font, bounds.width(), lines == 1 ? 0 : bounds.height(), lineBreakMode_, alignment_, lines);
    Size size = layout_.size();
    return {bounds.x(), bounds.y() + (bounds.height() - size.height) / 2, bounds.width(), size.height};
}

// Measures with the full-size font, never the shrunk one. A single line ignores the offered size,
// so the caller must cap the width itself.
Size Label::sizeThatFits(Size size) const
{
    if (text_.empty())
        return {0, 0};
    if (numberOfLines_ == 1)
        return TextLayout::measure(text_, font_);
    // A width or height of 0 or less counts as unlimited, for which 1e6 points stands in.
    Size room{size.width > 0 ? size.width : 1e6, size.height > 0 ? size.height : 1e6};
    TextLayout layout;
    layout.set(text_, font_, room.width, room.height, lineBreakMode_, TextAlignment::Left, numberOfLines_);
    return layout.size();
}

void Label::drawRect(DrawingContext& context, const Rect& rect)
{
    if (text_.empty())
        return;
    Rect textRect = textRectForBounds(rect, numberOfLines_);
    Color color = textColor_;
    if (highlighted_ && highlightedTextColor_)
        color = *highlightedTextColor_;
    // Dimming comes after the colour is chosen, so highlighted text fades too: an alpha of 1
    // becomes 0.44, and 0.5 becomes 0.22.
    if (!enabled_)
        color = color.withAlpha(color.alpha * 0.44);
    std::optional<TextShadow> shadow;
    if (shadowColor_ && !shadowColor_->isInvisible())
        shadow = TextShadow{*shadowColor_, shadowOffset_};
    layout_.draw(context, textRect.origin, color, shadow);
}

// Values go through the public setters, so they get the same clamping and redraws as values set
// from code.
void Label::connectInterface(InterfaceConnections& c)
{
    View::connectInterface(c);
    c.property<std::string>("text", [this](const std::string& v) { setText(v); });
    c.property<Font>("font", [this](const Font& v) { setFont(v); });
    c.property<Color>("textColor", [this](const Color& v) { setTextColor(v); });
    c.property<Color>("highlightedTextColor", [this](const Color& v) { setHighlightedTextColor(v); });
    c.choiceProperty<TextAlignment>("textAlignment", InterfaceValue::textAlignments(), [this](TextAlignment v) { setTextAlignment(v); });
    c.property<int>("numberOfLines", [this](int v) { setNumberOfLines(v); });
    c.choiceProperty<LineBreakMode>("lineBreakMode",
        {{"wordWrap", LineBreakMode::WordWrap}, {"characterWrap", LineBreakMode::CharacterWrap},
            {"clip", LineBreakMode::Clip}, {"headTruncation", LineBreakMode::HeadTruncation},
            {"tailTruncation", LineBreakMode::TailTruncation}, {"middleTruncation", LineBreakMode::MiddleTruncation}},
        [this](LineBreakMode v) { setLineBreakMode(v); });
    c.property<Color>("shadowColor", [this](const Color& v) { setShadowColor(v); });
    c.property<Size>("shadowOffset", [this](const Size& v) { setShadowOffset(v); });
    c.property<bool>("adjustsFontSizeToFitWidth", [this](bool v) { setAdjustsFontSizeToFitWidth(v); });
    c.property<double>("minimumFontSize", [this](double v) { setMinimumFontSize(v); });
    c.property<bool>("enabled", [this](bool v) { setEnabled(v); });
}

}  // namespace platform
