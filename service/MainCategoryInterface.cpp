#include "service/MainCategoryInterface.h"

MainCategoryInterface::~MainCategoryInterface() { delegate_ = nullptr; }

void MainCategoryInterface::getMainCategory()
{
    setInterfaceUrl(catalogueUrl("/pelorareader/magazine2/main_category"));
    setBaseDelegate(this);
    connect();
}

void MainCategoryInterface::parseResult(platform::HttpRequest& request) { parseReply(catalogue::Reply::of(request)); }

void MainCategoryInterface::parseReply(const catalogue::Reply& reply)
{
    catalogue::handleReply(
        reply, catalogue::Container::List,
        [this](const std::optional<std::string>& errorCode) { requestIsFailed(errorCode); },
        [this](const platform::HeaderMap&, const nlohmann::json& body) {
            auto categories = catalogue::buildList<MainCategoryModel>(
                body, [](const nlohmann::json& element, MainCategoryModel& category) {
                    category.mcategoryid = catalogue::integerField(element, "mcategoryid");
                    category.mname = catalogue::textField(element, "mname");
                    category.ename = catalogue::textField(element, "ename");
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
