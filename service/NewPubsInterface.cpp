/*
 * Fetches the newly published issues and builds them in two levels, date groups outside and the
 * issues of each date inside, before the closure gives the whole list to the delegate.
 */
#include "service/NewPubsInterface.h"

NewPubsInterface::NewPubsInterface()
    : CatalogueRead(cataloguereply::Container::List, &NewPubsInterfaceDelegate::getNewPubsFailed)
{
}

void NewPubsInterface::getNewPubs() { connectTo("/pelorareader/magazine2/new_pubs"); }

auto NewPubsInterface::success(const platform::HeaderMap&, const nlohmann::json& body) const -> Answer
{
    auto groups = cataloguereply::buildList<NewPubsModel>(body, [](const nlohmann::json& element, NewPubsModel& group) {
        group.dateString = cataloguereply::textField(element, "date");
        const nlohmann::json* magazines = cataloguereply::nestedList(element, "magazines");
        // The return leaves only this lambda, not success(): a group without a list keeps its date
        // and an empty arrayPub.
        if (!magazines)
            return;
        group.arrayPub = cataloguereply::buildList<MagezineSaveModel>(
            *magazines, [](const nlohmann::json& item, MagezineSaveModel& issue) {
                issue.sid = cataloguereply::integerField(item, "id");
                issue.name = cataloguereply::textField(item, "name");
                issue.logoPath = cataloguereply::textField(item, "image_cover");
            });
    });
    return [groups](NewPubsInterfaceDelegate& delegate) { delegate.getNewPubsSuccessed(groups); };
}
