/*
 * Binds a settings row's labels and checkbox to the outlets of its interface file, and sets the
 * checkbox from the stored sound setting whenever the row's selection is set.
 */
#include "storefront/SetCell.h"

#include "platform/ui/Button.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"
#include "store/SettingsFiles.h"

void SetCell::connectInterface(platform::InterfaceConnections& c)
{
    TableViewCell::connectInterface(c);
    c.outlet("setClassLable", setClassLable_);
    c.outlet("intrLable", intrLable_);
    c.outlet("checkbox", checkbox_);
}

void SetCell::setSelected(bool selected, bool animated)
{
    TableViewCell::setSelected(selected, animated);
    if (checkbox_)
        checkbox_->setSelected(SettingsFiles::pageTurnSound());
}
