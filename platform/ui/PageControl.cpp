/*
 * Draws a centred row of dots and turns a tap into a step of one page. Both page numbers are
 * clamped as they are stored, and dotRect gives drawing and touch handling the same geometry.
 */
#include "platform/ui/PageControl.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace platform {

void PageControl::initWithFrame(const Rect& frame)
{
    Control::initWithFrame(frame);
    setBackgroundColor(Color::clearColor());
}

void PageControl::setNumberOfPages(int pages)
{
    pages_ = std::max(0, pages);
    // Fewer pages pull the current one along: index 4 of five becomes 2 when three remain. With no
    // pages the upper bound stays 0, as clamp needs a valid range.
    current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page)
{
    current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides)
{
    hidesForSinglePage_ = hides;
    setNeedsDisplay();
}

void PageControl::setPageIndicatorTintColor(const Color& color)
{
    dot_ = color;
    setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(const Color& color)
{
    currentDot_ = color;
    setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(int pages)
{
    if (pages <= 0)
        return {0, kDotDiameter};
    // Three pages need 3 * 7 + 2 * 9 = 39 points.
    return {pages * kDotDiameter + (pages - 1) * kDotSpacing, kDotDiameter};
}

Rect PageControl::dotRect(int page) const
{
    Size all = sizeForNumberOfPages(pages_);
    Rect b = bounds();
    // Three pages in a width of 100 start at 50 - 19.5 = 30.5, then 46.5 and 62.5.
    double x = b.midX() - all.width / 2 + page * (kDotDiameter + kDotSpacing);
    return {x, b.midY() - kDotDiameter / 2, kDotDiameter, kDotDiameter};
}

void PageControl::touchesEnded(const TouchSet& touches, const Event& event)
{
    // Read before the base class handles the end of the touch, which may change it.
    bool wasInside = isTouchInside();
    Control::touchesEnded(touches, event);
    if (!isEnabled() || pages_ <= 1 || !wasInside || touches.empty())
        return;
    Point p = touches.front()->locationInView(this);
    Rect dot = dotRect(current_);
    // A tap exactly on the current dot's centre counts as forward.
    int next = p.x < dot.midX() ? current_ - 1 : current_ + 1;
    if (next < 0 || next >= pages_)
        return;
    // The setter sends no event itself, so only taps report a change.
    setCurrentPage(next);
    sendActionsForControlEvents(ControlEventValueChanged);
}

void PageControl::drawRect(DrawingContext& context, const Rect&)
{
    if (pages_ <= 0 || (pages_ == 1 && hidesForSinglePage_))
        return;
    for (int i = 0; i < pages_; ++i) {
        context.setFillColor(i == current_ ? currentDot_ : dot_);
        context.fillEllipse(dotRect(i));
    }
}

void PageControl::connectInterface(InterfaceConnections& c)
{
    Control::connectInterface(c);
    c.property<int>("numberOfPages", [this](int v) { setNumberOfPages(v); });
    c.property<int>("currentPage", [this](int v) { setCurrentPage(v); });
    c.property<bool>("hidesForSinglePage", [this](bool v) { setHidesForSinglePage(v); });
    c.property<Color>("pageIndicatorTintColor", [this](const Color& v) { setPageIndicatorTintColor(v); });
    c.property<Color>("currentPageIndicatorTintColor", [this](const Color& v) { setCurrentPageIndicatorTintColor(v); });
}

}  // namespace platform
