/*
 * Requests the slides and turns each element of the JSON list into an IndexSlideModel, which the
 * delegate then receives in list order.
 */
#include "service/IndexSlideInterface.h"

IndexSlideInterface::IndexSlideInterface()
    : CatalogueRead(cataloguereply::Container::List, &IndexSlideInterfaceDelegate::getIndexSlidePictureFailed)
{
}

void IndexSlideInterface::getIndexSlidePicture() { connectTo("/pelorareader/recommend/index_slide/iphone"); }

auto IndexSlideInterface::success(const platform::HeaderMap&, const nlohmann::json& body) const -> Answer
{
    auto slides = cataloguereply::buildList<IndexSlideModel>(
        body, [](const nlohmann::json& element, IndexSlideModel& slide) {
            // Missing texts stay empty and missing numbers become 0, but one value of the wrong
            // kind fails the whole list.
            slide.type = cataloguereply::textField(element, "type");
            slide.link = cataloguereply::textField(element, "link");
            slide.sid = cataloguereply::integerField(element, "id");
            slide.slideId = cataloguereply::integerField(element, "slide_id");
            slide.intro = cataloguereply::textField(element, "intro");
            slide.imageString = cataloguereply::textField(element, "image");
        });
    // The lambda holds its own copy of the list, so the models outlive this call.
    return [slides](IndexSlideInterfaceDelegate& delegate) { delegate.getIndexSlidePictureSuccessed(slides); };
}
