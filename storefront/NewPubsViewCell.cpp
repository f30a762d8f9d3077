/*
 * Makes each filled slot of a row tappable and, on a tap, pushes the detail screen of the issue in
 * that slot.
 */
#include "storefront/NewPubsViewCell.h"

#include "app/AppDelegate.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "storefront/MagezineDetailViewController.h"

void NewPubsViewCell::slotFilled(int number, const Model& issue)
{
    platform::View* view = bookView(number);
    // Slots count from 1 and the array from 0. The flag outlives reuse of the row: a second
    // recogniser on the same view would open the detail twice for one tap.
    if (!issue || !view || tappable_[number - 1])
        return;
    using Action = void (NewPubsViewCell::*)(platform::TapGestureRecognizer&);
    static constexpr Action actions[SlotCount] = {
        &NewPubsViewCell::view1TapAction, &NewPubsViewCell::view2TapAction, &NewPubsViewCell::view3TapAction};
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget(sharedAs<NewPubsViewCell>(), actions[number - 1]);
    view->addGestureRecognizer(tap);
    tappable_[number - 1] = true;
}

void NewPubsViewCell::openIssue(int number)
{
    // The issue is looked up at the moment of the tap, so the recogniser added for an earlier
    // issue opens the current one.
    const Model& issue = issueInSlot(number);
    if (!issue)
        return;
    auto app = AppDelegate::shared();
    auto navigation = app ? app->mainViewNavigation() : nullptr;
    if (!navigation)
        return;
    auto detail = platform::ViewController::create<MagezineDetailViewController>(DetailInterface, issue->sid);
    navigation->pushViewController(detail, true);
}
