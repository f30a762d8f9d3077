#pragma once

#include "platform/ui/TableViewCell.h"
#include "store/MagezineSaveModel.h"

#include <memory>
#include <vector>

namespace platform {
class Label;
class RemoteImageView;
}  // namespace platform

// What a table row of three issues shares, the bookshelf's and the new
// issues': slots 1, 2, 3 filled from left to right with setNm1, setNm2,
// setNm3, each showing its issue's cover and name (none hides the slot),
// and the outlets those are shown in. A subclass shows the rest of a slot
// in slotFilled().
class IssueRowCell : public platform::TableViewCell {
public:
    using Model = std::shared_ptr<MagezineSaveModel>;

    static constexpr int SlotCount = 3;

    void setNm1(Model model) { fill(1, std::move(model)); }
    void setNm2(Model model) { fill(2, std::move(model)); }
    void setNm3(Model model) { fill(3, std::move(model)); }
    const Model& nm1() const { return nm1_; }
    const Model& nm2() const { return nm2_; }
    const Model& nm3() const { return nm3_; }
    // Slot 1 to 3; any other number does nothing. Sets all that the slot
    // shows, so a reused row shows only its new issue.
    void fill(int slot, Model model);
    const Model& issueInSlot(int slot) const;
    // Fills the slots with the issues at 3 * row, 3 * row + 1 and 3 * row + 2
    // (none past the end), in the order slot 1, 2, 3.
    void fillRow(const std::vector<Model>& issues, int row);
    // The rows of three that `count` issues take.
    static int numberOfRows(size_t count);

    void connectInterface(platform::InterfaceConnections& connections) override;

    std::shared_ptr<platform::View> bookView1, bookView2, bookView3;
    std::shared_ptr<platform::RemoteImageView> bookLogo1, bookLogo2, bookLogo3;
    std::shared_ptr<platform::Label> bookName1, bookName2, bookName3;

protected:
    // Slot 1 to 3's view (null when the interface file has none).
    platform::View* bookView(int slot) { return parts(slot).view; }
    // After fill() has shown the slot's issue, or hidden the slot for none.
    virtual void slotFilled(int slot, const Model& issue) = 0;

private:
    struct Parts {
        platform::View* view;
        platform::RemoteImageView* logo;
        platform::Label* name;
        Model* issue;
    };
    // Slot 1 to 3.
    Parts parts(int slot);

    Model nm1_, nm2_, nm3_;
};
