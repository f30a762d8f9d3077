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
    parseReply(catalogue::Reply::of(request));
}

void MagazineDownloadPopularInterface::parseReply(const catalogue::Reply& reply)
{
    catalogue::handleReply(
        reply, catalogue::Container::List,
        [this](const std::optional<std::string>& errorCode) { requestIsFailed(errorCode); },
        [this](const platform::HeaderMap&, const nlohmann::json& body) {
            auto magazines = catalogue::buildList<MagazinePopularModel>(
                body, [](const nlohmann::json& element, MagazinePopularModel& magazine) {
                    magazine.sid = catalogue::integerField(element, "id");
                    magazine.name = catalogue::textField(element, "name");
                    magazine.period = catalogue::textField(element, "period");
                    magazine.date = catalogue::textField(element, "date");
                    magazine.imageCover = catalogue::textField(element, "image_cover");
                    magazine.downLoadUrl = catalogue::textField(element, "download_url");
                    magazine.star = catalogue::textField(element, "star");
                    magazine.tend = catalogue::textField(element, "tend");
                    magazine.downLoadNum = catalogue::textField(element, "download_num");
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
