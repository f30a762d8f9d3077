/*
 * Requests the recommended covers and builds one IndexSlideModel per list element, in the order
 * received.
 */
#include "service/IndexRecommendsInterface.h"

IndexRecommendsInterface::IndexRecommendsInterface()
    : CatalogueRead(cataloguereply::Container::List, &IndexRecommendsInterfaceDelegate::getIndexRecommendsFailed)
{
}

void IndexRecommendsInterface::getIndexRecommends() { connectTo("/pelorareader/recommend/index_recommends"); }

auto IndexRecommendsInterface::success(const platform::HeaderMap&, const nlohmann::json& body) const -> Answer
{
    auto covers = cataloguereply::buildList<IndexSlideModel>(
        body, [](const nlohmann::json& element, IndexSlideModel& cover) {
            // Only these two fields are read; the others keep their defaults. An "id" that is no
            // valid integer fails the whole reply.
            cover.sid = cataloguereply::integerField(element, "id");
            cover.imageString = cataloguereply::textField(element, "image_cover");
        });
    return [covers](IndexRecommendsInterfaceDelegate& delegate) { delegate.getIndexRecommendsSuccessed(covers); };
}
