#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class Responder;
class Slider;
class TapGestureRecognizer;
}  // namespace platform

// Told when the user confirms a size in the font-size panel.
class SetFontViewDelegate {
public:
    virtual ~SetFontViewDelegate() = default;
    // `size` is the size as the panel shows it, "10" to "32"; the font file
    // already holds it when this is called.
    virtual void setFontDidFinished(const std::string& size) = 0;
};

// The font-size panel: a slider from 10 to 32 points over the current
// screen. It opens on the size of "SetFont.plist" (17 when the file has no
// valid size); the confirm button writes the shown size to that file and
// tells the delegate; cancel, or a tap on the dimmed area, closes it and
// writes nothing. The panel removes itself from its superview in each case.
//
// Whoever opens it loads the interface file with itself as owner, may set a
// delegate (not kept), gives it a frame and adds it:
//
//   auto panel = SetFontView::loadFromInterfaceFile(this);
//   if (panel) {
//       panel->setDelegate(weakAs<SetFontViewDelegate>());   // optional
//       panel->setFrame({0, 0, panel->frame().width(), height});
//       view()->addSubview(panel);
//   }
//
// Its layout keeps the panel in the middle of whatever frame it is given.
class SetFontView : public platform::View {
public:
    static constexpr const char* InterfaceName = "SetFontView";
    // The panel's picture (bundle file "frame.png"), stretched about 15-point caps.
    static constexpr const char* FramePicture = "frame";
    static constexpr int FrameCap = 15;

    // The first object of the interface file, loaded with `owner` as the
    // file's owner; null, with the reason on stderr, when the file fails.
    static std::shared_ptr<SetFontView> loadFromInterfaceFile(platform::Responder* owner);

    void awakeFromNib() override;
    void connectInterface(platform::InterfaceConnections& connections) override;

    // The slider moved: the label shows its whole number of points.
    void updateValue(platform::Slider& sender);
    // A tap on the dimmed area, and the cancel button: close, write nothing.
    void viewTapped(platform::TapGestureRecognizer& recognizer);
    void cancleAction(platform::Button& sender);
    // The confirm button: write the shown size, tell the delegate, close.
    void sendAction(platform::Button& sender);

    std::shared_ptr<SetFontViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SetFontViewDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::shared_ptr<platform::ImageView>& mImageView() const { return mImageView_; }
    const std::shared_ptr<platform::View>& mview() const { return mview_; }
    const std::shared_ptr<platform::Slider>& mSlider() const { return mSlider_; }
    const std::shared_ptr<platform::Label>& mLabel() const { return mLabel_; }

private:
    // The size the label shows.
    int shownSize() const;

    std::shared_ptr<platform::ImageView> mImageView_;
    std::shared_ptr<platform::View> mview_;
    std::shared_ptr<platform::Slider> mSlider_;
    std::shared_ptr<platform::Label> mLabel_;
    std::weak_ptr<SetFontViewDelegate> delegate_;
};
