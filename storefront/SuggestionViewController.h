#pragma once

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "service/SuggestionSendInterface.h"
#include "storefront/CustomNavigationItemBar.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class TapGestureRecognizer;
class TextView;
}  // namespace platform

// The feedback form: a text and a contact address, sent to the maker with
// the feedback call. Its layout is the interface file
// "SuggestionViewController"; the settings screen pushes it.
//
// What the user wrote stays in the form until the call succeeds: a failed
// send says so and loses nothing, and a success clears only what was sent
// (text typed while the call was on its way stays). Leaving the screen
// cuts the call in flight from it first, so no answer reaches a screen that
// is gone.
class SuggestionViewController : public platform::ViewController,
                                 public CustomNavigationItemBar,
                                 public SuggestionSendInterfaceDelegate,
                                 public platform::GestureRecognizerDelegate,
                                 public platform::TextFieldDelegate,
                                 public virtual platform::ScrollViewDelegate {
public:
    static constexpr const char* Title = "意见反馈";
    static constexpr const char* AlertTitle = "提示";
    static constexpr const char* AlertButton = "确定";
    static constexpr const char* EmptyMessage = "请不要留空！";
    static constexpr const char* SentMessage = "发送成功！";
    static constexpr const char* FailedMessage = "发送失败！";
    // A tap hides the keyboard only this near the top of the screen's view.
    static constexpr double KeyboardTapLimit = 146;
    // Where the form scrolls while the address is edited, above the keyboard.
    static constexpr double AddressEditingOffset = 120;

    ~SuggestionViewController() override;

    void viewDidLoad() override;
    void connectInterface(platform::InterfaceConnections& connections) override;

    // The send control, and the address field's return key.
    void sendAction();
    void viewTapped(platform::TapGestureRecognizer& recognizer);

    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer, const platform::Touch& touch) override;
    bool textFieldShouldBeginEditing(platform::TextField& textField) override;
    bool textFieldShouldReturn(platform::TextField& textField) override;

    void commitSuggestionSuccessed() override;
    void commitSuggestionFailed() override;

    const std::shared_ptr<platform::TextView>& mTextView() const { return mTextView_; }
    const std::shared_ptr<platform::TextField>& mTextField() const { return mTextField_; }
    const std::shared_ptr<platform::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<SuggestionSendInterface>& sugSendInterface() const { return sugSendInterface_; }

private:
    struct Sent {
        std::string suggestion;
        std::string email;
    };
    void showAlert(const char* message);
    void resignBoth();
    void dropCall();

    std::shared_ptr<platform::TextView> mTextView_;
    std::shared_ptr<platform::TextField> mTextField_;
    std::shared_ptr<platform::ScrollView> scrollView_;
    std::shared_ptr<SuggestionSendInterface> sugSendInterface_;
    std::optional<Sent> sent_;
};
