#include "service/MagazineDetailInterface.h"

MagazineDetailInterface::~MagazineDetailInterface() { delegate_ = nullptr; }

void MagazineDetailInterface::getMagezineDetailWithMagid(int32_t magid)
{
    setInterfaceUrl(catalogueUrl("/pelorareader/magazine2/detail/" + std::to_string(magid)));
    setBaseDelegate(this);
    connect();
}

void MagazineDetailInterface::parseResult(platform::HttpRequest& request)
{
    parseReply(cataloguereply::Reply::of(request));
}

void MagazineDetailInterface::parseReply(const cataloguereply::Reply& reply)
{
    cataloguereply::handleReply(
        reply, cataloguereply::Container::Object,
        [this](const std::optional<std::string>& errorCode) { requestIsFailed(errorCode); },
        [this](const platform::HeaderMap&, const nlohmann::json& body) {
            auto detail = std::make_shared<MagezineDetailModel>();
            detail->sid = cataloguereply::integerField(body, "id");
            detail->name = cataloguereply::textField(body, "name");
            detail->period = cataloguereply::textField(body, "period");
            detail->imageCover = cataloguereply::textField(body, "image_cover");
            detail->imageDetail = cataloguereply::textField(body, "image_detail");
            detail->series = cataloguereply::rawField(body, "series");
            detail->intro = cataloguereply::textField(body, "intro");
            detail->downLoadUrl = cataloguereply::textField(body, "download_url");
            if (delegate_)
                delegate_->getMagazineDetailSuccessed(detail);
        });
}

void MagazineDetailInterface::requestIsFailed(const std::optional<std::string>& errorCode)
{
    if (delegate_)
        delegate_->getMagazineDetailFailed(errorCode);
}
