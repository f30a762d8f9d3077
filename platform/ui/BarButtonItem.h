#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class View;

// An item of a navigation bar: a view of the screen's own (the screens of
// this app build theirs), or a titled button the bar draws.
class BarButtonItem {
public:
    using Action = std::function<void()>;

    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
    static std::shared_ptr<BarButtonItem> withTitle(const std::string& title, Action action);

    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view) { customView_ = std::move(view); }
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    // Kept as the screens set it; a custom view's own width is what the bar uses.
    double width() const { return width_; }
    void setWidth(double width) { width_ = width; }
    const Action& action() const { return action_; }
    void setAction(Action action) { action_ = std::move(action); }

private:
    std::shared_ptr<View> customView_;
    std::string title_;
    double width_ = 0;
    Action action_;
};

}  // namespace platform
