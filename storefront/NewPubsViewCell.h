#pragma once

#include "storefront/IssueRowCell.h"

namespace platform {
class TapGestureRecognizer;
}  // namespace platform

// A row of three new issues, loaded from the interface file
// "NewPubsViewCell" (its first object; reuse identifier "cell", 129 points
// high). Slots 1, 2, 3 are filled from left to right with setNm1, setNm2,
// setNm3: an issue shows its cover and name and opens its detail on a tap;
// none hides the slot. Every fill sets all that the slot shows, so a reused
// row opens the issue it shows now.
class NewPubsViewCell : public IssueRowCell {
public:
    static constexpr const char* InterfaceName = "NewPubsViewCell";
    static constexpr const char* ReuseIdentifier = "cell";
    static constexpr double RowHeight = 129;
    static constexpr const char* DetailInterface = "MagezineDetailViewController";

    // The slots' single taps: each opens the issue its slot shows.
    void view1TapAction(platform::TapGestureRecognizer&) { openIssue(1); }
    void view2TapAction(platform::TapGestureRecognizer&) { openIssue(2); }
    void view3TapAction(platform::TapGestureRecognizer&) { openIssue(3); }

protected:
    // Gives the slot's view its one tap recogniser, the first time it shows an issue.
    void slotFilled(int slot, const Model& issue) override;

private:
    void openIssue(int slot);

    bool tappable_[SlotCount] = {false, false, false};
};
