/*
 * Shows one recommended app in a table row and handles its download button. setNm stores the model
 * and refreshes the bound views, and buttonAction later works from that same model. A press first
 * sends the download record and then opens the link if it passes the web link check.
 */
#include "storefront/ApplicationCell.h"

#include "storefront/OutsideLink.h"

#include "platform/core/UrlOpener.h"
#include "platform/media/RemoteImageView.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"
#include "platform/web/Url.h"
#include "service/SoftwareDownloadRecordInterface.h"

void ApplicationCell::connectInterface(platform::InterfaceConnections& c)
{
    TableViewCell::connectInterface(c);
    c.outlet("appImageview", appImageview);
    c.outlet("titleLable", titleLable);
    c.outlet("intrLable", intrLable);
    c.outlet("downBtn", downBtn);
    c.action("buttonAction", &ApplicationCell::buttonAction);
}

void ApplicationCell::setNm(Model model)
{
    nm_ = std::move(model);
    bool shown = nm_ != nullptr;
    // The flag is set both ways, so a reused cell that was hidden for lack of an app comes back
    // with its next one.
    for (platform::View* view : {static_cast<platform::View*>(titleLable.get()),
             static_cast<platform::View*>(intrLable.get()), static_cast<platform::View*>(appImageview.get())})
        if (view)
            view->setHidden(!shown);
    if (!nm_)
        return;
    // A missing value is written as empty text, or a reused cell would go on showing the previous
    // app's.
    if (titleLable)
        titleLable->setText(nm_->name.value_or(""));
    if (intrLable)
        intrLable->setText(nm_->sIntro.value_or(""));
    if (appImageview)
        appImageview->setImageURL(nm_->icon.value_or(""));
}

bool ApplicationCell::isOpenableAppLink(const std::string& link) { return isOpenableWebLink(link); }

void ApplicationCell::buttonAction(platform::Button&)
{
    if (!nm_)
        return;
    // Nobody keeps the record: it lives until its call has ended.
    auto record = std::make_shared<SoftwareDownloadRecordInterface>();
    record->pushToServiceWithID(nm_->sid);
    // Only a weak reference is kept, so it expires by itself when the record goes.
    lastRecord_ = record;
    const std::string link = nm_->downLoad.value_or("");
    if (isOpenableAppLink(link))
        platform::UrlOpener::open(link);
}
