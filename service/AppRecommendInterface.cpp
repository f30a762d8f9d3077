#include "service/AppRecommendInterface.h"

AppRecommendInterface::~AppRecommendInterface() { delegate_ = nullptr; }

void AppRecommendInterface::getAppRecommendWithPageNum(uint32_t pageNum, uint32_t pageSize)
{
    setInterfaceUrl(catalogueUrl("/software/recommend_for/p_iphone"));
    setHeaders({{"page-no", std::to_string(pageNum)}, {"page-size", std::to_string(pageSize)}});
    setBaseDelegate(this);
    connect();
}

void AppRecommendInterface::parseResult(platform::HttpRequest& request)
{
    parseReply(cataloguereply::Reply::of(request));
}

void AppRecommendInterface::parseReply(const cataloguereply::Reply& reply)
{
    cataloguereply::handleReply(
        reply, cataloguereply::Container::List,
        [this](const std::optional<std::string>& errorCode) { requestIsFailed(errorCode); },
        [this](const platform::HeaderMap& headers, const nlohmann::json& body) {
            auto apps = cataloguereply::buildList<AppRecommendModel>(
                body, [](const nlohmann::json& element, AppRecommendModel& app) {
                    app.sid = cataloguereply::integerField(element, "id");
                    app.name = cataloguereply::textField(element, "name");
                    app.icon = cataloguereply::textField(element, "icon");
                    app.sIntro = cataloguereply::textField(element, "s_intro");
                    app.lIntro = cataloguereply::textField(element, "l_intro");
                    app.developer = cataloguereply::textField(element, "developer");
                    app.downLoad = cataloguereply::textField(element, "download");
                });
            uint32_t totalCount = cataloguereply::headerInteger(headers, "total-count");
            if (delegate_)
                delegate_->getAppRecommendSuccessed(apps, totalCount);
        });
}

void AppRecommendInterface::requestIsFailed(const std::optional<std::string>& errorCode)
{
    if (delegate_)
        delegate_->getAppRecommendFailed(errorCode);
}
