/*
 * Supplies the header row of an issue list, reused or newly loaded, and binds its views to public
 * members. Nothing here sets their content, so a reused cell carries its former content until the
 * screen overwrites it.
 */
#include "storefront/MagazineDetailListViewCell.h"

#include "platform/media/RemoteImageView.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceCell.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "storefront/CustomButton.h"

std::shared_ptr<MagazineDetailListViewCell> MagazineDetailListViewCell::dequeueOrLoad(
    platform::TableView& table, platform::Responder* owner)
{
    // A plain cell keeps the list working without its header's look.
    platform::CellOrigin origin;
    // The height of 300 equals IssueListViewController's kDetailCellHeight, the starting height of
    // the header row.
    auto cell = platform::dequeueOrLoadCell<MagazineDetailListViewCell>(
        table, ReuseIdentifier, InterfaceName, owner, {0, 0, 320, 300}, &origin);
    if (origin == platform::CellOrigin::Plain)
        cell->setSelectionStyle(SelectionStyle::None);
    return cell;
}

void MagazineDetailListViewCell::connectInterface(platform::InterfaceConnections& c)
{
    TableViewCell::connectInterface(c);
    // The strings are the outlet names the interface file uses; renaming one here means renaming
    // it there.
    c.outlet("titleLabel", titleLabel);
    c.outlet("dateLabel", dateLabel);
    c.outlet("viewCoverImageView", viewCoverImageView);
    c.outlet("viewDetailImageView", viewDetailImageView);
    c.outlet("magezineIntro", magezineIntro);
    c.outlet("introExpensiveBtn", introExpensiveBtn);
    c.outlet("downloadBtn", downloadBtn);
}
