#include "service/MainCategoryInterface.h"

MainCategoryInterface::~MainCategoryInterface() { delegate_ = nullptr; }

void MainCategoryInterface::getMainCategory()
{
    setInterfaceUrl(catalogueUrl("/pelorareader/magazine2/main_category"));
    setBaseDelegate(this);
    connect();
}

void MainCategoryInterface::parseResult(platform::HttpRequest& request)
{
    parseReply(cataloguereply::Reply::of(request));
}

void MainCategoryInterface::parseReply(const cataloguereply::Reply& reply)
{
    cataloguereply::handleReply(
        reply, cataloguereply::Container::List,
        [this](const std::optional<std::string>& errorCode) { requestIsFailed(errorCode); },
        [this](const platform::HeaderMap&, const nlohmann::json& body) {
            auto categories = cataloguereply::buildList<MainCategoryModel>(
                body, [](const nlohmann::json& element, MainCategoryModel& category) {
                    category.mcategoryid = cataloguereply::integerField(element, "mcategoryid");
                    category.mname = cataloguereply::textField(element, "mname");
                    category.ename = cataloguereply::textField(element, "ename");
                });
            if (delegate_)
                delegate_->getMainCategorySuccessed(categories);
        });
}

void MainCategoryInterface::requestIsFailed(const std::optional<std::string>& errorCode)
{
    if (delegate_)
        delegate_->getMainCategoryFailed(errorCode);
}
