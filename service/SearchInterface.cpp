#include "service/SearchInterface.h"

#include "service/StringAdditions.h"

SearchInterface::~SearchInterface() { delegate_ = nullptr; }

void SearchInterface::getSearchResultWithKeyWords(const std::string& keyWords, uint32_t pageNum)
{
    setInterfaceUrl(catalogueUrl("/pelorareader/magazine2/search"));
    setHeaders({{"kw", URLEncodedString(keyWords)}, {"page", std::to_string(pageNum)}});
    setBaseDelegate(this);
    connect();
}

void SearchInterface::parseResult(platform::HttpRequest& request) { parseReply(cataloguereply::Reply::of(request)); }

void SearchInterface::parseReply(const cataloguereply::Reply& reply)
{
    cataloguereply::handleReply(
        reply, cataloguereply::Container::List,
        [this](const std::optional<std::string>& errorCode) { requestIsFailed(errorCode); },
        [this](const platform::HeaderMap& headers, const nlohmann::json& body) {
            auto titles = cataloguereply::buildList<SubCategoryModel>(
                body, [](const nlohmann::json& element, SubCategoryModel& title) {
                    title.sname = cataloguereply::textField(element, "sname");
                    title.logoUrl = cataloguereply::textField(element, "logo");
                    title.lastUpdate = cataloguereply::textField(element, "last_pubdate");
                    title.scategoryId = cataloguereply::integerField(element, "scategoryid");
                });
            uint32_t totalCount = cataloguereply::headerInteger(headers, "total-count");
            uint32_t pageNum = cataloguereply::headerInteger(headers, "page-num");
            if (delegate_)
                delegate_->getSearchResultSuccessed(titles, totalCount, pageNum);
        });
}

void SearchInterface::requestIsFailed(const std::optional<std::string>& errorCode)
{
    if (delegate_)
        delegate_->getSearchResultFaild(errorCode);
}
