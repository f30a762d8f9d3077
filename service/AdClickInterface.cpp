/*
 * Gives the base the two delegate methods to answer with, and a path ending in the ad id.
 */
#include "service/AdClickInterface.h"

AdClickInterface::AdClickInterface()
    : CatalogueRecord(&AdClickInterfaceDelegate::commitAdClickSuccessed, &AdClickInterfaceDelegate::commitAdClickFailed)
{
}

void AdClickInterface::commitAdClickWithAid(int32_t aid)
{
    connectTo("/pelorareader/record/advertise_click/iphone/" + std::to_string(aid));
}
