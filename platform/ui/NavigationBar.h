#pragma once

#include "platform/core/Subscription.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class Button;
class Label;
class NavigationItem;

// The 44-point bar over the screens of a navigation controller. It shows
// the top item: the left item (or a back button naming the item below),
// the title view (or the title) and the right item. A push slides the old
// title and left item towards the left, fading, and the new ones in from
// the right; a pop the other way; the right items fade in place. Its look is drawRect's: a subclass may draw
// its own background (the default is a gradient of the tint colour).
class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;
    static constexpr double kLeftMargin = 5;
    static constexpr double kRightMargin = 6;

    NavigationBar();
    ~NavigationBar() override;
    void initWithFrame(const Rect& frame) override;

    // None: the platform's blue-grey.
    const std::optional<Color>& tintColor() const { return tintColor_; }
    void setTintColor(const std::optional<Color>& color);

    // Bottom to top; the last one shows.
    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated);
    NavigationItem* topItem() const;
    NavigationItem* backItem() const;

    // The back button was tapped (the navigation controller pops).
    std::function<void()> onBack;

    void layoutSubviews() override;
    void connectInterface(InterfaceConnections& connections) override;
    void drawRect(DrawingContext& context, const Rect& rect) override;

    // What shows for the top item now (tests and screens that look for their views).
    View* leftView() const { return left_.get(); }
    View* titleView() const { return title_.get(); }
    View* rightView() const { return right_.get(); }

private:
    enum class Change { None, Fade, Push, Pop };
    void showTopItem(Change change);
    std::shared_ptr<View> makeTitleLabel(const std::string& text);
    double slideDistance(Change change) const;
    void enter(View& view, Change change, bool slides);
    void leave(const std::shared_ptr<View>& view, Change change, bool slides);
    void placeItems();
    std::shared_ptr<View> viewForItemSide(NavigationItem& item, bool left);
    std::shared_ptr<Button> makeBackButton(const std::string& title);
    std::shared_ptr<Button> makeItemButton(const std::string& title, std::function<void()> action);

    std::optional<Color> tintColor_;
    std::vector<std::shared_ptr<NavigationItem>> items_;
    Subscription topObservation_;
    std::shared_ptr<View> left_;
    std::shared_ptr<View> title_;
    std::shared_ptr<View> right_;
    std::shared_ptr<Label> titleLabel_;
};

}  // namespace platform
