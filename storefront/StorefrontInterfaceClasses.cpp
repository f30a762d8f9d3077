#include "storefront/StorefrontInterfaceClasses.h"

#include "platform/ui/InterfaceClasses.h"
#include "storefront/BookShelfViewCell.h"
#include "storefront/CustomButton.h"
#include "storefront/DownLoadInformView.h"
#include "storefront/MainViewController.h"
#include "storefront/MyBookShelfHeadView.h"
#include "storefront/MyBookShelfView.h"

void registerStorefrontInterfaceClasses()
{
    PELORA_INTERFACE_CLASS(MainViewController);
    PELORA_INTERFACE_CLASS(CustomButton);
    PELORA_INTERFACE_CLASS(DownLoadInformView);
    PELORA_INTERFACE_CLASS(MyBookShelfView);
    PELORA_INTERFACE_CLASS(MyBookShelfHeadView);
    PELORA_INTERFACE_CLASS(BookShelfViewCell);
}
