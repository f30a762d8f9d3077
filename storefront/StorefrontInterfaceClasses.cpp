#include "storefront/StorefrontInterfaceClasses.h"

#include "platform/ui/InterfaceClasses.h"
#include "storefront/AboutUsView.h"
#include "storefront/CycleScrollView.h"
#include "storefront/MagazineCoverView.h"
#include "storefront/MagazineSelectionView.h"
#include "storefront/MainViewController.h"

void registerStorefrontInterfaceClasses()
{
    PELORA_INTERFACE_CLASS(MainViewController);
    PELORA_INTERFACE_CLASS(MagazineSelectionView);
    PELORA_INTERFACE_CLASS(MagazineCoverView);
    PELORA_INTERFACE_CLASS(CycleScrollView);
    PELORA_INTERFACE_CLASS(AboutUsView);
}
