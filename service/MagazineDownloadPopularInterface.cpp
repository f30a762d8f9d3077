/*
 * Requests a fixed path without parameters and turns the JSON list of the reply into models, which
 * reach the delegate through the returned closure.
 */
#include "service/MagazineDownloadPopularInterface.h"

MagazineDownloadPopularInterface::MagazineDownloadPopularInterface()
    : CatalogueRead(
        cataloguereply::Container::List, &MagazineDownloadPopularInterfaceDelegate::getMagazineDownloadPopularFaild)
{
}

void MagazineDownloadPopularInterface::getMagazineDownloadPopular() { connectTo("/pelorareader/magazine2/popular"); }

auto MagazineDownloadPopularInterface::success(const platform::HeaderMap&, const nlohmann::json& body) const -> Answer
{
    // The lambda only fills the model it is handed by reference; making the models and gathering
    // them is left to buildList.
    auto magazines = cataloguereply::buildList<MagazinePopularModel>(
        body, [](const nlohmann::json& element, MagazinePopularModel& magazine) {
            magazine.sid = cataloguereply::integerField(element, "id");
            magazine.name = cataloguereply::textField(element, "name");
            magazine.period = cataloguereply::textField(element, "period");
            magazine.date = cataloguereply::textField(element, "date");
            magazine.imageCover = cataloguereply::textField(element, "image_cover");
            magazine.downLoadUrl = cataloguereply::textField(element, "download_url");
            // These ratings and counts are read as text, unlike the id, so arithmetic on them
            // needs a conversion first.
            magazine.star = cataloguereply::textField(element, "star");
            magazine.tend = cataloguereply::textField(element, "tend");
            magazine.downLoadNum = cataloguereply::textField(element, "download_num");
        });
    // Captured by value, so the closure does not depend on this call's local variable.
    return [magazines](MagazineDownloadPopularInterfaceDelegate& delegate) {
        delegate.getMagazineDownloadPopularSuccessed(magazines);
    };
}
