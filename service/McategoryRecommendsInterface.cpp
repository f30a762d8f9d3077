/*
 * Fetches the recommendations of one main category and passes its three blocks on almost
 * untouched, as JSON values inside one shared model.
 */
#include "service/McategoryRecommendsInterface.h"

McategoryRecommendsInterface::McategoryRecommendsInterface()
    : CatalogueRead(
        cataloguereply::Container::Object, &McategoryRecommendsInterfaceDelegate::getMcategoryRecommendsFailed)
{
}

void McategoryRecommendsInterface::getMcatagoryRecommendsWithMcategoryid(uint32_t mcategoryid)
{
    connectTo("/pelorareader/recommend/mcategory_recommends/" + std::to_string(mcategoryid) + "/iphone");
}

auto McategoryRecommendsInterface::success(const platform::HeaderMap&, const nlohmann::json& body) const -> Answer
{
    auto recommends = std::make_shared<McategoryRecommendsModel>();
    // The blocks are not checked or converted here, so a change in their inner keys concerns the
    // code that reads the model, not this parser.
    recommends->topArray = cataloguereply::rawField(body, "top");
    recommends->middleArray = cataloguereply::rawField(body, "middle");
    recommends->bottomDic = cataloguereply::rawField(body, "bottom");
    return [recommends](McategoryRecommendsInterfaceDelegate& delegate) {
        delegate.getMcategoryRecommendsSuccessed(recommends);
    };
}
