/*
 * Fetches the list of main categories with a fixed path and maps each JSON element to a model,
 * which the returned closure hands to the delegate.
 */
#include "service/MainCategoryInterface.h"

MainCategoryInterface::MainCategoryInterface()
    : CatalogueRead(cataloguereply::Container::List, &MainCategoryInterfaceDelegate::getMainCategoryFailed)
{
}

void MainCategoryInterface::getMainCategory() { connectTo("/pelorareader/magazine2/main_category"); }

auto MainCategoryInterface::success(const platform::HeaderMap&, const nlohmann::json& body) const -> Answer
{
    auto categories = cataloguereply::buildList<MainCategoryModel>(
        body, [](const nlohmann::json& element, MainCategoryModel& category) {
            category.mcategoryid = cataloguereply::integerField(element, "mcategoryid");
            category.mname = cataloguereply::textField(element, "mname");
            category.ename = cataloguereply::textField(element, "ename");
        });
    // The closure copies the vector, but the copies share the same models, so a change made by one
    // holder is seen by the others.
    return [categories](MainCategoryInterfaceDelegate& delegate) { delegate.getMainCategorySuccessed(categories); };
}
