#pragma once

#include "platform/ui/TableViewCell.h"
#include "store/MagezineSaveModel.h"

#include <memory>
#include <vector>

namespace platform {
class Label;
class RemoteImageView;
class TapGestureRecognizer;
class TableView;
}  // namespace platform

// A row of three new issues, loaded from the interface file
// "NewPubsViewCell" (its first object; reuse identifier "cell", 129 points
// high). Slots 1, 2, 3 are filled from left to right with setNm1, setNm2,
// setNm3: an issue shows its cover and name and opens its detail on a tap;
// none hides the slot. Every fill sets all that the slot shows, so a reused
// row opens the issue it shows now.
class NewPubsViewCell : public platform::TableViewCell {
public:
    using Model = std::shared_ptr<MagezineSaveModel>;

    static constexpr const char* InterfaceName = "NewPubsViewCell";
    static constexpr const char* ReuseIdentifier = "cell";
    static constexpr double RowHeight = 129;
    static constexpr int SlotCount = 3;
    static constexpr const char* DetailInterface = "MagezineDetailViewController";

    void setNm1(Model model) { fill(1, std::move(model)); }
    void setNm2(Model model) { fill(2, std::move(model)); }
    void setNm3(Model model) { fill(3, std::move(model)); }
    const Model& nm1() const { return nm1_; }
    const Model& nm2() const { return nm2_; }
    const Model& nm3() const { return nm3_; }
    // Slot 1 to 3.
    void fill(int slot, Model model);
    const Model& issueInSlot(int slot) const;
    // Fills the slots with the issues at 3 * row, 3 * row + 1 and 3 * row + 2
    // (none past the end), in the order slot 1, 2, 3.
    void fillRow(const std::vector<Model>& issues, int row);
    // The rows of three that `count` issues take.
    static int numberOfRows(size_t count);

    // The slots' single taps: each opens the issue its slot shows.
    void view1TapAction(platform::TapGestureRecognizer&) { openIssue(1); }
    void view2TapAction(platform::TapGestureRecognizer&) { openIssue(2); }
    void view3TapAction(platform::TapGestureRecognizer&) { openIssue(3); }

    void connectInterface(platform::InterfaceConnections& connections) override;

    std::shared_ptr<platform::View> bookView1, bookView2, bookView3;
    std::shared_ptr<platform::RemoteImageView> bookLogo1, bookLogo2, bookLogo3;
    std::shared_ptr<platform::Label> bookName1, bookName2, bookName3;

private:
    struct Slot {
        platform::View* view;
        platform::RemoteImageView* logo;
        platform::Label* name;
        Model* issue;
        bool* tappable;
    };
    Slot slot(int number);
    // Gives the slot's view its one tap recogniser, the first time it shows an issue.
    void makeTappable(int number, Slot& slot);
    void openIssue(int slot);

    Model nm1_, nm2_, nm3_;
    bool tappable_[SlotCount] = {false, false, false};
};
