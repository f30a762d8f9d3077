#pragma once

#include "platform/core/Subscription.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Observers.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class View;

// What a screen shows in the navigation bar while it is on top: a title (or
// a view in its place) and the items on the left and on the right. Without
// a left item a pushed screen gets a back button.
class NavigationItem {
public:
    NavigationItem() = default;
    NavigationItem(const NavigationItem&) = delete;
    NavigationItem& operator=(const NavigationItem&) = delete;

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const std::shared_ptr<View>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> view);
    const std::shared_ptr<BarButtonItem>& leftBarButtonItem() const { return left_; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    const std::shared_ptr<BarButtonItem>& rightBarButtonItem() const { return right_; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    // What the back button of the next screen says (default: this title).
    const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides);

    // The bar showing the item follows its changes.
    [[nodiscard]] Subscription observe(std::function<void()> observer) { return observers_.add(std::move(observer)); }

private:
    void changed() { observers_.notify(); }

    std::string title_;
    std::shared_ptr<View> titleView_;
    std::shared_ptr<BarButtonItem> left_;
    std::shared_ptr<BarButtonItem> right_;
    std::shared_ptr<BarButtonItem> back_;
    bool hidesBackButton_ = false;
    Observers<> observers_;
};

}  // namespace platform
