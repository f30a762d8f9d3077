/*
 * Requests one magazine by its number and turns the JSON object of the reply into a model for the
 * delegate. The constructor gives the base the expected container and the failure callback, while
 * success returns a closure that reports the model once it is run with a delegate.
 */
#include "service/MagazineDetailInterface.h"

MagazineDetailInterface::MagazineDetailInterface()
    : CatalogueRead(cataloguereply::Container::Object, &MagazineDetailInterfaceDelegate::getMagazineDetailFailed)
{
}

void MagazineDetailInterface::getMagezineDetailWithMagid(int32_t magid)
{
    connectTo("/pelorareader/magazine2/detail/" + std::to_string(magid));
}

auto MagazineDetailInterface::success(const platform::HeaderMap&, const nlohmann::json& body) const -> Answer
{
    auto detail = std::make_shared<MagezineDetailModel>();
    detail->sid = cataloguereply::integerField(body, "id");
    detail->name = cataloguereply::textField(body, "name");
    detail->period = cataloguereply::textField(body, "period");
    detail->imageCover = cataloguereply::textField(body, "image_cover");
    detail->imageDetail = cataloguereply::textField(body, "image_detail");
    detail->series = cataloguereply::rawField(body, "series");
    detail->intro = cataloguereply::textField(body, "intro");
    detail->downLoadUrl = cataloguereply::textField(body, "download_url");
    // The closure shares ownership of the model, which therefore outlives this call.
    return [detail](MagazineDetailInterfaceDelegate& delegate) { delegate.getMagazineDetailSuccessed(detail); };
}
