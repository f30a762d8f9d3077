/*
 * Builds and dresses the About overlay once its interface file has been loaded. connectInterface
 * binds the three outlets and the close action, and awakeFromNib then fills whichever outlets are
 * bound, so the binding has to come first. The text is put together from fixed lines and build
 * settings, dealWithPic prepares the frame picture, and both ways of closing end in
 * removeFromSuperview.
 */
#include "storefront/AboutUsView.h"

#include "platform/core/Settings.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextView.h"

namespace {
constexpr const char* kVersionLine = "当前版本号：V2.1.2";
constexpr const char* kFeedbackLine = "给我们提意见：";
constexpr const char* kLineBreak = "\r\n";
constexpr const char* kIndent = "  ";

std::string setting(const char* key) { return platform::Settings::shared().get(key); }
}  // namespace

std::string AboutUsView::aboutText()
{
    std::string product = setting("about_product_name");
    std::string company = setting("about_company_name");
    const std::string lines[] = {
        product,
        kIndent + product + "由" + company + "版权所有。",
        kIndent + std::string("本版本适用于iOS系统的手机（建议固件4.0及以上），在其他系统上使用出现的问题，本公司不承担责任。"),
        kIndent + std::string("下载、安装和使用本软件完全免费，上网产生的流量费用由网络运营商收取。"),
        kVersionLine,
        kFeedbackLine,
        kIndent + std::string("客服电话：") + setting("about_telephone"),
        kIndent + std::string("电子邮件：") + setting("about_email"),
        kIndent + std::string("官方微博：") + setting("about_microblog_name") + " " + setting("about_microblog_url"),
    };
    std::string text;
    for (const auto& line : lines) {
        // The break goes in front of a line, so none trails at the end. An empty product name
        // leaves the text empty after the first round, and the second line then starts the text
        // without a blank line above it.
        if (!text.empty())
            text += kLineBreak;
        text += line;
    }
    return text;
}

void AboutUsView::connectInterface(platform::InterfaceConnections& connections)
{
    View::connectInterface(connections);
    connections.outlet("mTextView", mTextView_);
    connections.outlet("mImageView", mImageView_);
    connections.outlet("mview", mview_);
    connections.action("cancleAction", &AboutUsView::cancleAction);
}

void AboutUsView::awakeFromNib()
{
    View::awakeFromNib();
    if (mTextView_) {
        mTextView_->setDataDetectorTypes(platform::DataDetectorTypeAll);
        mTextView_->layer().setCornerRadius(kCornerRadius);
        mTextView_->setClipsToBounds(true);
        mTextView_->setText(aboutText());
    }

    dealWithPic();

    auto title = View::create<platform::Label>(kTitleFrame);
    title->setText(kTitle);
    title->setTextColor(platform::Color::whiteColor());
    title->setBackgroundColor(platform::Color::clearColor());
    title->setTextAlignment(platform::TextAlignment::Center);
    addSubview(title);

    if (mview_) {
        // Touches still reach what lies under the recogniser's view.
        auto tap = std::make_shared<platform::TapGestureRecognizer>();
        tap->setCancelsTouchesInView(false);
        tap->addTarget(sharedAs<AboutUsView>(), &AboutUsView::viewTapped);
        mview_->addGestureRecognizer(tap);
    }
}

void AboutUsView::dealWithPic()
{
    if (!mImageView_)
        return;
    mImageView_->setImage(platform::Image::named(kFramePicture));
    mImageView_->setBackgroundColor(platform::Color::clearColor());
    platform::Size size = mImageView_->frame().size;
    // The stretch region is divided by this size, so a view without an area keeps its plain
    // picture.
    if (size.width <= 0 || size.height <= 0)
        return;
    // The region is handed over as fractions of the view: in a view of 200 by 400 points, {100,
    // 100, 50, 100} becomes {0.5, 0.25, 0.25, 0.25}.
    mImageView_->setContentStretch({kStretchRegion.x() / size.width, kStretchRegion.y() / size.height,
        kStretchRegion.width() / size.width, kStretchRegion.height() / size.height});
}

void AboutUsView::viewTapped(platform::TapGestureRecognizer&) { removeFromSuperview(); }

void AboutUsView::cancleAction(platform::Button&) { removeFromSuperview(); }
