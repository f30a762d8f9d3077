#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>

namespace platform {
class Button;
class Label;
}  // namespace platform

// A row of the settings screen (interface file "SetCell"): its title, its
// subtitle and the page-turn sound checkbox. Whenever the cell's selection
// changes (the table also tells it before it shows) the checkbox reads
// "SetSound.plist" again, so it always shows what the file holds.
class SetCell : public platform::TableViewCell {
public:
    static constexpr const char* InterfaceName = "SetCell";

    using TableViewCell::setSelected;
    void setSelected(bool selected, bool animated) override;
    void connectInterface(platform::InterfaceConnections& connections) override;

    const std::shared_ptr<platform::Label>& setClassLable() const { return setClassLable_; }
    const std::shared_ptr<platform::Label>& intrLable() const { return intrLable_; }
    const std::shared_ptr<platform::Button>& checkbox() const { return checkbox_; }

private:
    std::shared_ptr<platform::Label> setClassLable_;
    std::shared_ptr<platform::Label> intrLable_;
    std::shared_ptr<platform::Button> checkbox_;
};
