/*
 * Lets the user search by typing a word or by touching a tag on a sphere; both ways end in
 * pushResultsOf, which opens the result screen. viewDidLoad builds the navigation bar with the
 * text field, then asks for the tags. The answer fills searchArray_, from which showCloudView
 * makes one button per non-null tag and hands them to the sphere. The field must exist before the
 * tags arrive, since showCloudView gives it the focus without a check.
 */
#include "storefront/SearchViewController.h"

#include "platform/core/StringTrimming.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "storefront/SearchDetailViewController.h"
#include "storefront/TagSphereView.h"

namespace {

constexpr double kFieldFontSize = 19;
constexpr double kFieldCornerRadius = 5;
constexpr double kTagFontSize = 21;

// The tags' inks, in turn, so that neighbours on the sphere differ: the
// dark ink, the red of the name and the blue of actions (as the pictures).
const platform::Color kTagInks[] = {
    platform::Color::rgb255(42, 36, 32), platform::Color::rgb255(140, 38, 32), platform::Color::rgb255(31, 112, 160)};
const platform::Color kTagPressedInk = platform::Color::rgb255(46, 149, 206);

}  // namespace

SearchViewController::~SearchViewController()
{
    // Tags still on their way must not reach a screen that is gone.
    if (searchTagsInterfaceRequest_)
        searchTagsInterfaceRequest_->setDelegate({});
    searchTagsInterfaceRequest_.reset();
}

bool SearchViewController::isSearchableKeyword(const std::string& text)
{
    // A word with spaces around it passes, a text of nothing but spaces and line breaks does not;
    // trimming serves the test alone and leaves the caller's text unchanged.
    return !text.empty() && !platform::trimmingWhitespaceAndNewlines(text).empty();
}

void SearchViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto back = barButton(BackPicture, BackPressedPicture, &CustomNavigationItemBar::backBtnAction, "backBtnAction");
    navigationItem().setLeftBarButtonItem(platform::BarButtonItem::withCustomView(back));

    makeSearchField();
    navigationItem().setTitleView(searchContentTextfield_);

    auto search =
        barButton(SearchPicture, SearchPressedPicture, &CustomNavigationItemBar::searchBtnAction, "searchAction");
    navigationItem().setRightBarButtonItem(platform::BarButtonItem::withCustomView(search));

    searchTagsInterfaceRequest_ = std::make_shared<SearchTagsInterface>();
    // The delegate has to be in place before the call, or an answer could find nobody to go to.
    searchTagsInterfaceRequest_->setDelegate(weakAs<SearchTagsInterfaceDelegate>());
    searchTagsInterfaceRequest_->getSearchTags();
}

void SearchViewController::makeSearchField()
{
    auto field = platform::View::create<platform::TextField>({{0, 0}, kFieldSize});
    field->setFont(platform::Font::named("Arial", kFieldFontSize));
    field->setBackground(platform::Image::named(FieldBackgroundPicture));
    field->setBorderStyle(platform::TextField::BorderStyle::RoundedRect);
    // Each new start of editing empties the field, so the next word is not appended to the last
    // one.
    field->setClearsOnBeginEditing(true);
    field->setBackgroundColor(platform::Color::whiteColor());
    field->setTextAlignment(platform::TextAlignment::Left);
    field->layer().setCornerRadius(kFieldCornerRadius);
    field->setPlaceholder(Placeholder);
    field->setClearButtonMode(platform::TextField::ViewMode::WhileEditing);
    field->setDelegate(weakAs<platform::TextFieldDelegate>());
    field->setReturnKeyType(platform::ReturnKeyType::Search);
    searchContentTextfield_ = field;
}

// --- The tags ----------------------------------------------------------------------

void SearchViewController::getSearchTagsSuccessed(const std::vector<std::shared_ptr<MainCategoryModel>>& tags)
{
    searchArray_ = tags;
    showCloudView();
}

// No sphere is built and no message shown; a typed search works without tags.
void SearchViewController::getSearchTagsFailed(const std::optional<std::string>&) {}

std::shared_ptr<platform::Button> SearchViewController::tagButton(const MainCategoryModel& tag, size_t index)
{
    auto button = platform::Button::withType(platform::Button::Type::Custom, {{0, 0}, kTagSize});
    button->setBackgroundColor(platform::Color::clearColor());
    // The title doubles as the keyword: btnAction reads it back for the normal state, so whatever
    // is shown here is what gets searched.
    button->setTitle(tag.mname.value_or(""), platform::ControlStateNormal);
    // Three inks in turn: indexes 0, 1, 2 and 3 give dark, red, blue and dark again.
    button->setTitleColor(kTagInks[index % std::size(kTagInks)], platform::ControlStateNormal);
    button->setTitleColor(kTagPressedInk, platform::ControlStateHighlighted);
    if (auto* title = button->titleLabel())
        title->setFont(platform::Font::boldSystemFont(kTagFontSize));
    // Touch-down: the tag opens as soon as a finger is on it.
    button->addTarget(sharedAs<SearchViewController>(), &SearchViewController::btnAction,
        platform::ControlEventTouchDown);
    return button;
}

void SearchViewController::showCloudView()
{
    // Built once; tags that came again only take the earlier ones' places.
    bool made = sTagSphereView_ != nullptr;
    if (!made)
        sTagSphereView_ = platform::View::create<TagSphereView>(kSphereFrame);

    btns_.clear();
    // btns_.size() is passed as the index, not i, so a null tag leaves no hole in the run of
    // colours: for A, null, B the indexes are 0 and 1.
    for (size_t i = 0; i < searchArray_.size(); ++i)
        if (searchArray_[i])
            btns_.push_back(tagButton(*searchArray_[i], btns_.size()));
    // A vector of button pointers does not convert to one of view pointers, so a new vector is
    // built; the buttons themselves stay shared with btns_.
    sTagSphereView_->setItems(std::vector<std::shared_ptr<platform::View>>(btns_.begin(), btns_.end()));
    view()->addSubview(sTagSphereView_);

    // made was read before the sphere was created, so this runs once; run on every answer it would
    // stack another recognizer on the same sphere.
    if (!made) {
        viewTapRecognizer_ = std::make_shared<platform::TapGestureRecognizer>();
        viewTapRecognizer_->addTarget(sharedAs<SearchViewController>(), &SearchViewController::viewTapped);
        // Lets a touch on a tag still reach its button while the tap puts the keyboard away.
        viewTapRecognizer_->setCancelsTouchesInView(false);
        viewTapRecognizer_->setDelegate(weakAs<platform::GestureRecognizerDelegate>());
        sTagSphereView_->addGestureRecognizer(viewTapRecognizer_);
    }
    searchContentTextfield_->becomeFirstResponder();
}

bool SearchViewController::gestureRecognizerShouldRecognizeSimultaneouslyWith(
    platform::GestureRecognizer& recognizer, platform::GestureRecognizer& other)
{
    // Other pairs of recognizers get false. Before the sphere is made viewTapRecognizer_ is null
    // and matches neither address.
    return &recognizer == viewTapRecognizer_.get() || &other == viewTapRecognizer_.get();
}

// --- Searching ---------------------------------------------------------------------

bool SearchViewController::textFieldShouldReturn(platform::TextField& textField)
{
    searchAction(textField);
    return true;
}

void SearchViewController::searchAction(platform::Control&)
{
    str_ = searchContentTextfield_->text();
    if (!isSearchableKeyword(str_)) {
        auto alert = platform::AlertView::withTitle(EmptyAlertTitle, EmptyAlertMessage, {}, EmptyAlertButton);
        alert->show();
        return;
    }
    // Searched as typed: the spaces around a word are the user's.
    pushResultsOf(searchContentTextfield_->text());
    searchContentTextfield_->resignFirstResponder();
}

void SearchViewController::btnAction(platform::Button& sender)
{
    pushResultsOf(sender.titleForState(platform::ControlStateNormal).value_or(""));
}

void SearchViewController::pushResultsOf(const std::string& keyWord)
{
    pushScreen(platform::ViewController::create<SearchDetailViewController>(SearchDetailViewController::InterfaceName, keyWord));
}

void SearchViewController::viewTapped(platform::TapGestureRecognizer&)
{
    searchContentTextfield_->resignFirstResponder();
}

void SearchViewController::backBtnAction(platform::Button& sender)
{
    if (searchContentTextfield_)
        searchContentTextfield_->resignFirstResponder();
    // The qualified call runs the base's action; without the qualifier this method would call
    // itself.
    CustomNavigationItemBar::backBtnAction(sender);
}

// The bar button and the Return key share searchAction, so both check the text the same way.
void SearchViewController::searchBtnAction(platform::Button& sender) { searchAction(sender); }
