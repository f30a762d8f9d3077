/*
 * Runs the feedback form: checks the two texts, hands them to a send call and reacts to its
 * answer. sendAction keeps a copy of what it sends in sent_, and the success callback compares the
 * fields with that copy to decide what to clear. One call at most is listened to, since dropCall
 * detaches the old one before a new one starts and again on destruction. The outlets may be null,
 * so each use checks them first.
 */
#include "storefront/SuggestionViewController.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Touch.h"

namespace {
// The form is half as tall again as the screen's view, room to scroll above the keyboard.
constexpr double kContentHeightFactor = 1.5;
constexpr double kContentWidth = 320;
}  // namespace

SuggestionViewController::~SuggestionViewController() { dropCall(); }

void SuggestionViewController::dropCall()
{
    // Cut first: releasing the call cancels it, and nothing may answer after.
    if (sugSendInterface_)
        sugSendInterface_->setDelegate({});
    sugSendInterface_.reset();
}

void SuggestionViewController::connectInterface(platform::InterfaceConnections& c)
{
    ViewController::connectInterface(c);
    c.outlet("mTextView", mTextView_);
    c.outlet("mTextField", mTextField_);
    c.outlet("scrollView", scrollView_);
    c.action("sendAction", &SuggestionViewController::sendAction);
}

void SuggestionViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget(sharedAs<SuggestionViewController>(), &SuggestionViewController::viewTapped);
    // Touches still reach the views under the finger, so the tap that hides the keyboard does not
    // swallow a press on a control.
    tap->setCancelsTouchesInView(false);
    tap->setDelegate(weakAs<platform::GestureRecognizerDelegate>());
    view()->addGestureRecognizer(tap);

    if (scrollView_) {
        // Measured once, at load: a view 480 high gives 720 of content.
        scrollView_->setContentSize({kContentWidth, view()->frame().height() * kContentHeightFactor});
        scrollView_->setDelegate(weakAs<platform::ScrollViewDelegate>());
    }
    if (mTextField_)
        mTextField_->setDelegate(weakAs<platform::TextFieldDelegate>());

    setBackButtonNavigationBar(Title);
}

// --- Keyboard ---------------------------------------------------------------------------

bool SuggestionViewController::gestureRecognizerShouldReceiveTouch(
    platform::GestureRecognizer& recognizer, const platform::Touch& touch)
{
    if (!dynamic_cast<platform::TapGestureRecognizer*>(&recognizer))
        return true;
    // The limit itself counts: a touch at y = 146 reaches the tap, one at 147 does not and leaves
    // the keyboard up.
    return touch.locationInView(view().get()).y <= KeyboardTapLimit;
}

void SuggestionViewController::viewTapped(platform::TapGestureRecognizer&) { resignBoth(); }

void SuggestionViewController::resignBoth()
{
    if (mTextView_)
        mTextView_->resignFirstResponder();
    if (mTextField_)
        mTextField_->resignFirstResponder();
}

bool SuggestionViewController::textFieldShouldBeginEditing(platform::TextField&)
{
    if (scrollView_)
        scrollView_->setContentOffset({0, AddressEditingOffset}, true);
    return true;
}

bool SuggestionViewController::textFieldShouldReturn(platform::TextField&)
{
    sendAction();
    return true;
}

// --- Sending ----------------------------------------------------------------------------

void SuggestionViewController::sendAction()
{
    // A field that was not connected reads as empty, so the send is refused.
    const std::string suggestion = mTextView_ ? mTextView_->text() : std::string();
    const std::string email = mTextField_ ? mTextField_->text() : std::string();
    // Blanks count as written: only the empty text is refused.
    if (suggestion.empty() || email.empty()) {
        // Returning before dropCall lets an earlier call still under way finish and report.
        showAlert(EmptyMessage);
        return;
    }
    dropCall();
    sugSendInterface_ = std::make_shared<SuggestionSendInterface>();
    sugSendInterface_->setDelegate(weakAs<SuggestionSendInterfaceDelegate>());
    // Recorded before the call is started, so even an immediate answer finds it.
    sent_ = Sent{suggestion, email};
    sugSendInterface_->commitSuggestionWithSuggestion(suggestion, email);
}

void SuggestionViewController::commitSuggestionSuccessed()
{
    showAlert(SentMessage);
    // What was sent is delivered; what was typed since stays.
    if (sent_) {
        // Each field is judged alone: if "abc" was sent and the text now reads "abcd", it stays,
        // while an unchanged address is cleared.
        if (mTextView_ && mTextView_->text() == sent_->suggestion)
            mTextView_->setText({});
        if (mTextField_ && mTextField_->text() == sent_->email)
            mTextField_->setText({});
        sent_.reset();
    }
    resignBoth();
    if (scrollView_)
        scrollView_->setContentOffset({0, 0}, true);
}

void SuggestionViewController::commitSuggestionFailed()
{
    showAlert(FailedMessage);
    // Only the record goes; the fields keep their text for another try.
    sent_.reset();
    resignBoth();
}

void SuggestionViewController::showAlert(const char* message)
{
    platform::AlertView::withTitle(AlertTitle, message, {}, AlertButton)->show();
}
