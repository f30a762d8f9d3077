#pragma once

#include "platform/ui/TableViewCell.h"
#include "service/MagazinePopularModel.h"

#include <memory>

namespace platform {
class Label;
class RemoteImageView;
}  // namespace platform

class CustomButton;

// A row of the popularity ranking, loaded from the interface file
// "MagazinePopularCell" (its first object; reuse identifier "magCell", 115
// points high): the rank number, the magazine's name, the period
// and date, its cover and its download/read button. Setting the entry fills
// everything but the rank, which the table gives from the row; the button's
// model is built afresh from the shelf store on every fill, so a reload
// shows the stored download state.
class MagazinePopularCell : public platform::TableViewCell {
public:
    using Model = std::shared_ptr<MagazinePopularModel>;

    static constexpr const char* InterfaceName = "MagazinePopularCell";
    static constexpr const char* ReuseIdentifier = "magCell";
    static constexpr double RowHeight = 115;

    const Model& model() const { return model_; }
    // Keeps the entry and fills the cell; none leaves the cell as it is.
    void setModel(Model model);
    // The rank shown for a row: the first row shows 1.
    void setRank(int row);

    void connectInterface(platform::InterfaceConnections& connections) override;

    std::shared_ptr<platform::Label> numLable;
    std::shared_ptr<platform::Label> nameLable;
    std::shared_ptr<platform::Label> periodLable;
    std::shared_ptr<platform::Label> dateLable;
    std::shared_ptr<platform::RemoteImageView> magImageview;
    std::shared_ptr<CustomButton> downBtn;

private:
    Model model_;
};
