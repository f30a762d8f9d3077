#pragma once

#include "platform/ui/TableViewCell.h"
#include "service/MagezineDetailModel.h"

#include <memory>

namespace platform {
class Button;
class Label;
class RemoteImageView;
class Responder;
class TableView;
}  // namespace platform

class CustomButton;

// The header row of a title's issue list and of the barcode result list:
// the issue that heads the catalogue's answer with its pictures, name,
// period, download/read button and folding introduction. Loaded from the
// interface file "MagazineDetailListViewCell" (its first object), reused
// under "detailCell"; the screen fills it.
class MagazineDetailListViewCell : public platform::TableViewCell {
public:
    static constexpr const char* InterfaceName = "MagazineDetailListViewCell";
    static constexpr const char* ReuseIdentifier = "detailCell";

    // The table's waiting header cell, or a new one from the file (owner: `owner`).
    static std::shared_ptr<MagazineDetailListViewCell> dequeueOrLoad(platform::TableView& table, platform::Responder* owner);

    void connectInterface(platform::InterfaceConnections& connections) override;

    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::Label> dateLabel;
    std::shared_ptr<platform::RemoteImageView> viewCoverImageView;
    std::shared_ptr<platform::RemoteImageView> viewDetailImageView;
    std::shared_ptr<platform::Label> magezineIntro;
    std::shared_ptr<platform::Button> introExpensiveBtn;
    std::shared_ptr<CustomButton> downloadBtn;
    // Not filled by the list screens.
    std::shared_ptr<MagezineDetailModel> magezineDeatilModel;
};
