#include "storefront/MagazineDetailListHistoryViewCell.h"

#include "platform/media/RemoteImageView.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "storefront/CustomButton.h"

#include <cstdio>

std::shared_ptr<MagazineDetailListHistoryViewCell> MagazineDetailListHistoryViewCell::dequeueOrLoad(
    platform::TableView& table, platform::Responder* owner)
{
    if (auto cell = std::dynamic_pointer_cast<MagazineDetailListHistoryViewCell>(
            table.dequeueReusableCellWithIdentifier(ReuseIdentifier)))
        return cell;
    auto loaded = platform::InterfaceFile::load(InterfaceName, owner);
    if (auto cell = loaded.first<MagazineDetailListHistoryViewCell>())
        return cell;
    std::fprintf(stderr, "%s\n",
        loaded ? "interface file \"MagazineDetailListHistoryViewCell\": no cell first" : loaded.error().c_str());
    auto cell = platform::View::create<MagazineDetailListHistoryViewCell>({0, 0, 320, 98});
    cell->setReuseIdentifier(ReuseIdentifier);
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
