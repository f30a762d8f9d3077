#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class TapGestureRecognizer;
class TextView;
}  // namespace platform

// The About overlay: the app's fixed About text, its contact details as
// links, over the whole navigation controller view. Loaded as the first
// object of the interface file "AboutUsView" and added over the screen by
// whoever shows it; it holds nobody and nobody needs to hold it, so taking
// it from its superview (a tap on its backdrop, or its close button) ends it.
class AboutUsView : public platform::View {
public:
    static constexpr const char* kFramePicture = "frame.png";
    static constexpr const char* kTitle = "关于";
    static constexpr double kCornerRadius = 3;
    static constexpr platform::Rect kTitleFrame{140, 95, 35, 20};
    // The frame picture stretches only inside this region, in points of the
    // picture view from its top left.
    static constexpr platform::Rect kStretchRegion{100, 100, 50, 100};

    // The About text: lines joined by "\r\n", the contact details from the
    // build's settings (about_product_name, about_company_name,
    // about_telephone, about_email, about_microblog_name, about_microblog_url).
    static std::string aboutText();

    void awakeFromNib() override;
    void connectInterface(platform::InterfaceConnections& connections) override;

    // The frame picture, stretched only in its middle.
    void dealWithPic();
    void viewTapped(platform::TapGestureRecognizer& recognizer);
    void cancleAction(platform::Button& sender);

    const std::shared_ptr<platform::TextView>& mTextView() const { return mTextView_; }
    const std::shared_ptr<platform::ImageView>& mImageView() const { return mImageView_; }
    const std::shared_ptr<platform::View>& mview() const { return mview_; }

private:
    std::shared_ptr<platform::TextView> mTextView_;
    std::shared_ptr<platform::ImageView> mImageView_;
    std::shared_ptr<platform::View> mview_;
};
