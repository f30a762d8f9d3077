#include "service/SubCategory.h"

SubCategory::~SubCategory() { delegate_ = nullptr; }

void SubCategory::getSubCategoryWithMcategoryid(int32_t mcategoryid, int32_t pageNum)
{
    setInterfaceUrl(catalogueUrl(
        "/pelorareader/magazine2/sub_category/" + std::to_string(mcategoryid) + "/" + std::to_string(pageNum)));
    setBaseDelegate(this);
    connect();
}

void SubCategory::parseResult(platform::HttpRequest& request) { parseReply(cataloguereply::Reply::of(request)); }

void SubCategory::parseReply(const cataloguereply::Reply& reply)
{
    cataloguereply::handleReply(
        reply, cataloguereply::Container::List,
        [this](const std::optional<std::string>& errorCode) { requestIsFailed(errorCode); },
        [this](const platform::HeaderMap& headers, const nlohmann::json& body) {
            auto titles = modelsFromTitleList(body);
            uint32_t totalCount = cataloguereply::headerInteger(headers, "total-count");
            uint32_t pageNum = cataloguereply::headerInteger(headers, "page-num");
            if (delegate_)
                delegate_->getSubCategorySuccess(titles, totalCount, pageNum);
        });
}

void SubCategory::requestIsFailed(const std::optional<std::string>& errorCode)
{
    if (delegate_)
        delegate_->getSubCategoryFailed(errorCode);
}

std::vector<std::shared_ptr<SubCategoryModel>> SubCategory::modelsFromTitleList(const nlohmann::json& body)
{
    return cataloguereply::buildList<SubCategoryModel>(body, [](const nlohmann::json& element, SubCategoryModel& title) {
        title.scategoryId = cataloguereply::integerField(element, "scategoryid");
        title.sname = cataloguereply::textField(element, "sname");
        title.logoUrl = cataloguereply::textField(element, "logo");
        title.lastUpdate = cataloguereply::textField(element, "last_pubdate");
    });
}
