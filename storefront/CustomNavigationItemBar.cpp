/*
 * Builds the items of a screen's navigation bar and routes their touches back to the screen. The
 * setters assemble labels and picture buttons with the local helpers and place them on the
 * navigation item of the owner, which is found by casting this mixin to the view controller it is
 * combined with. A touch passes through a closure to one of the virtual operations, which pop the
 * navigation stack or open the menu popover. The mixin stores nothing itself, so calling a setter
 * again simply builds new items.
 */
#include "storefront/CustomNavigationItemBar.h"

#include "app/AppDelegate.h"
#include "platform/core/Device.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "storefront/PopoverController.h"
#include "storefront/PopoverMenuTableController.h"

namespace {

using platform::Button;
using platform::Rect;

constexpr double kBarHeight = 44;
constexpr double kButtonSide = 44;
constexpr double kMainTitleWidth = 200;
constexpr double kMainRightWidth = 100;
constexpr double kMainItemWidth = 200;
// Leaves 6 points after the search button, which ends at 44; this button then ends at 94, inside
// the 100-point container.
constexpr double kMoreButtonX = 50;
// Holds the back button and the title exactly: the title starts at 50 and is 200 wide, which makes
// 250.
constexpr double kDetailLeftWidth = 250;
constexpr double kDetailTitleX = 50;
constexpr double kDetailTitleWidth = 200;
constexpr double kDetailItemWidth = 260;
// The "more" menu's bubble, arrow included.
constexpr platform::Size kMenuSize{138, 142};
constexpr platform::Size kPadMenuSize{300, 500};

using Operation = void (CustomNavigationItemBar::*)(Button&);

// A custom button with its normal and pressed pictures whose touch-up calls
// `operation` on the screen, held weakly.
std::shared_ptr<Button> makeBarButton(platform::ViewController& owner, const Rect& frame, const char* picture,
    const char* pressed, Operation operation, const char* name)
{
    auto button = Button::withType(Button::Type::Custom, frame);
    button->setImage(platform::Image::named(picture), platform::ControlStateNormal);
    button->setImage(platform::Image::named(pressed), platform::ControlStateHighlighted);
    std::weak_ptr<platform::Responder> weak = owner.weak_from_this();
    // shared_from_this needs an owner already held by a shared_ptr and throws std::bad_weak_ptr
    // otherwise, so a screen cannot fill its bar from its constructor.
    button->addTarget(std::weak_ptr<void>(owner.shared_from_this()), &owner, name,
        [weak, operation](platform::Control& sender) {
            // The screen may pop itself here: keep it until the call returns.
            auto keep = weak.lock();
            // A cast across from the responder to the mixin, which share no base class. It gives
            // null when the screen is gone, and the touch then does nothing.
            auto* bar = dynamic_cast<CustomNavigationItemBar*>(keep.get());
            auto* button = dynamic_cast<Button*>(&sender);
            if (bar && button)
                (bar->*operation)(*button);
        },
        platform::ControlEventTouchUpInside);
    return button;
}

std::shared_ptr<platform::Label> titleLabel(const Rect& frame, const std::string& text)
{
    auto label = platform::View::create<platform::Label>(frame);
    label->setText(text);
    label->setTextColor(platform::Color::whiteColor());
    label->setBackgroundColor(platform::Color::clearColor());
    return label;
}

std::shared_ptr<platform::BarButtonItem> item(std::shared_ptr<platform::View> view, double width)
{
    auto barItem = platform::BarButtonItem::withCustomView(std::move(view));
    // The item's width is separate from the view's frame: the main bar's right view is 100 wide in
    // an item of 200.
    barItem->setWidth(width);
    return barItem;
}

}  // namespace

platform::ViewController& CustomNavigationItemBar::navigationBarOwner()
{
    // Works only on an object that is also a view controller. A reference cast has no null result,
    // so for any other object it throws std::bad_cast.
    return dynamic_cast<platform::ViewController&>(*this);
}

void CustomNavigationItemBar::pushScreen(const std::shared_ptr<platform::ViewController>& screen)
{
    auto navigation = navigationBarOwner().navigationController();
    if (!navigation)
        navigation = AppDelegate::mainNavigation();
    if (navigation)
        navigation->pushViewController(screen, true);
}

std::shared_ptr<Button> CustomNavigationItemBar::barButton(
    const char* picture, const char* pressedPicture, Operation operation, const char* name)
{
    // The origin is zero because the button is itself the item's custom view; buttons that share a
    // container get their own x instead.
    return makeBarButton(
        navigationBarOwner(), {0, 0, kButtonSide, kButtonSide}, picture, pressedPicture, operation, name);
}

void CustomNavigationItemBar::setMainViewNavigationBar()
{
    auto& owner = navigationBarOwner();
    auto title = titleLabel({0, 0, kMainTitleWidth, kBarHeight}, MainTitle);

    // One bar item takes one view, so the two buttons are placed in a container and their frames
    // are relative to it.
    auto right = platform::View::create<platform::View>({0, 0, kMainRightWidth, kBarHeight});
    right->addSubview(makeBarButton(owner, {0, 0, kButtonSide, kButtonSide}, SearchPicture, SearchPressedPicture,
        &CustomNavigationItemBar::searchBtnAction, "searchBtnAction"));
    right->addSubview(makeBarButton(owner, {kMoreButtonX, 0, kButtonSide, kButtonSide}, MorePicture,
        MorePressedPicture, &CustomNavigationItemBar::menuBtnAction, "menuBtnAction"));

    // The application's name is a label in the left item, not the controller's title.
    owner.navigationItem().setLeftBarButtonItem(item(title, kMainItemWidth));
    owner.navigationItem().setRightBarButtonItem(item(right, kMainItemWidth));
}

void CustomNavigationItemBar::setDetailViewNavigationBar(const std::string& title)
{
    auto& owner = navigationBarOwner();
    auto left = platform::View::create<platform::View>({0, 0, kDetailLeftWidth, kBarHeight});
    left->addSubview(makeBarButton(owner, {0, 0, kButtonSide, kButtonSide}, BackPicture, BackPressedPicture,
        &CustomNavigationItemBar::backBtnAction, "backBtnAction"));
    // The title shares the left item with the back button, so its x of 50 counts from the
    // container's edge and clears the 44-point button.
    left->addSubview(titleLabel({kDetailTitleX, 0, kDetailTitleWidth, kBarHeight}, title));

    auto more = barButton(MorePicture, MorePressedPicture, &CustomNavigationItemBar::menuBtnAction, "menuBtnAction");

    owner.navigationItem().setLeftBarButtonItem(item(left, kDetailItemWidth));
    owner.navigationItem().setRightBarButtonItem(platform::BarButtonItem::withCustomView(more));
}

void CustomNavigationItemBar::setSubDetailViewNavigationBar(const std::string& title)
{
    setDetailViewNavigationBar(title);
}

void CustomNavigationItemBar::setBackButtonNavigationBar(const std::string& title)
{
    auto& owner = navigationBarOwner();
    auto back = barButton(BackPicture, BackPressedPicture, &CustomNavigationItemBar::backBtnAction, "backBtnAction");
    owner.navigationItem().setLeftBarButtonItem(platform::BarButtonItem::withCustomView(back));
    // Here the text becomes the controller's own title, unlike the detail bar, which draws it as a
    // label in the left item.
    owner.setTitle(title);
}

void CustomNavigationItemBar::backBtnAction(Button&)
{
    // Unlike pushScreen, this does not fall back to the application's navigation: a screen that is
    // on no stack must not pop somebody else's.
    if (auto navigation = navigationBarOwner().navigationController())
        navigation->popViewControllerAnimated(true);
}

void CustomNavigationItemBar::backToRootAction(Button&)
{
    if (auto navigation = navigationBarOwner().navigationController())
        navigation->popToRootViewControllerAnimated(true);
}

// Only this step is virtual. A screen can change what its button does and still call popover with
// a view of its choice.
void CustomNavigationItemBar::menuBtnAction(Button& sender) { popover(sender); }

void CustomNavigationItemBar::popover(platform::View& view)
{
    // The popover holds the menu and keeps itself until it closes.
    auto menu = platform::ViewController::create<PopoverMenuTableController>();
    auto popover = PopoverController::withViewController(menu);
    popover->setContentSize(kMenuSize);
    popover->setTint(PopoverTintGreen);
    // On a pad the second size replaces the first, 300 x 500 instead of 138 x 142, before the
    // popover is presented.
    if (platform::Device::userInterfaceIdiom() == platform::Device::Idiom::Pad)
        popover->setContentSize(kPadMenuSize);
    popover->setArrowDirection(PopoverArrowDirectionAny);
    // The static cast is valid because the pointer comes from a View reference. The view must
    // already be owned by a shared_ptr, as shared_from_this requires.
    popover->presentPopoverFromView(std::static_pointer_cast<platform::View>(view.shared_from_this()));
}
