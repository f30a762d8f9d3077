#include "reader/MagContentsViewCell.h"

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"
#include "store/FavouriteDao.h"
#include "store/MagezineDao.h"

void MagContentsViewCell::connectInterface(platform::InterfaceConnections& c)
{
    TableViewCell::connectInterface(c);
    c.outlet("titleLabel", titleLabel_);
    c.outlet("buttonStar", buttonStar_);
    c.action("collectionButton", &MagContentsViewCell::collectionButton);
}

void MagContentsViewCell::setSaveModel(std::shared_ptr<FavouriteSaveModel> model)
{
    saveModel_ = std::move(model);
    // By article and issue, as the article view marks it: two issues may use one article id.
    showStar(saveModel_ && FavouriteDao().getTheMagezineWithAid(saveModel_->aid, saveModel_->magid));
}

void MagContentsViewCell::showStar(bool favourite)
{
    if (!buttonStar_)
        return;
    buttonStar_->setImage(platform::Image::named(favourite ? StarSelectedPicture : StarPicture),
        platform::ControlStateNormal);
    buttonStar_->setTag(favourite ? StarTagFavourite : StarTagNotFavourite);
}

void MagContentsViewCell::collectionButton(platform::Button& sender)
{
    if (!saveModel_)
        return;
    // The post below reloads the table, which may hand this cell to another
    // row or let it go: keep it and its article until the call returns.
    auto keep = shared_from_this();
    auto model = saveModel_;

    std::string message;
    FavouriteDao favourites;
    if (sender.tag() == StarTagNotFavourite) {
        auto issue = MagezineDao().getTheMagezineWithSid(model->magid);
        model->subhead = issue ? issue->name : std::nullopt;
        // A star drawn before the article view changed the favourite must
        // not store the article twice.
        bool stored = favourites.getTheMagezineWithAid(model->aid, model->magid) ||
            favourites.addMagezineWithMagezinSaveModel(model);
        message = stored ? AddedMessage : AddFailedMessage;
    } else {
        favourites.deleteMagezineWithAid(model->aid, model->magid);
        message = RemovedMessage;
    }

    platform::AlertView::withTitle(AlertTitle, message, {}, AlertButton)->show();
    platform::NotificationCenter::defaultCenter().post(RefreshNotification);
}
