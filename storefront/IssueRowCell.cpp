/*
 * Spreads a flat list of issues over table rows of three slots. The single-slot setters and
 * fillRow all end in fill, which stores the issue, updates whichever outlets are connected and
 * then hands over to the subclass's slotFilled. Outlets have to be connected before a fill, since
 * a missing one is skipped and not filled later.
 */
#include "storefront/IssueRowCell.h"

#include "platform/media/RemoteImageView.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"

void IssueRowCell::connectInterface(platform::InterfaceConnections& c)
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

const IssueRowCell::Model& IssueRowCell::issueInSlot(int number) const
{
    // Static, so the reference returned for a number outside 1 to 3 stays valid after the call.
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

IssueRowCell::Parts IssueRowCell::parts(int number)
{
    switch (number) {
    case 1:
        return {bookView1.get(), bookLogo1.get(), bookName1.get(), &nm1_};
    case 2:
        return {bookView2.get(), bookLogo2.get(), bookName2.get(), &nm2_};
    default:
        return {bookView3.get(), bookLogo3.get(), bookName3.get(), &nm3_};
    }
}

// Rounds up: 7 issues give (7 + 2) / 3 = 3 rows, and 0 issues give 0.
int IssueRowCell::numberOfRows(size_t count) { return static_cast<int>((count + SlotCount - 1) / SlotCount); }

void IssueRowCell::fillRow(const std::vector<Model>& issues, int row)
{
    for (int n = 1; n <= SlotCount; ++n) {
        size_t at = static_cast<size_t>(row) * SlotCount + static_cast<size_t>(n - 1);
        // With 5 issues, row 1 reads indices 3, 4 and 5; 5 is past the end, so slot 3 gets none. A
        // negative row empties all three.
        fill(n, row >= 0 && at < issues.size() ? issues[at] : nullptr);
    }
}

void IssueRowCell::fill(int number, Model model)
{
    if (number < 1 || number > SlotCount)
        return;
    Parts slot = parts(number);
    *slot.issue = std::move(model);
    // Read back from the slot, because the parameter has just been moved from.
    const Model& issue = *slot.issue;
    if (slot.view) {
        slot.view->setHidden(!issue);
        if (issue)
            slot.view->setUserInteractionEnabled(true);
    }
    if (issue && slot.logo)
        slot.logo->setImageURL(issue->logoPath.value_or(""));
    if (issue && slot.name)
        slot.name->setText(issue->name.value_or(""));
    slotFilled(number, issue);
}
