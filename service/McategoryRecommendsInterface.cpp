#include "service/McategoryRecommendsInterface.h"

McategoryRecommendsInterface::~McategoryRecommendsInterface() { delegate_ = nullptr; }

void McategoryRecommendsInterface::getMcatagoryRecommendsWithMcategoryid(uint32_t mcategoryid)
{
    setInterfaceUrl(
        catalogueUrl("/pelorareader/recommend/mcategory_recommends/" + std::to_string(mcategoryid) + "/iphone"));
    setBaseDelegate(this);
    connect();
}

void McategoryRecommendsInterface::parseResult(platform::HttpRequest& request)
{
    parseReply(cataloguereply::Reply::of(request));
}

void McategoryRecommendsInterface::parseReply(const cataloguereply::Reply& reply)
{
    cataloguereply::handleReply(
        reply, cataloguereply::Container::Object,
        [this](const std::optional<std::string>& errorCode) { requestIsFailed(errorCode); },
        [this](const platform::HeaderMap&, const nlohmann::json& body) {
            auto recommends = std::make_shared<McategoryRecommendsModel>();
            recommends->topArray = cataloguereply::rawField(body, "top");
            recommends->middleArray = cataloguereply::rawField(body, "middle");
            recommends->bottomDic = cataloguereply::rawField(body, "bottom");
            if (delegate_)
                delegate_->getMcategoryRecommendsSuccessed(recommends);
        });
}

void McategoryRecommendsInterface::requestIsFailed(const std::optional<std::string>& errorCode)
{
    if (delegate_)
        delegate_->getMcategoryRecommendsFailed(errorCode);
}
