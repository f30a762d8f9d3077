#include "service/AppRecommendInterface.h"

AppRecommendInterface::~AppRecommendInterface() { delegate_ = nullptr; }

void AppRecommendInterface::getAppRecommendWithPageNum(uint32_t pageNum, uint32_t pageSize)
{
    setInterfaceUrl(catalogueUrl("/software/recommend_for/p_iphone"));
    setHeaders({ { "page-no", std::to_string(pageNum) }, { "page-size", std::to_string(pageSize) } });
    setBaseDelegate(this);
    connect();
}

void AppRecommendInterface::parseResult(platform::HttpRequest& request) { parseReply(catalogue::Reply::of(request)); }

void AppRecommendInterface::parseReply(const catalogue::Reply& reply)
{
    catalogue::handleReply(
        reply, catalogue::Container::List,
        [this](const std::optional<std::string>& errorCode) { requestIsFailed(errorCode); },
        [this](const platform::HeaderMap& headers, const nlohmann::json& body) {
            auto apps = catalogue::buildList<AppRecommendModel>(
                body, [](const nlohmann::json& element, AppRecommendModel& app) {
                    app.sid = catalogue::integerField(element, "id");
                    app.name = catalogue::textField(element, "name");
                    app.icon = catalogue::textField(element, "icon");
                    app.sIntro = catalogue::textField(element, "s_intro");
                    app.lIntro = catalogue::textField(element, "l_intro");
                    app.developer = catalogue::textField(element, "developer");
                    app.downLoad = catalogue::textField(element, "download");
                });
            uint32_t totalCount = catalogue::headerInteger(headers, "total-count");
            if (delegate_)
                delegate_->getAppRecommendSuccessed(apps, totalCount);
        });
}

void AppRecommendInterface::requestIsFailed(const std::optional<std::string>& errorCode)
{
    if (delegate_)
        delegate_->getAppRecommendFailed(errorCode);
}
