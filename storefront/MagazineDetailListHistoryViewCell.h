#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>

namespace platform {
class Label;
class RemoteImageView;
class Responder;
class TableView;
}  // namespace platform

class CustomButton;

// A back issue's row in a title's issue list and in the barcode result
// list: its cover, the title's name, its period and its download/read
// button. Loaded from the interface file "MagazineDetailListHistoryViewCell"
// (its first object), reused under "detailHistoryCell"; the screen fills it.
class MagazineDetailListHistoryViewCell : public platform::TableViewCell {
public:
    static constexpr const char* InterfaceName = "MagazineDetailListHistoryViewCell";
    static constexpr const char* ReuseIdentifier = "detailHistoryCell";

    // A waiting back-issue cell of the table, or a new one from the file (owner: `owner`).
    static std::shared_ptr<MagazineDetailListHistoryViewCell> dequeueOrLoad(
        platform::TableView& table, platform::Responder* owner);

    void connectInterface(platform::InterfaceConnections& connections) override;

    std::shared_ptr<platform::RemoteImageView> coverImageView;
    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::Label> dateLabel;
    std::shared_ptr<CustomButton> readBtn;
};
