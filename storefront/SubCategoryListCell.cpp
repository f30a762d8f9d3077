#include "storefront/SubCategoryListCell.h"

#include "platform/media/RemoteImageView.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <cstdio>

std::shared_ptr<SubCategoryListCell> SubCategoryListCell::cellForTable(
    platform::TableView& table, const std::string& reuseIdentifier, platform::Responder* owner)
{
    if (auto reused = std::dynamic_pointer_cast<SubCategoryListCell>(table.dequeueReusableCellWithIdentifier(reuseIdentifier)))
        return reused;
    auto loaded = platform::InterfaceFile::load(InterfaceName, owner);
    auto cell = loaded.first<SubCategoryListCell>();
    if (!cell) {
        std::fprintf(stderr, "%s\n",
            loaded ? "interface file \"SubCategoryListCell\": no cell first" : loaded.error().c_str());
        cell = platform::View::create<SubCategoryListCell>({0, 0, table.bounds().width(), RowHeight});
    }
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
