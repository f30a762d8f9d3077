#include "storefront/StorefrontInterfaceClasses.h"

#include "platform/ui/InterfaceClasses.h"
#include "storefront/CustomNavigationBar.h"
#include "storefront/MainViewController.h"

void registerStorefrontInterfaceClasses()
{
    PELORA_INTERFACE_CLASS(CustomNavigationBar);
    PELORA_INTERFACE_CLASS(MainViewController);
}
