/*
 * Fills one ranking row from two calls by the table, setModel for the entry and setRank for the
 * number. setModel also turns the entry into the MagezineSaveModel that the download button works
 * from.
 */
#include "storefront/MagazinePopularCell.h"

#include "platform/media/RemoteImageView.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"
#include "store/MagezineDao.h"
#include "store/MagezineSaveModel.h"
#include "storefront/CustomButton.h"

#include <string>

void MagazinePopularCell::connectInterface(platform::InterfaceConnections& c)
{
    TableViewCell::connectInterface(c);
    c.outlet("numLable", numLable);
    c.outlet("nameLable", nameLable);
    c.outlet("periodLable", periodLable);
    c.outlet("dateLable", dateLable);
    c.outlet("magImageview", magImageview);
    c.outlet("downBtn", downBtn);
}

void MagazinePopularCell::setRank(int row)
{
    if (numLable)
        numLable->setText(std::to_string(row + 1));
}

void MagazinePopularCell::setModel(Model model)
{
    model_ = std::move(model);
    if (!model_)
        return;
    if (nameLable)
        nameLable->setText(model_->name.value_or(""));
    if (periodLable)
        periodLable->setText(model_->period.value_or(""));
    if (dateLable)
        dateLable->setText(model_->date.value_or(""));
    if (magImageview)
        magImageview->setImageURL(model_->imageCover.value_or(""));

    // A new object for each fill, so the button's model is not shared with an earlier fill of the
    // same reused cell. The entry's cover goes in as logoPath and its downLoadUrl as fileUrl.
    auto issue = std::make_shared<MagezineSaveModel>();
    issue->sid = model_->sid;
    issue->name = model_->name;
    issue->logoPath = model_->imageCover;
    issue->fileUrl = model_->downLoadUrl;
    // The state comes from the store by sid, so it follows the issue and not the row.
    issue->downloadState = static_cast<uint32_t>(MagezineDao().HasTheBookDownloadWithSid(model_->sid));
    if (downBtn)
        downBtn->setButtonModel(std::move(issue));
}
