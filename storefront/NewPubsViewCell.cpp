#include "storefront/NewPubsViewCell.h"

#include "app/AppDelegate.h"
#include "platform/media/RemoteImageView.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "storefront/MagezineDetailViewController.h"

void NewPubsViewCell::connectInterface(platform::InterfaceConnections& c)
{
    TableViewCell::connectInterface(c);
    c.outlet("bookView1", bookView1);
    c.outlet("bookView2", bookView2);
    c.outlet("bookView3", bookView3);
    c.outlet("bookLogo1", bookLogo1);
    c.outlet("bookLogo2", bookLogo2);
    c.outlet("bookLogo3", bookLogo3);
    c.outlet("bookName1", bookName1);
    c.outlet("bookName2", bookName2);
    c.outlet("bookName3", bookName3);
}

NewPubsViewCell::Slot NewPubsViewCell::slot(int number)
{
    switch (number) {
    case 1:
        return {bookView1.get(), bookLogo1.get(), bookName1.get(), &nm1_, &tappable_[0]};
    case 2:
        return {bookView2.get(), bookLogo2.get(), bookName2.get(), &nm2_, &tappable_[1]};
    default:
        return {bookView3.get(), bookLogo3.get(), bookName3.get(), &nm3_, &tappable_[2]};
    }
}

const NewPubsViewCell::Model& NewPubsViewCell::issueInSlot(int number) const
{
    static const Model none;
    switch (number) {
    case 1:
        return nm1_;
    case 2:
        return nm2_;
    case 3:
        return nm3_;
    default:
        return none;
    }
}

int NewPubsViewCell::numberOfRows(size_t count) { return static_cast<int>((count + SlotCount - 1) / SlotCount); }

void NewPubsViewCell::fillRow(const std::vector<Model>& issues, int row)
{
    for (int n = 1; n <= SlotCount; ++n) {
        size_t at = static_cast<size_t>(row) * SlotCount + static_cast<size_t>(n - 1);
        fill(n, row >= 0 && at < issues.size() ? issues[at] : nullptr);
    }
}

void NewPubsViewCell::fill(int number, Model model)
{
    if (number < 1 || number > SlotCount)
        return;
    Slot s = slot(number);
    *s.issue = std::move(model);
    const Model& issue = *s.issue;
    if (!issue) {
        if (s.view)
            s.view->setHidden(true);
        return;
    }
    if (s.view) {
        s.view->setHidden(false);
        s.view->setUserInteractionEnabled(true);
    }
    if (s.logo)
        s.logo->setImageURL(issue->logoPath.value_or(""));
    if (s.name)
        s.name->setText(issue->name.value_or(""));
    makeTappable(number, s);
}

void NewPubsViewCell::makeTappable(int number, Slot& s)
{
    if (!s.view || *s.tappable)
        return;
    using Action = void (NewPubsViewCell::*)(platform::TapGestureRecognizer&);
    static constexpr Action actions[SlotCount] = {
        &NewPubsViewCell::view1TapAction, &NewPubsViewCell::view2TapAction, &NewPubsViewCell::view3TapAction};
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget(sharedAs<NewPubsViewCell>(), actions[number - 1]);
    s.view->addGestureRecognizer(tap);
    *s.tappable = true;
}

void NewPubsViewCell::openIssue(int number)
{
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
