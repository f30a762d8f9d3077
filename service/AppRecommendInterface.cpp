/*
 * Asks for one page of apps and turns the JSON list into models plus a total. success does all the
 * parsing up front and returns a function, so the delegate is reached only when that function is
 * called. Failures go to the delegate method named in the constructor.
 */
#include "service/AppRecommendInterface.h"

AppRecommendInterface::AppRecommendInterface()
    : CatalogueRead(cataloguereply::Container::List, &AppRecommendInterfaceDelegate::getAppRecommendFailed)
{
}

void AppRecommendInterface::getAppRecommendWithPageNum(uint32_t pageNum, uint32_t pageSize)
{
    connectTo("/software/recommend_for/p_iphone",
        {{"page-no", std::to_string(pageNum)}, {"page-size", std::to_string(pageSize)}});
}

auto AppRecommendInterface::success(const platform::HeaderMap& headers, const nlohmann::json& body) const -> Answer
{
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
    // The total comes from a reply header; the body holds only the list.
    uint32_t totalCount = cataloguereply::headerInteger(headers, "total-count");
    // Captured by value, so the answer can run after this method has returned.
    return [apps, totalCount](AppRecommendInterfaceDelegate& delegate) {
        delegate.getAppRecommendSuccessed(apps, totalCount);
    };
}
