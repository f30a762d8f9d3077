/*
 * Fetches one page of the titles that match some key words. The answer has the shape of a
 * category's title list, so SubCategory parses it, and the paging numbers come from the headers.
 */
#include "service/SearchInterface.h"

#include "service/StringAdditions.h"
#include "service/SubCategory.h"

SearchInterface::SearchInterface()
    : CatalogueRead(cataloguereply::Container::List, &SearchInterfaceDelegate::getSearchResultFaild)
{
}

void SearchInterface::getSearchResultWithKeyWords(const std::string& keyWords, uint32_t pageNum)
{
    // The key words are percent-encoded first: "a b" is sent as "a%20b".
    connectTo(
        "/pelorareader/magazine2/search", {{"kw", URLEncodedString(keyWords)}, {"page", std::to_string(pageNum)}});
}

auto SearchInterface::success(const platform::HeaderMap& headers, const nlohmann::json& body) const -> Answer
{
    auto titles = SubCategory::modelsFromTitleList(body);
    uint32_t totalCount = cataloguereply::headerInteger(headers, "total-count");
    uint32_t pageNum = cataloguereply::headerInteger(headers, "page-num");
    return [titles, totalCount, pageNum](SearchInterfaceDelegate& delegate) {
        delegate.getSearchResultSuccessed(titles, totalCount, pageNum);
    };
}
