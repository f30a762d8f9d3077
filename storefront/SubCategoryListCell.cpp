/*
 * Supplies and fills the rows of a title list. cellForTable takes a waiting cell or loads one and
 * prepares it, and setModel then writes the logo and both labels for the title at hand.
 */
#include "storefront/SubCategoryListCell.h"

#include "platform/media/RemoteImageView.h"
#include "platform/ui/InterfaceCell.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

std::shared_ptr<SubCategoryListCell> SubCategoryListCell::cellForTable(
    platform::TableView& table, const std::string& reuseIdentifier, platform::Responder* owner)
{
    // Filled in by the call below, to tell a reused cell from a new one.
    platform::CellOrigin origin;
    auto cell = platform::dequeueOrLoadCell<SubCategoryListCell>(
        table, reuseIdentifier, InterfaceName, owner, {0, 0, table.bounds().width(), RowHeight}, &origin);
    // A reused cell was given its identifier and selection style when it was loaded, so it goes
    // back as it is.
    if (origin == platform::CellOrigin::Reused)
        return cell;
    // The file's own identifier gives way to the one the table asks for.
    cell->setReuseIdentifier(reuseIdentifier);
    cell->setSelectionStyle(SelectionStyle::None);
    return cell;
}

void SubCategoryListCell::setModel(const SubCategoryModel& model)
{
    if (logo_)
        logo_->setImageURL(model.logoUrl.value_or(""));
    if (labelTitle_)
        labelTitle_->setText(model.sname.value_or(""));
    if (labelDate_)
        labelDate_->setText(model.lastUpdate.value_or(""));
}

void SubCategoryListCell::connectInterface(platform::InterfaceConnections& c)
{
    TableViewCell::connectInterface(c);
    c.outlet("logo", logo_);
    c.outlet("labelTitle", labelTitle_);
    c.outlet("labelDate", labelDate_);
}
