#include "service/IndexRecommendsInterface.h"

IndexRecommendsInterface::~IndexRecommendsInterface() { delegate_ = nullptr; }

void IndexRecommendsInterface::getIndexRecommends()
{
    setInterfaceUrl(catalogueUrl("/pelorareader/recommend/index_recommends"));
    setBaseDelegate(this);
    connect();
}

void IndexRecommendsInterface::parseResult(platform::HttpRequest& request)
{
    parseReply(cataloguereply::Reply::of(request));
}

void IndexRecommendsInterface::parseReply(const cataloguereply::Reply& reply)
{
    cataloguereply::handleReply(
        reply, cataloguereply::Container::List,
        [this](const std::optional<std::string>& errorCode) { requestIsFailed(errorCode); },
        [this](const platform::HeaderMap&, const nlohmann::json& body) {
            auto covers = cataloguereply::buildList<IndexSlideModel>(
                body, [](const nlohmann::json& element, IndexSlideModel& cover) {
                    cover.sid = cataloguereply::integerField(element, "id");
                    cover.imageString = cataloguereply::textField(element, "image_cover");
                });
            if (delegate_)
                delegate_->getIndexRecommendsSuccessed(covers);
        });
}

void IndexRecommendsInterface::requestIsFailed(const std::optional<std::string>& errorCode)
{
    if (delegate_)
        delegate_->getIndexRecommendsFailed(errorCode);
}
