/*
 * Runs the font-size panel from loading to closing. Waking from the interface file puts the stored
 * size into the slider and the label; after that, moving the slider rewrites only the label.
 * Confirming reads the number back from the label, stores it and then tells the delegate. Cancel,
 * the tap and confirm all end by taking the panel off its superview.
 */
#include "storefront/SetFontView.h"

#include "platform/core/Sandbox.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "store/SettingsFiles.h"

#include <charconv>

std::shared_ptr<SetFontView> SetFontView::loadFromInterfaceFile(platform::Responder* owner)
{
    return platform::InterfaceFile::loadFirst<SetFontView>(
        InterfaceName, owner, "interface file \"SetFontView\": its first object is not the panel");
}

void SetFontView::connectInterface(platform::InterfaceConnections& c)
{
    View::connectInterface(c);
    c.outlet("mImageView", mImageView_);
    c.outlet("mview", mview_);
    c.outlet("mSlider", mSlider_);
    c.outlet("mLabel", mLabel_);
    c.action("updateValue", &SetFontView::updateValue);
    c.action("viewTapped", &SetFontView::viewTapped);
    c.action("cancleAction", &SetFontView::cancleAction);
    c.action("sendAction", &SetFontView::sendAction);
}

void SetFontView::awakeFromNib()
{
    View::awakeFromNib();
    auto self = sharedAs<SetFontView>();
    if (mSlider_)
        mSlider_->addTarget(self, &SetFontView::updateValue, platform::ControlEventValueChanged);
    if (mImageView_) {
        auto path = platform::Bundle::main().pathForResource(FramePicture, "png");
        auto picture = path ? platform::Image::fromFile(*path) : nullptr;
        mImageView_->setImage(picture ? picture->stretchable(FrameCap, FrameCap) : nullptr);
    }
    // A file without a valid size reads as the default, so the slider never
    // starts outside its range.
    const int size = SettingsFiles::fontSize();
    if (mSlider_) {
        // The range goes in before the value, so that a slider that limits its value does so
        // against 10 to 32 and not against an earlier range.
        mSlider_->setMaximumValue(SettingsFiles::MaximumFontSize);
        mSlider_->setMinimumValue(SettingsFiles::MinimumFontSize);
        mSlider_->setValue(size);
    }
    if (mLabel_)
        mLabel_->setText(std::to_string(size));
    if (mview_) {
        auto tap = std::make_shared<platform::TapGestureRecognizer>();
        // The tap is only watched for: touches still reach the view they landed on.
        tap->setCancelsTouchesInView(false);
        tap->addTarget(self, &SetFontView::viewTapped);
        mview_->addGestureRecognizer(tap);
    }
}

void SetFontView::updateValue(platform::Slider& sender)
{
    // Whole points, toward zero: a knob between 16 and 17 shows 16.
    if (mLabel_)
        mLabel_->setText(std::to_string(static_cast<int>(sender.value())));
}

int SetFontView::shownSize() const
{
    if (mLabel_) {
        const std::string& text = mLabel_->text();
        int size = 0;
        // The whole text has to be a number: "17" gives 17, while "17pt" stops early and an empty
        // text is an error, and both fall back to the slider.
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
        if (error == std::errc() && end == text.data() + text.size())
            return size;
    }
    // Cut toward zero as in updateValue, so 16.8 gives 16 from either source.
    return mSlider_ ? static_cast<int>(mSlider_->value()) : SettingsFiles::DefaultFontSize;
}

void SetFontView::viewTapped(platform::TapGestureRecognizer&) { removeFromSuperview(); }

void SetFontView::cancleAction(platform::Button&) { removeFromSuperview(); }

void SetFontView::sendAction(platform::Button&)
{
    // The delegate may drop its last hold on the panel.
    auto keep = sharedAs<SetFontView>();
    // Read once, so the file and the delegate get the same number.
    const int size = shownSize();
    SettingsFiles::setFontSize(size);
    // The panel holds its delegate weakly; one that is already gone is skipped, and the size is
    // stored all the same.
    if (auto target = delegate_.lock())
        target->setFontDidFinished(std::to_string(size));
    removeFromSuperview();
}
