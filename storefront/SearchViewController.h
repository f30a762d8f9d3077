#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "service/MainCategoryModel.h"
#include "service/SearchTagsInterface.h"
#include "storefront/CustomNavigationItemBar.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class Control;
class TapGestureRecognizer;
}  // namespace platform

class TagSphereView;

// The search screen: a keyword field in the navigation bar between the back
// and search buttons, and the catalogue's search tags as buttons on the tag
// sphere. Confirming a keyword that is not blank, or touching a tag, pushes
// the results of that keyword. Its view is the interface file
// "SearchViewController"; the tags are asked for once, and the sphere is
// built when they come (a failed call leaves the screen with its field).
// Made with ViewController::create<SearchViewController>("SearchViewController").
class SearchViewController : public platform::ViewController,
                             public CustomNavigationItemBar,
                             public platform::TextFieldDelegate,
                             public SearchTagsInterfaceDelegate,
                             public platform::GestureRecognizerDelegate {
public:
    static constexpr const char* InterfaceName = "SearchViewController";
    static constexpr const char* FieldBackgroundPicture = "search_bg.png";
    static constexpr const char* Placeholder = "Search";
    static constexpr const char* EmptyAlertTitle = "提示";
    static constexpr const char* EmptyAlertMessage = "搜索内容不能为空！";
    static constexpr const char* EmptyAlertButton = "知道了";
    static constexpr platform::Size kFieldSize{220, 28};
    static constexpr platform::Rect kSphereFrame{6, -40, 300, 200};
    static constexpr platform::Size kTagSize{120, 50};

    // Clears the tag call's delegate.
    ~SearchViewController() override;

    // A keyword is searched when it has something besides white space and
    // line ends (full-width spaces count as spaces).
    static bool isSearchableKeyword(const std::string& text);

    void viewDidLoad() override;

    void getSearchTagsSuccessed(const std::vector<std::shared_ptr<MainCategoryModel>>& tags) override;
    void getSearchTagsFailed(const std::optional<std::string>& errorCode) override;
    // Makes a button for every tag and puts them on the sphere, adds the
    // sphere with its keyboard-closing tap and opens the keyboard.
    void showCloudView();

    bool textFieldShouldReturn(platform::TextField& textField) override;
    // The keyword search: the field's text as typed, when it is searchable;
    // otherwise an alert, and the keyboard stays.
    void searchAction(platform::Control& sender);
    // The tag search, on touch-down: the tag's title as keyword.
    void btnAction(platform::Button& sender);
    // A tap on the sphere closes the keyboard.
    void viewTapped(platform::TapGestureRecognizer& recognizer);
    // Closes the keyboard and pops the screen.
    void backBtnAction(platform::Button& sender) override;
    // The bar's search button searches.
    void searchBtnAction(platform::Button& sender) override;

    // The keyboard-closing tap acts together with the sphere's own gestures.
    bool gestureRecognizerShouldRecognizeSimultaneouslyWith(
        platform::GestureRecognizer& recognizer, platform::GestureRecognizer& other) override;

    const std::shared_ptr<platform::TextField>& searchContentTextfield() const { return searchContentTextfield_; }
    const std::shared_ptr<SearchTagsInterface>& searchTagsInterfaceRequest() const { return searchTagsInterfaceRequest_; }
    const std::vector<std::shared_ptr<MainCategoryModel>>& searchArray() const { return searchArray_; }
    const std::vector<std::shared_ptr<platform::Button>>& btns() const { return btns_; }
    const std::shared_ptr<TagSphereView>& sTagSphereView() const { return sTagSphereView_; }
    const std::string& str() const { return str_; }
    const std::shared_ptr<platform::TapGestureRecognizer>& viewTapRecognizer() const { return viewTapRecognizer_; }

private:
    void makeSearchField();
    std::shared_ptr<platform::Button> tagButton(const MainCategoryModel& tag, size_t index);
    void pushResultsOf(const std::string& keyWord);

    std::shared_ptr<platform::TextField> searchContentTextfield_;
    std::shared_ptr<SearchTagsInterface> searchTagsInterfaceRequest_;
    std::vector<std::shared_ptr<MainCategoryModel>> searchArray_;
    std::vector<std::shared_ptr<platform::Button>> btns_;
    std::shared_ptr<TagSphereView> sTagSphereView_;
    std::string str_;
    std::shared_ptr<platform::TapGestureRecognizer> viewTapRecognizer_;
};
