#include "service/MagazineDetailInterface.h"

MagazineDetailInterface::~MagazineDetailInterface() { delegate_ = nullptr; }

void MagazineDetailInterface::getMagezineDetailWithMagid(int32_t magid)
{
    setInterfaceUrl(catalogueUrl("/pelorareader/magazine2/detail/" + std::to_string(magid)));
    setBaseDelegate(this);
    connect();
}

void MagazineDetailInterface::parseResult(platform::HttpRequest& request) { parseReply(catalogue::Reply::of(request)); }

void MagazineDetailInterface::parseReply(const catalogue::Reply& reply)
{
    catalogue::handleReply(
        reply, catalogue::Container::Object,
        [this](const std::optional<std::string>& errorCode) { requestIsFailed(errorCode); },
        [this](const platform::HeaderMap&, const nlohmann::json& body) {
            auto detail = std::make_shared<MagezineDetailModel>();
            detail->sid = catalogue::integerField(body, "id");
            detail->name = catalogue::textField(body, "name");
            detail->period = catalogue::textField(body, "period");
            detail->imageCover = catalogue::textField(body, "image_cover");
            detail->imageDetail = catalogue::textField(body, "image_detail");
            detail->series = catalogue::rawField(body, "series");
            detail->intro = catalogue::textField(body, "intro");
            detail->downLoadUrl = catalogue::textField(body, "download_url");
            if (delegate_)
                delegate_->getMagazineDetailSuccessed(detail);
        });
}

void MagazineDetailInterface::requestIsFailed(const std::optional<std::string>& errorCode)
{
    if (delegate_)
        delegate_->getMagazineDetailFailed(errorCode);
}
