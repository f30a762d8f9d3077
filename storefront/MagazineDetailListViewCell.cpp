#include "storefront/MagazineDetailListViewCell.h"

#include "platform/media/RemoteImageView.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "storefront/CustomButton.h"

#include <cstdio>

std::shared_ptr<MagazineDetailListViewCell> MagazineDetailListViewCell::dequeueOrLoad(
    platform::TableView& table, platform::Responder* owner)
{
    if (auto cell = std::dynamic_pointer_cast<MagazineDetailListViewCell>(table.dequeueReusableCellWithIdentifier(ReuseIdentifier)))
        return cell;
    auto loaded = platform::InterfaceFile::load(InterfaceName, owner);
    if (auto cell = loaded.first<MagazineDetailListViewCell>())
        return cell;
    std::fprintf(stderr, "%s\n", loaded ? "interface file \"MagazineDetailListViewCell\": no cell first" : loaded.error().c_str());
    // A plain cell keeps the list working without its header's look.
    auto cell = platform::View::create<MagazineDetailListViewCell>({0, 0, 320, 300});
    cell->setReuseIdentifier(ReuseIdentifier);
    cell->setSelectionStyle(SelectionStyle::None);
    return cell;
}

void MagazineDetailListViewCell::connectInterface(platform::InterfaceConnections& c)
{
    TableViewCell::connectInterface(c);
    c.outlet("titleLabel", titleLabel);
    c.outlet("dateLabel", dateLabel);
    c.outlet("viewCoverImageView", viewCoverImageView);
    c.outlet("viewDetailImageView", viewDetailImageView);
    c.outlet("magezineIntro", magezineIntro);
    c.outlet("introExpensiveBtn", introExpensiveBtn);
    c.outlet("downloadBtn", downloadBtn);
}
