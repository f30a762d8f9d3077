/*
 * Builds the compose panel and runs it from show() to the end of a post. One function computes the
 * positions for an orientation and keyboard state; rotation and keyboard notices, watched only
 * while the panel is up, apply them again. Edits lead to a recount that colours the counter and
 * enables or disables sending. Sending hands the text and picture to the engine and hides the
 * panel at once, so the outcome usually arrives when the panel is off the window. A reference the
 * panel holds to itself bridges that gap, and the delegate is told last.
 */
#include "share/MBSendView.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <cmath>

using platform::AffineTransform;
using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

// The opacity of the black laid over the window, since Color::white(0, a) is black at alpha a.
constexpr double kDimAlpha = 0.6;
constexpr double kKeyboardSeconds = 0.3;
// As long as the status bar takes to turn.
constexpr double kRotationSeconds = 0.3;
// The thumbnail: a wide picture is made this wide, any other this high.
constexpr double kThumbnailWidth = 120;
constexpr double kThumbnailHeight = 80;
constexpr double kThumbnailBorder = 5;
constexpr double kSmallButton = 30;

std::string localized(const std::string& text) { return platform::Bundle::main().localizedString(text); }

// Centre (144, 27) with size 140 x 30 gives the frame {74, 12, 140, 30}.
Rect centredRect(Point centre, double w, double h) { return {centre.x - w / 2, centre.y - h / 2, w, h}; }

std::shared_ptr<platform::Button> glowingButton(const Rect& frame)
{
    auto button = platform::Button::withType(platform::Button::Type::Custom, frame);
    button->setShowsTouchWhenHighlighted(true);
    return button;
}

// The close and send buttons: a white bold title on the button picture.
std::shared_ptr<platform::Button> titledButton(const Rect& frame, const std::string& title)
{
    auto button = glowingButton(frame);
    button->setTitle(localized(title));
    button->setTitleColor(Color::whiteColor());
    button->titleLabel()->setFont(platform::Font::boldSystemFont(13));
    button->setBackgroundImage(platform::Image::named("btn.png"));
    return button;
}

}  // namespace

// --- Counting -------------------------------------------------------------------

int MBSendView::textLength(const std::string& text)
{
    // Counted in halves. A character of one or two bytes of UTF-8 is one
    // UTF-16 unit of 0.5; one of three bytes is one unit of 1; one of four
    // bytes is a surrogate pair, two units of 0.5.
    long halves = 0;
    // Each pass consumes either one whole character or one stray byte, so the loop ends on
    // malformed text too.
    size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the sequence length: 0xE4 shifted right by 4 is 0xE,
        // hence three bytes. A continuation byte in the lead position matches no pattern and
        // yields 0.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
        // The bounds check comes first, so the loop below never reads past the end when the text
        // stops in mid-character.
        bool whole = length > 0 && i + length <= text.size();
        for (size_t k = 1; whole && k < length; ++k)
            whole = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
        if (!whole) {
            // A stray byte shows as the replacement character, of three bytes.
            halves += 2;
            ++i;
            continue;
        }
        halves += length <= 2 ? 1 : 2;
        i += length;
    }
    // Adding one before halving rounds up: one ASCII letter is 1 half and counts 1, a Chinese
    // character plus a letter is 3 halves and counts 2. So 280 ASCII letters just fit in 140
    // units, and 281 make 141.
    return static_cast<int>((halves + 1) / 2);
}

// Reads the text field and writes the label and the send button, so the three must exist before
// the first call. Empty text leaves 140 units and keeps the button enabled; onSendButtonTouched()
// deals with that case.
void MBSendView::calculateTextLength()
{
    int left = MaxUnits - textLength(contentTextView_->text());
    wordCountLabel_->setText(std::to_string(left));
    wordCountLabel_->setTextColor(left >= 0 ? Color::darkGrayColor() : Color::redColor());
    sendButton_->setEnabled(left >= 0);
}

// --- Building -------------------------------------------------------------------

MBSendView::Layout MBSendView::layoutFor(Orientation orientation, bool keyboardUp, double w, double h)
{
    if (isLandscape(orientation)) {
        // The braces fill Layout by position, so reordering its fields means reordering the values
        // here and in the portrait case.
        Layout layout{{16, 10, w - 12, 280}, "bg_land.png", {0, 0, 448, 280}, {13, 50, 402, 110}, {224, 215},
            {314, 160, 30, 30}, {344, 161, 30, 30}, {385, 13, 48, 30}, {224, 27}};
        // In landscape the panel stays put. The field shrinks from 110 to 60 high, and the
        // counter, its clear button and the thumbnail move up by 60, for example from 160 to 100.
        if (keyboardUp) {
            layout.textField = {13, 50, 422, 60};
            layout.thumbnailCentre = {224, 155};
            layout.counter = {314, 100, 30, 30};
            layout.clearText = {344, 101, 30, 30};
        }
        return layout;
    }
    Layout layout{{16, 63, 288, h - 125}, "bg.png", {0, 0, 288, 335}, {13, 60, 262, 130}, {144, 260},
        {210, 190, 30, 30}, {240, 191, 30, 30}, {225, 13, 48, 30}, {144, 27}};
    // A negative inset grows the panel at both ends: its top goes from 63 to 12. The other frames
    // are relative to the panel, so they rise with it unchanged.
    if (keyboardUp)
        layout.panel = layout.panel.insetBy(0, -KeyboardLift);
    return layout;
}

// Two steps are needed because initWithAppKey() takes shared and weak links to the view, which
// must already be owned by a shared pointer by then.
std::shared_ptr<MBSendView> MBSendView::create(const std::string& appKey, const std::string& appSecret,
    const std::string& text, std::shared_ptr<const platform::Image> image, int type)
{
    auto view = View::create<MBSendView>(initialFrame());
    view->initWithAppKey(appKey, appSecret, text, std::move(image), type);
    return view;
}

void MBSendView::initWithAppKey(const std::string& appKey, const std::string& appSecret, const std::string& text,
    std::shared_ptr<const platform::Image> image, int type)
{
    type_ = type;
    double h = frame().height();
    setBackgroundColor(Color::clearColor());
    setOpaque(false);
    setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    // For other types mb_engine_ stays null, so code that uses it has to check first.
    if (type_ == MicroblogType) {
        mb_engine_ = std::make_shared<MBEngine>(appKey, appSecret);
        mb_engine_->setDelegate(weakAs<MBEngineDelegate>());
    }
    auto self = sharedAs<MBSendView>();

    panelView_ = View::create({16, 73, 288, h - 125});
    addSubview(panelView_);
    panelImageView_ = View::create<platform::ImageView>({0, 0, 288, 335});
    if (auto background = platform::Image::named("sendView_bg.png"))
        panelImageView_->setImage(background->stretchable(18, 18));
    panelView_->addSubview(panelImageView_);

    // Layout has no entry for this button, so the frame given here is the one it keeps in both
    // orientations.
    closeButton_ = titledButton({15, 13, 48, 30}, "关闭");
    closeButton_->addTarget(self, &MBSendView::onCloseButtonTouched, platform::ControlEventTouchUpInside);
    panelView_->addSubview(closeButton_);

    titleLabel_ = View::create<platform::Label>(centredRect({144, 27}, 140, 30));
    titleLabel_->setText(type_ == MicroblogType ? localized("微博") : std::string());
    titleLabel_->setTextColor(Color::blackColor());
    titleLabel_->setTextAlignment(platform::TextAlignment::Center);
    titleLabel_->setFont(platform::Font::systemFont(19));
    titleLabel_->setShadowColor(Color::whiteColor());
    titleLabel_->setShadowOffset({0, 1});
    titleLabel_->setBackgroundColor(Color::clearColor());
    panelView_->addSubview(titleLabel_);

    sendButton_ = titledButton({225, 13, 48, 30}, "发送");
    sendButton_->setTitleColor(Color::grayColor(), platform::ControlStateDisabled);
    sendButton_->addTarget(self, &MBSendView::onSendButtonTouched, platform::ControlEventTouchUpInside);
    panelView_->addSubview(sendButton_);

    contentTextView_ = View::create<platform::TextView>({13, 60, 262, 130});
    contentTextView_->setEditable(true);
    contentTextView_->setText(text);
    contentTextView_->setBackgroundColor(Color::clearColor());
    contentTextView_->setFont(platform::Font::systemFont(16));
    contentTextView_->setDelegate(weakAs<platform::TextViewDelegate>());
    panelView_->addSubview(contentTextView_);

    wordCountLabel_ = View::create<platform::Label>({210, 190, 30, 30});
    wordCountLabel_->setTextColor(Color::darkGrayColor());
    wordCountLabel_->setFont(platform::Font::systemFont(16));
    wordCountLabel_->setTextAlignment(platform::TextAlignment::Center);
    wordCountLabel_->setBackgroundColor(Color::clearColor());
    panelView_->addSubview(wordCountLabel_);

    clearTextButton_ = glowingButton({240, 191, 30, 30});
    clearTextButton_->setImage(platform::Image::named("delete.png"));
    clearTextButton_->addTarget(self, &MBSendView::onClearTextButtonTouched, platform::ControlEventTouchUpInside);
    panelView_->addSubview(clearTextButton_);

    // Runs once the field, the send button and the counter exist, so a starting text that is too
    // long disables sending from the outset.
    calculateTextLength();

    // Without a usable picture the image, the thumbnail and its button stay null, and later code
    // tests for that. The size test also keeps the divisions below from dividing by zero.
    if (!image || image->size().width <= 0 || image->size().height <= 0)
        return;
    contentImage_ = std::move(image);
    platform::Size size = contentImage_->size();
    // The other side follows in proportion: 3000 x 1000 becomes 120 x 40, 600 x 800 becomes 60 x
    // 80, and a square becomes 80 x 80.
    platform::Size thumbnail = size.width > size.height
        ? platform::Size{kThumbnailWidth, size.height * kThumbnailWidth / size.width}
        : platform::Size{size.width * kThumbnailHeight / size.height, kThumbnailHeight};
    contentImageView_ = View::create<platform::ImageView>(centredRect({144, 260}, thumbnail.width, thumbnail.height));
    contentImageView_->setImage(contentImage_);
    contentImageView_->layer().setBorderColor(Color::whiteColor());
    contentImageView_->layer().setBorderWidth(kThumbnailBorder);
    contentImageView_->layer().setShadowColor(Color::blackColor());
    contentImageView_->layer().setShadowOpacity(0.5);
    contentImageView_->layer().setShadowRadius(3);
    contentImageView_->layer().setShadowOffset({0, 0});
    panelView_->addSubview(contentImageView_);

    clearImageButton_ = glowingButton({0, 0, kSmallButton, kSmallButton});
    clearImageButton_->setImage(platform::Image::named("close.png"));
    clearImageButton_->addTarget(self, &MBSendView::onClearImageButtonTouched, platform::ControlEventTouchUpInside);
    panelView_->addSubview(clearImageButton_);
    placeClearImageButton();
}

// The engine and the text view are shared objects that may outlive the panel, so their links back
// to it are cut. The null tests cover a panel that was never initialised or has no engine.
MBSendView::~MBSendView()
{
    removeObservers();
    if (mb_engine_)
        mb_engine_->setDelegate({});
    if (contentTextView_)
        contentTextView_->setDelegate({});
}

// Centres the button on the thumbnail's top right corner, so it must run after each move of the
// thumbnail. A 120 x 80 thumbnail centred at (144, 260) puts it at (204, 220).
void MBSendView::placeClearImageButton()
{
    if (!contentImageView_ || !clearImageButton_)
        return;
    Rect thumbnail = contentImageView_->frame();
    clearImageButton_->setCenter({thumbnail.maxX(), thumbnail.minY()});
}

// --- Layout ---------------------------------------------------------------------

void MBSendView::applyLayout(const Layout& layout)
{
    // The title and the thumbnail are only re-centred, so they keep the sizes they were built
    // with.
    panelView_->setFrame(layout.panel);
    panelImageView_->setFrame(layout.background);
    contentTextView_->setFrame(layout.textField);
    wordCountLabel_->setFrame(layout.counter);
    clearTextButton_->setFrame(layout.clearText);
    sendButton_->setFrame(layout.send);
    titleLabel_->setCenter(layout.titleCentre);
    if (contentImageView_)
        contentImageView_->setCenter(layout.thumbnailCentre);
    placeClearImageButton();
}

// The order matters: a frame is only meaningful under the identity transform, so the old rotation
// is removed before the frames are set and the new one is applied last.
void MBSendView::sizeToFitOrientation(Orientation orientation)
{
    setTransform(AffineTransform::identity());
    Rect app = applicationFrame();
    setFrame(app);
    Layout layout = layoutFor(orientation, isKeyboardShowing_, app.width(), app.height());
    applyLayout(layout);
    // The background picture follows the orientation; the keyboard moves nothing else of it.
    panelImageView_->setImage(platform::Image::named(layout.backgroundName));
    // Rounding up keeps the centre on a whole point: a width of 375 gives 188, not 187.5.
    setCenter({app.x() + std::ceil(app.width() / 2), app.y() + std::ceil(app.height() / 2)});
    setTransform(transformForOrientation(orientation));
    // followKeyboard() lays out for this value, so it must match the transform just applied.
    previousOrientation_ = orientation;
}

void MBSendView::deviceOrientationDidChange(const platform::Notification&)
{
    Orientation orientation = currentOrientation();
    if (!shouldRotateToOrientation(orientation))
        return;
    // The block holds only a weak link, so it does nothing if the panel has gone before it runs.
    std::weak_ptr<MBSendView> weak = sharedAs<MBSendView>();
    View::animate(kRotationSeconds, 0, platform::AnimationOptionCurveEaseInOut, [weak, orientation] {
        if (auto self = weak.lock())
            self->sizeToFitOrientation(orientation);
    });
}

void MBSendView::keyboardWillShow(const platform::Notification&)
{
    // A repeated notice while the keyboard is up starts no second animation.
    if (isKeyboardShowing_)
        return;
    // Set before followKeyboard(), which picks the layout from this flag.
    isKeyboardShowing_ = true;
    followKeyboard();
}

void MBSendView::keyboardWillHide(const platform::Notification&)
{
    isKeyboardShowing_ = false;
    followKeyboard();
}

void MBSendView::followKeyboard()
{
    // A tablet's panel leaves room enough for its keyboard.
    if (platform::Device::userInterfaceIdiom() == platform::Device::Idiom::Pad)
        return;
    Rect app = applicationFrame();
    // Uses the orientation last laid out, not the device's present one, so the frames agree with
    // the rotation in force.
    Layout layout = layoutFor(previousOrientation_, isKeyboardShowing_, app.width(), app.height());
    View::animate(kKeyboardSeconds, [this, layout] { applyLayout(layout); });
}

// --- Showing and hiding -----------------------------------------------------------

void MBSendView::show(bool animated)
{
    // Keeps the panel alive through the delegate calls below, even if the delegate drops its own
    // reference.
    auto keep = sharedAs<MBSendView>();
    sizeToFitOrientation(currentOrientation());
    // With no window to hold it the panel is not shown, the delegate hears nothing and no
    // observers are added.
    platform::Window* window = hostWindow();
    if (!window)
        return;
    // Undoes what an earlier hide() left behind, so the same panel can be shown again.
    hiding_ = false;
    setAlpha(1);
    window->addSubview(keep);
    if (auto delegate = delegate_.lock())
        delegate->sendViewWillAppear(*this);

    if (animated) {
        // The window darkens as the panel comes.
        setBackgroundColor(Color::clearColor());
        bounceIn([this] { setBackgroundColor(Color::white(0, kDimAlpha)); });
    } else {
        // Without animation the closing step is called directly, so the delegate hears both "will
        // appear" and "did appear" before show() returns.
        setBackgroundColor(Color::white(0, kDimAlpha));
        settlePanel();
        allAnimationsStopped();
    }
    addObservers();
}

void MBSendView::allAnimationsStopped()
{
    auto keep = sharedAs<MBSendView>();
    setBackgroundColor(Color::white(0, kDimAlpha));
    if (auto delegate = delegate_.lock())
        delegate->sendViewDidAppear(*this);
}

// The guard matters in ordinary use: the send button has already hidden the panel when a delegate,
// told the outcome, calls hide() again.
void MBSendView::hide(bool animated)
{
    if (!superview() || hiding_)
        return;
    auto keep = sharedAs<MBSendView>();
    // Set before the delegate is told, so a hide() called from inside that callback returns at the
    // guard.
    hiding_ = true;
    // The keyboard goes with the panel, not after it.
    contentTextView_->resignFirstResponder();
    if (auto delegate = delegate_.lock())
        delegate->sendViewWillDisappear(*this);
    if (!animated) {
        hideAndCleanUp();
        return;
    }
    fadeOut();
}

// Leaving the window may drop the last outside reference, so the local one keeps the panel valid
// until the delegate has been told.
void MBSendView::hideAndCleanUp()
{
    auto keep = sharedAs<MBSendView>();
    removeObservers();
    removeFromSuperview();
    hiding_ = false;
    if (auto delegate = delegate_.lock())
        delegate->sendViewDidDisappear(*this);
}

void MBSendView::addObservers()
{
    // A second show() while the panel is up must not register twice or start the orientation
    // notices again without a matching end.
    if (observing_)
        return;
    observing_ = true;
    platform::Device::beginGeneratingDeviceOrientationNotifications();
    std::weak_ptr<MBSendView> weak = sharedAs<MBSendView>();
    auto& centre = platform::NotificationCenter::defaultCenter();
    // Turns a member function into a callback that holds the panel weakly; the lock keeps the
    // panel alive for the length of the call.
    auto handler = [weak](void (MBSendView::*handle)(const platform::Notification&)) {
        return [weak, handle](const platform::Notification& notification) {
            if (auto self = weak.lock())
                ((*self).*handle)(notification);
        };
    };
    orientationObservation_ = centre.addObserver(platform::DeviceOrientationDidChangeNotification,
        handler(&MBSendView::deviceOrientationDidChange));
    keyboardShowObservation_ =
        centre.addObserver(platform::KeyboardWillShowNotification, handler(&MBSendView::keyboardWillShow));
    keyboardHideObservation_ =
        centre.addObserver(platform::KeyboardWillHideNotification, handler(&MBSendView::keyboardWillHide));
}

// May be called repeatedly: both hideAndCleanUp() and the destructor come here, and observing_
// lets only the first call end the orientation notices.
void MBSendView::removeObservers()
{
    if (!observing_)
        return;
    observing_ = false;
    platform::Device::endGeneratingDeviceOrientationNotifications();
    orientationObservation_.reset();
    keyboardShowObservation_.reset();
    keyboardHideObservation_.reset();
}

// --- Actions --------------------------------------------------------------------------

void MBSendView::onCloseButtonTouched() { hide(true); }

void MBSendView::onSendButtonTouched()
{
    auto keep = sharedAs<MBSendView>();
    if (type_ == MicroblogType && mb_engine_) {
        const std::string& text = contentTextView_->text();
        // The panel stays open after this alert so the user can type. Only a text of no bytes is
        // caught; spaces alone are sent.
        if (text.empty()) {
            showAlert(localized("请输入微博内容"));
            return;
        }
        // Must be set before the engine is called. If the engine answers during the call,
        // postEnded() clears it; setting it afterwards would leave the panel owning itself with no
        // answer to come.
        sendingSelf_ = keep;
        // Without a sign-in the engine answers at once, which ends the post here.
        mb_engine_->sendMicroblogWithText(text, contentImage_);
    }
    // Reached for each type. If an immediate answer has already made the delegate hide the panel,
    // this call does nothing.
    hide(true);
}

void MBSendView::onClearTextButtonTouched()
{
    contentTextView_->setText("");
    // Brings the counter back to 140 and enables the send button again if the old text was too
    // long.
    calculateTextLength();
}

// The views are only hidden and still follow the layout; dropping the image is what makes the next
// post go out without a picture.
void MBSendView::onClearImageButtonTouched()
{
    if (contentImageView_)
        contentImageView_->setHidden(true);
    if (clearImageButton_)
        clearImageButton_->setHidden(true);
    contentImage_.reset();
}

void MBSendView::showAlert(const std::string& message)
{
    platform::AlertView::withTitle(localized("微博"), message, {}, localized("确定"))->show();
}

void MBSendView::textViewDidChange(platform::TextView&) { calculateTextLength(); }

// --- The post's outcome -----------------------------------------------------------------

void MBSendView::postEnded(const std::function<void(MBSendViewDelegate&)>& tell)
{
    // sendingSelf_ may be the last owner, so this local reference keeps the panel alive while the
    // delegate is told. By then isSending() is already false. With no delegate left, the outcome
    // is dropped.
    auto keep = sharedAs<MBSendView>();
    sendingSelf_.reset();
    if (auto delegate = delegate_.lock())
        tell(*delegate);
}

void MBSendView::engineRequestDidSucceedWithResult(MBEngine&, const nlohmann::json&)
{
    postEnded([this](MBSendViewDelegate& delegate) { delegate.sendViewDidFinishSending(*this, type_); });
}

void MBSendView::engineRequestDidFailWithError(MBEngine&, const MBError& error)
{
    // Capturing the error by reference works because postEnded() runs the function before it
    // returns and does not store it.
    postEnded([this, &error](MBSendViewDelegate& delegate) { delegate.sendViewDidFailWithError(*this, error, type_); });
}

void MBSendView::engineNotAuthorized(MBEngine&)
{
    // No type is passed with this outcome or the next; a delegate that needs it asks the panel's
    // type().
    postEnded([this](MBSendViewDelegate& delegate) { delegate.sendViewNotAuthorized(*this); });
}

void MBSendView::engineAuthorizeExpired(MBEngine&)
{
    postEnded([this](MBSendViewDelegate& delegate) { delegate.sendViewAuthorizeExpired(*this); });
}
