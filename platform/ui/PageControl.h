#pragma once

#include "platform/ui/Control.h"

namespace platform {

// A row of round dots, one per page, the current one in its own colour,
// centred in the bounds. A tap left or right of the current dot moves one
// page that way and sends value-changed.
class PageControl : public Control {
public:
    static constexpr double kDotDiameter = 7;
    static constexpr double kDotSpacing = 9;  // between two dots' edges

    void initWithFrame(const Rect& frame) override;

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int pages);
    int currentPage() const { return current_; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);
    const Color& pageIndicatorTintColor() const { return dot_; }
    void setPageIndicatorTintColor(const Color& color);
    const Color& currentPageIndicatorTintColor() const { return currentDot_; }
    void setCurrentPageIndicatorTintColor(const Color& color);

    // The size the dots of `pages` pages need.
    static Size sizeForNumberOfPages(int pages);
    // The rectangle of dot `page` in the bounds.
    Rect dotRect(int page) const;

    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void drawRect(DrawingContext& context, const Rect& rect) override;
    void connectInterface(InterfaceConnections& connections) override;

private:
    int pages_ = 0;
    int current_ = 0;
    bool hidesForSinglePage_ = false;
    Color dot_ = Color::white(1, 0.3);
    Color currentDot_ = Color::whiteColor();
};

}  // namespace platform
