/*
 * Fetches one page of a main category's titles. success() takes the titles from the body and the
 * paging numbers from the headers, then binds them into a closure for the delegate.
 */
#include "service/SubCategory.h"

SubCategory::SubCategory()
    : CatalogueRead(cataloguereply::Container::List, &SubCategoryDelegate::getSubCategoryFailed)
{
}

void SubCategory::getSubCategoryWithMcategoryid(int32_t mcategoryid, int32_t pageNum)
{
    // Category 5, page 2 ends the path with "/5/2".
    connectTo("/pelorareader/magazine2/sub_category/" + std::to_string(mcategoryid) + "/" + std::to_string(pageNum));
}

auto SubCategory::success(const platform::HeaderMap& headers, const nlohmann::json& body) const -> Answer
{
    auto titles = modelsFromTitleList(body);
    uint32_t totalCount = cataloguereply::headerInteger(headers, "total-count");
    uint32_t pageNum = cataloguereply::headerInteger(headers, "page-num");
    return [titles, totalCount, pageNum](SubCategoryDelegate& delegate) {
        delegate.getSubCategorySuccess(titles, totalCount, pageNum);
    };
}

// Needs no object and keeps no state. The search parses its replies here too, so a change of keys
// or fields affects both calls.
std::vector<std::shared_ptr<SubCategoryModel>> SubCategory::modelsFromTitleList(const nlohmann::json& body)
{
    return cataloguereply::buildList<SubCategoryModel>(body, [](const nlohmann::json& element, SubCategoryModel& title) {
        // The JSON key "scategoryid" is the id that the request for a title's issues takes.
        title.scategoryId = cataloguereply::integerField(element, "scategoryid");
        title.sname = cataloguereply::textField(element, "sname");
        title.logoUrl = cataloguereply::textField(element, "logo");
        title.lastUpdate = cataloguereply::textField(element, "last_pubdate");
    });
}
