#include "service/SearchInterface.h"

#include "service/StringAdditions.h"

SearchInterface::~SearchInterface() { delegate_ = nullptr; }

void SearchInterface::getSearchResultWithKeyWords(const std::string& keyWords, uint32_t pageNum)
{
    setInterfaceUrl(catalogueUrl("/pelorareader/magazine2/search"));
    setHeaders({ { "kw", URLEncodedString(keyWords) }, { "page", std::to_string(pageNum) } });
    setBaseDelegate(this);
    connect();
}

void SearchInterface::parseResult(platform::HttpRequest& request) { parseReply(catalogue::Reply::of(request)); }

void SearchInterface::parseReply(const catalogue::Reply& reply)
{
    catalogue::handleReply(
        reply, catalogue::Container::List,
        [this](const std::optional<std::string>& errorCode) { requestIsFailed(errorCode); },
        [this](const platform::HeaderMap& headers, const nlohmann::json& body) {
            auto titles = catalogue::buildList<SubCategoryModel>(
                body, [](const nlohmann::json& element, SubCategoryModel& title) {
                    title.sname = catalogue::textField(element, "sname");
                    title.logoUrl = catalogue::textField(element, "logo");
                    title.lastUpdate = catalogue::textField(element, "last_pubdate");
                    title.scategoryId = catalogue::integerField(element, "scategoryid");
                });
            uint32_t totalCount = catalogue::headerInteger(headers, "total-count");
            uint32_t pageNum = catalogue::headerInteger(headers, "page-num");
            if (delegate_)
                delegate_->getSearchResultSuccessed(titles, totalCount, pageNum);
        });
}

void SearchInterface::requestIsFailed(const std::optional<std::string>& errorCode)
{
    if (delegate_)
        delegate_->getSearchResultFaild(errorCode);
}
