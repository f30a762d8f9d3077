/*
 * Fetches the search tags with a fixed path and stores them in the category model, whose text
 * field is enough for a tag.
 */
#include "service/SearchTagsInterface.h"

SearchTagsInterface::SearchTagsInterface()
    : CatalogueRead(cataloguereply::Container::List, &SearchTagsInterfaceDelegate::getSearchTagsFailed)
{
}

void SearchTagsInterface::getSearchTags() { connectTo("/pelorareader/magazine2/search_tags"); }

auto SearchTagsInterface::success(const platform::HeaderMap&, const nlohmann::json& body) const -> Answer
{
    auto tags = cataloguereply::buildList<MainCategoryModel>(
        body, [](const nlohmann::json& element, MainCategoryModel& tag) {
            // The only field read; the rest of the model keeps its defaults.
            tag.mname = cataloguereply::textField(element, "title");
        });
    return [tags](SearchTagsInterfaceDelegate& delegate) { delegate.getSearchTagsSuccessed(tags); };
}
