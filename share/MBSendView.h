#pragma once

#include "platform/core/Subscription.h"
#include "platform/ui/TextView.h"
#include "share/MBEngine.h"
#include "share/MBOverlayView.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
struct Notification;
}  // namespace platform

class MBSendView;

// Told about a compose panel, on the main run loop. Every operation is
// optional. The panel does not keep its delegate alive.
class MBSendViewDelegate {
public:
    virtual ~MBSendViewDelegate() = default;
    virtual void sendViewWillAppear(MBSendView&) {}
    virtual void sendViewDidAppear(MBSendView&) {}
    virtual void sendViewWillDisappear(MBSendView&) {}
    virtual void sendViewDidDisappear(MBSendView&) {}
    // The post was taken by the service.
    virtual void sendViewDidFinishSending(MBSendView&, int /*type*/) {}
    // The post failed: transport, an unusable answer or the service's error.
    virtual void sendViewDidFailWithError(MBSendView&, const MBError&, int /*type*/) {}
    // Nothing was posted: there was no sign-in.
    virtual void sendViewNotAuthorized(MBSendView&) {}
    // Nothing was posted: the token had expired, and the stored sign-in is gone.
    virtual void sendViewAuthorizeExpired(MBSendView&) {}
};

// The compose panel, laid over the whole window: the text to post in an
// editable field, the picture as a framed thumbnail that can be removed, a
// counter of the units left out of 140 and the buttons to close and to
// send. Sending posts through the panel's own engine and closes the panel
// at once; the outcome reaches the delegate later, and the panel keeps
// itself alive until then. Type 0 is the microblog service; a panel of any
// other type has no engine and no title, and its send button only closes it.
//
//   auto panel = MBSendView::create(key, secret, text, picture, 0);
//   panel->setDelegate(self);   // a weak link
//   panel->show(true);
class MBSendView : public MBOverlayView, public platform::TextViewDelegate, public MBEngineDelegate {
public:
    static constexpr int MicroblogType = 0;
    // The units a status may hold.
    static constexpr int MaxUnits = 140;
    // How far the panel rises in portrait while the keyboard is up.
    static constexpr double KeyboardLift = 51;

    // Where everything goes for an orientation, with the keyboard up or
    // down, W x H being the application frame's size. Frames are in the
    // panel's coordinates but the panel's own, which is in the overlay's.
    struct Layout {
        platform::Rect panel;
        std::string backgroundName;
        platform::Rect background;
        platform::Rect textField;
        platform::Point thumbnailCentre;
        platform::Rect counter;
        platform::Rect clearText;
        platform::Rect send;
        platform::Point titleCentre;
    };
    static Layout layoutFor(Orientation orientation, bool keyboardUp, double w, double h);

    // The overlay over the key window's application frame, built with
    // initWithAppKey().
    static std::shared_ptr<MBSendView> create(const std::string& appKey, const std::string& appSecret,
        const std::string& text, std::shared_ptr<const platform::Image> image, int type);

    // Builds the panel; type 0 also makes its engine, which loads the stored sign-in.
    void initWithAppKey(const std::string& appKey, const std::string& appSecret, const std::string& text,
        std::shared_ptr<const platform::Image> image, int type);
    ~MBSendView() override;

    std::shared_ptr<MBSendViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MBSendViewDelegate> delegate) { delegate_ = std::move(delegate); }
    int type() const { return type_; }

    const std::shared_ptr<platform::ImageView>& panelImageView() const { return panelImageView_; }
    const std::shared_ptr<platform::Button>& closeButton() const { return closeButton_; }
    const std::shared_ptr<platform::Button>& sendButton() const { return sendButton_; }
    const std::shared_ptr<platform::Button>& clearTextButton() const { return clearTextButton_; }
    const std::shared_ptr<platform::Button>& clearImageButton() const { return clearImageButton_; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::TextView>& contentTextView() const { return contentTextView_; }
    const std::shared_ptr<platform::Label>& wordCountLabel() const { return wordCountLabel_; }
    const std::shared_ptr<platform::ImageView>& contentImageView() const { return contentImageView_; }
    const std::shared_ptr<const platform::Image>& contentImage() const { return contentImage_; }
    const std::shared_ptr<MBEngine>& engine() const { return mb_engine_; }
    bool isKeyboardShowing() const { return isKeyboardShowing_; }
    // A post has gone out and its answer has not come yet.
    bool isSending() const { return static_cast<bool>(sendingSelf_); }

    // Lays out for the status bar's orientation and lays the overlay on top
    // of the key window (or the first window); animated, the panel bounces in.
    void show(bool animated);
    // Fades out in 0.3 s (or at once) and leaves the window. Hiding a
    // panel that is hidden or fading already does nothing.
    void hide(bool animated);

    // Button actions (touch up inside).
    void onCloseButtonTouched();
    void onSendButtonTouched();
    void onClearTextButtonTouched();
    void onClearImageButtonTouched();

    // Recounts the text: the counter shows the units left (red below 0)
    // and the send button is enabled while nothing is over.
    void calculateTextLength();
    // The units of a text: 1 for each UTF-16 unit that alone takes three
    // bytes of UTF-8 (Chinese characters, full-width forms), 0.5 for any
    // other (ASCII, the two-byte range, each half of a surrogate pair),
    // rounded up.
    static int textLength(const std::string& text);

    // TextViewDelegate
    void textViewDidChange(platform::TextView& textView) override;
    bool textViewShouldChangeTextInRange(platform::TextView&, platform::TextRange, const std::string&) override
    {
        return true;
    }

    // MBEngineDelegate: the post's outcome, passed on with the type.
    void engineRequestDidSucceedWithResult(MBEngine& engine, const nlohmann::json& result) override;
    void engineRequestDidFailWithError(MBEngine& engine, const MBError& error) override;
    void engineNotAuthorized(MBEngine& engine) override;
    void engineAuthorizeExpired(MBEngine& engine) override;

    // Animation and clean-up steps.
    void allAnimationsStopped() override;
    void hideAndCleanUp() override;
    void addObservers();
    void removeObservers();
    // The empty-text alert.
    void showAlert(const std::string& message);

    // Layout.
    void sizeToFitOrientation(Orientation orientation);
    void deviceOrientationDidChange(const platform::Notification& notification);
    void keyboardWillShow(const platform::Notification& notification);
    void keyboardWillHide(const platform::Notification& notification);

private:
    void applyLayout(const Layout& layout);
    // Moves the panel to the layout for the keyboard's new state.
    void followKeyboard();
    void placeClearImageButton();
    // Tells the delegate a post's outcome, then lets the panel go.
    void postEnded(const std::function<void(MBSendViewDelegate&)>& tell);

    std::shared_ptr<platform::ImageView> panelImageView_;
    std::shared_ptr<platform::Button> closeButton_;
    std::shared_ptr<platform::Button> sendButton_;
    std::shared_ptr<platform::Button> clearTextButton_;
    std::shared_ptr<platform::Button> clearImageButton_;
    std::shared_ptr<platform::Label> titleLabel_;
    std::shared_ptr<platform::TextView> contentTextView_;
    std::shared_ptr<platform::Label> wordCountLabel_;
    std::shared_ptr<platform::ImageView> contentImageView_;
    std::shared_ptr<const platform::Image> contentImage_;
    bool isKeyboardShowing_ = false;
    std::weak_ptr<MBSendViewDelegate> delegate_;
    int type_ = MicroblogType;
    std::shared_ptr<MBEngine> mb_engine_;

    bool hiding_ = false;
    bool observing_ = false;
    platform::Subscription orientationObservation_;
    platform::Subscription keyboardShowObservation_;
    platform::Subscription keyboardHideObservation_;
    // Held while a post is out, so that its answer still reaches the
    // delegate after the panel has left the window.
    std::shared_ptr<MBSendView> sendingSelf_;
};
