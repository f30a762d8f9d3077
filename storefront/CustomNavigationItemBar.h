#pragma once

#include <memory>
#include <string>

namespace platform {
class Button;
class View;
class ViewController;
}  // namespace platform

// The operations every screen has for filling the application's one
// navigation bar: the main bar (title, search and "more"), the detail bars
// of pushed screens (back, title, "more") and the back actions. A screen
// mixes it in beside its view controller base:
//
//   class SetViewController : public platform::ViewController, public CustomNavigationItemBar
//
// The buttons' actions reach the screen through a weak link and call the
// virtual operations below, so a screen overrides backBtnAction or
// menuBtnAction to change what its own buttons do.
class CustomNavigationItemBar {
public:
    // The button pictures, by bundle name.
    static constexpr const char* SearchPicture = "search_btn.png";
    static constexpr const char* SearchPressedPicture = "search_btn_selected.png";
    static constexpr const char* MorePicture = "more_btn.png";
    static constexpr const char* MorePressedPicture = "more_btn_selected.png";
    static constexpr const char* BackPicture = "back_btn.png";
    static constexpr const char* BackPressedPicture = "back_btn_selected.png";
    static constexpr const char* MainTitle = "PELORA杂志";

    virtual ~CustomNavigationItemBar() = default;

    // The main screen's bar.
    void setMainViewNavigationBar();
    // The bar of a pushed screen; both names build the same bar.
    void setDetailViewNavigationBar(const std::string& title);
    void setSubDetailViewNavigationBar(const std::string& title);
    // A back button alone on the left and the title in the middle of the
    // bar, without "more" (the settings and feedback screens).
    void setBackButtonNavigationBar(const std::string& title);

    // Pops the top screen, animated.
    virtual void backBtnAction(platform::Button& sender);
    // Pops to the root screen, animated.
    virtual void backToRootAction(platform::Button& sender);
    // Presents the "more" menu pointing at the sender.
    virtual void menuBtnAction(platform::Button& sender);
    // The main bar's search button; the main screen answers it.
    virtual void searchBtnAction(platform::Button&) {}

    // Presents the "more" menu in a popover pointing at `view`.
    void popover(platform::View& view);

protected:
    // The view controller this is mixed into.
    platform::ViewController& navigationBarOwner();
    // Pushes `screen`, animated, on this screen's own navigation, or on the
    // app's when this screen is on none; nothing when there is neither.
    void pushScreen(const std::shared_ptr<platform::ViewController>& screen);
    // A 44 x 44 custom bar button with its normal and pressed pictures whose
    // touch-up calls `operation` on this screen (`name` names the action), for
    // screens that fill their bar themselves.
    std::shared_ptr<platform::Button> barButton(const char* picture, const char* pressedPicture,
        void (CustomNavigationItemBar::*operation)(platform::Button&), const char* name);
};
