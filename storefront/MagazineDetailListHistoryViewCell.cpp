/*
 * Supplies the back-issue row of an issue list, from the table's waiting cells or from the
 * interface file, and binds the file's views to the public members that the screen fills.
 */
#include "storefront/MagazineDetailListHistoryViewCell.h"

#include "platform/media/RemoteImageView.h"
#include "platform/ui/InterfaceCell.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "storefront/CustomButton.h"

std::shared_ptr<MagazineDetailListHistoryViewCell> MagazineDetailListHistoryViewCell::dequeueOrLoad(
    platform::TableView& table, platform::Responder* owner)
{
    platform::CellOrigin origin;
    // The height of 98 is the same as IssueListViewController's kHistoryCellHeight, so the two
    // change together.
    auto cell = platform::dequeueOrLoadCell<MagazineDetailListHistoryViewCell>(
        table, ReuseIdentifier, InterfaceName, owner, {0, 0, 320, 98}, &origin);
    // A cell of any other origin keeps the selection style it came with.
    if (origin == platform::CellOrigin::Plain)
        cell->setSelectionStyle(SelectionStyle::None);
    return cell;
}

void MagazineDetailListHistoryViewCell::connectInterface(platform::InterfaceConnections& c)
{
    TableViewCell::connectInterface(c);
    c.outlet("coverImageView", coverImageView);
    c.outlet("titleLabel", titleLabel);
    c.outlet("dateLabel", dateLabel);
    c.outlet("readBtn", readBtn);
}
