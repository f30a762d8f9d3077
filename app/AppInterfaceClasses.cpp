/*
 * Hands registration to the storefront and reader, so AppDelegate needs no screen headers.
 */
#include "app/AppInterfaceClasses.h"

#include "reader/ReaderInterfaceClasses.h"
#include "storefront/StorefrontInterfaceClasses.h"

void registerAppInterfaceClasses()
{
    registerStorefrontInterfaceClasses();
    registerReaderInterfaceClasses();
}
