#pragma once

#include "platform/ui/TableViewCell.h"
#include "service/SubCategoryModel.h"

#include <memory>
#include <string>

namespace platform {
class Label;
class RemoteImageView;
class Responder;
class TableView;
}  // namespace platform

// The row of a magazine title: its logo, its name and the date of its last
// issue. Used by a category's title list and by the keyword search results.
//
// The row is the first object of the interface file "SubCategoryListCell"
// (63 points high, reuse identifier "cell", no selection highlight) with the
// outlets `logo`, `labelTitle` and `labelDate`. A table's data source takes
// one with
//
//   auto cell = SubCategoryListCell::cellForTable(table, "cell", owner);
//   cell->setModel(*titles[row]);
//
// which reuses a waiting cell of that identifier or loads a new one (owner:
// `owner`) and gives it that identifier. setModel sets all that the row
// shows, so a reused cell never keeps a former title's text or logo.
class SubCategoryListCell : public platform::TableViewCell {
public:
    static constexpr const char* InterfaceName = "SubCategoryListCell";
    static constexpr const char* ReuseIdentifier = "cell";
    static constexpr double RowHeight = 63;

    // A reused cell of `reuseIdentifier`, or a new one from the interface
    // file with no selection style; a damaged file gives a plain cell of the
    // row's size without outlets (reported on standard error).
    static std::shared_ptr<SubCategoryListCell> cellForTable(
        platform::TableView& table, const std::string& reuseIdentifier, platform::Responder* owner);

    // The logo loads `logoUrl`; the labels show `sname` and `lastUpdate`
    // (empty when missing).
    void setModel(const SubCategoryModel& model);

    void connectInterface(platform::InterfaceConnections& connections) override;

    const std::shared_ptr<platform::RemoteImageView>& logo() const { return logo_; }
    const std::shared_ptr<platform::Label>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<platform::Label>& labelDate() const { return labelDate_; }

private:
    std::shared_ptr<platform::RemoteImageView> logo_;
    std::shared_ptr<platform::Label> labelTitle_;
    std::shared_ptr<platform::Label> labelDate_;
};
