#include "service/MagazineDownloadPopularInterface.h"

MagazineDownloadPopularInterface::~MagazineDownloadPopularInterface() { delegate_ = nullptr; }

void MagazineDownloadPopularInterface::getMagazineDownloadPopular()
{
    setInterfaceUrl(catalogueUrl("/pelorareader/magazine2/popular"));
    setBaseDelegate(this);
    connect();
}

void MagazineDownloadPopularInterface::parseResult(platform::HttpRequest& request)
{
    parseReply(cataloguereply::Reply::of(request));
}

void MagazineDownloadPopularInterface::parseReply(const cataloguereply::Reply& reply)
{
    cataloguereply::handleReply(
        reply, cataloguereply::Container::List,
        [this](const std::optional<std::string>& errorCode) { requestIsFailed(errorCode); },
        [this](const platform::HeaderMap&, const nlohmann::json& body) {
            auto magazines = cataloguereply::buildList<MagazinePopularModel>(
                body, [](const nlohmann::json& element, MagazinePopularModel& magazine) {
                    magazine.sid = cataloguereply::integerField(element, "id");
                    magazine.name = cataloguereply::textField(element, "name");
                    magazine.period = cataloguereply::textField(element, "period");
                    magazine.date = cataloguereply::textField(element, "date");
                    magazine.imageCover = cataloguereply::textField(element, "image_cover");
                    magazine.downLoadUrl = cataloguereply::textField(element, "download_url");
                    magazine.star = cataloguereply::textField(element, "star");
                    magazine.tend = cataloguereply::textField(element, "tend");
                    magazine.downLoadNum = cataloguereply::textField(element, "download_num");
                });
            if (delegate_)
                delegate_->getMagazineDownloadPopularSuccessed(magazines);
        });
}

void MagazineDownloadPopularInterface::requestIsFailed(const std::optional<std::string>& errorCode)
{
    if (delegate_)
        delegate_->getMagazineDownloadPopularFaild(errorCode);
}
