#include "service/SearchTagsInterface.h"

SearchTagsInterface::~SearchTagsInterface() { delegate_ = nullptr; }

void SearchTagsInterface::getSearchTags()
{
    setInterfaceUrl(catalogueUrl("/pelorareader/magazine2/search_tags"));
    setBaseDelegate(this);
    connect();
}

void SearchTagsInterface::parseResult(platform::HttpRequest& request)
{
    parseReply(cataloguereply::Reply::of(request));
}

void SearchTagsInterface::parseReply(const cataloguereply::Reply& reply)
{
    cataloguereply::handleReply(
        reply, cataloguereply::Container::List,
        [this](const std::optional<std::string>& errorCode) { requestIsFailed(errorCode); },
        [this](const platform::HeaderMap&, const nlohmann::json& body) {
            auto tags = cataloguereply::buildList<MainCategoryModel>(
                body, [](const nlohmann::json& element, MainCategoryModel& tag) {
                    tag.mname = cataloguereply::textField(element, "title");
                });
            if (delegate_)
                delegate_->getSearchTagsSuccessed(tags);
        });
}

void SearchTagsInterface::requestIsFailed(const std::optional<std::string>& errorCode)
{
    if (delegate_)
        delegate_->getSearchTagsFailed(errorCode);
}
