#include "app/AppInterfaceClasses.h"

#include "storefront/StorefrontInterfaceClasses.h"

void registerAppInterfaceClasses()
{
    registerStorefrontInterfaceClasses();
}
