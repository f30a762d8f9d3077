#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class AlertView;
class Button;

// What an alert tells. A tap on a button: clicked, will dismiss, did
// dismiss, each with the button's index.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView&, int /*buttonIndex*/) {}
    virtual void alertViewCancel(AlertView&) {}
    virtual void willPresentAlertView(AlertView&) {}
    virtual void didPresentAlertView(AlertView&) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView&, int /*buttonIndex*/) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, int /*buttonIndex*/) {}
};

// A modal message over the whole window: a title, a message and buttons.
// The cancel button, when there is one, has index 0 and the other buttons
// follow in order. With two buttons they sit side by side (cancel on the
// left), otherwise one above the other (cancel at the bottom). While shown
// the alert takes every touch; it lives until it is dismissed.
class AlertView : public View {
public:
    static constexpr double kWidth = 284;
    static constexpr TimeInterval kFadeDuration = 0.2;

    // The platform's "init with title, message, delegate, cancel button
    // title and other button titles".
    static std::shared_ptr<AlertView> withTitle(const std::optional<std::string>& title,
        const std::optional<std::string>& message, std::weak_ptr<AlertViewDelegate> delegate,
        const std::optional<std::string>& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles = {});

    AlertView();
    ~AlertView() override;

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const std::string& message() const { return message_; }
    void setMessage(const std::string& message);
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }

    // Answers the new button's index.
    int addButtonWithTitle(const std::string& title);
    int numberOfButtons() const { return static_cast<int>(titles_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(int index);
    int firstOtherButtonIndex() const;

    bool isVisible() const { return visible_; }
    void show();
    // As if the button had been chosen, without "clicked" being told.
    void dismissWithClickedButtonIndex(int index, bool animated);

    // The alerts on screen, oldest first.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();
    // Where a button is, in window coordinates (for tests and scripts).
    std::optional<Rect> buttonFrameInWindow(int index);
    // The box that holds the texts and buttons, in the alert's coordinates.
    Rect boxFrame();

    void layoutSubviews() override;
    void drawRect(DrawingContext& context, const Rect& rect) override;
    std::string textContent() const override { return title_; }
    // Touches outside the buttons stop here.
    void touchesBegan(const TouchSet&, const Event&) override {}
    void touchesEnded(const TouchSet&, const Event&) override {}

private:
    void buttonTapped(int index);
    void rebuildButtons();
    double textHeight() const;
    bool sideBySide() const { return titles_.size() == 2; }

    std::string title_;
    std::string message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> titles_;
    int cancelIndex_ = -1;
    std::vector<std::shared_ptr<Button>> buttons_;
    bool visible_ = false;
    bool dismissing_ = false;
};

}  // namespace platform
