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
    parseReply(catalogue::Reply::of(request));
}

void IndexRecommendsInterface::parseReply(const catalogue::Reply& reply)
{
    catalogue::handleReply(
        reply, catalogue::Container::List,
        [this](const std::optional<std::string>& errorCode) { requestIsFailed(errorCode); },
        [this](const platform::HeaderMap&, const nlohmann::json& body) {
            auto covers = catalogue::buildList<IndexSlideModel>(
                body, [](const nlohmann::json& element, IndexSlideModel& cover) {
                    cover.sid = catalogue::integerField(element, "id");
                    cover.imageString = catalogue::textField(element, "image_cover");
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
