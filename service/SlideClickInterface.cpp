/*
 * Reports a tap on a slide through the request path alone: slide 7 ends it with "/iphone/7".
 */
#include "service/SlideClickInterface.h"

SlideClickInterface::SlideClickInterface()
    : CatalogueRecord(
        &SlideClickInterfaceDelegate::commitSlideClickSuccessed, &SlideClickInterfaceDelegate::commitSlideClickFailed)
{
}

void SlideClickInterface::commitSlideClickWithSlideId(int32_t slideId)
{
    connectTo("/pelorareader/record/slide_click/iphone/" + std::to_string(slideId));
}
