#include "service/SearchInterface.h"

#include "service/StringAdditions.h"
#include "service/SubCategory.h"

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
            auto titles = SubCategory::modelsFromTitleList(body);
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
