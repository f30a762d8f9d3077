#include "service/MagazinesInterface.h"

MagazinesInterface::~MagazinesInterface() { delegate_ = nullptr; }

void MagazinesInterface::getMagazinesWithScategoryid(int32_t scategoryid, int32_t pageNum)
{
    setInterfaceUrl(catalogueUrl(
        "/pelorareader/magazine2/magazines/" + std::to_string(scategoryid) + "/" + std::to_string(pageNum)));
    setBaseDelegate(this);
    connect();
}

void MagazinesInterface::parseResult(platform::HttpRequest& request) { parseReply(catalogue::Reply::of(request)); }

void MagazinesInterface::parseReply(const catalogue::Reply& reply)
{
    catalogue::handleReply(
        reply, catalogue::Container::Object,
        [this](const std::optional<std::string>& errorCode) { requestIsFailed(errorCode); },
        [this](const platform::HeaderMap& headers, const nlohmann::json& body) {
            auto magazines = modelFromIssueList(body);
            uint32_t totalCount = catalogue::headerInteger(headers, "total-count");
            uint32_t pageNum = catalogue::headerInteger(headers, "page-num");
            if (delegate_)
                delegate_->getMagazinesSuccess(magazines, totalCount, pageNum);
        });
}

void MagazinesInterface::requestIsFailed(const std::optional<std::string>& errorCode)
{
    if (delegate_)
        delegate_->getMagazinesFailed(errorCode);
}

std::shared_ptr<MagezineDetailModel> MagazinesInterface::modelFromIssueList(const nlohmann::json& body)
{
    auto current = std::make_shared<MagezineDetailModel>();
    auto top = body.find("top");
    if (top != body.end() && !top->is_null()) {
        const nlohmann::json& issue = catalogue::objectElement(*top);
        current->sid = catalogue::integerField(issue, "id");
        current->name = catalogue::textField(issue, "name");
        current->period = catalogue::textField(issue, "period");
        current->downLoadUrl = catalogue::textField(issue, "download_url");
        current->downLoadNum = catalogue::textField(issue, "download_num");
        current->star = catalogue::textField(issue, "star");
        current->imageCover = catalogue::textField(issue, "image_cover");
        current->imageDetail = catalogue::textField(issue, "image_detail");
        current->intro = catalogue::textField(issue, "intro");
    }
    if (const nlohmann::json* list = catalogue::nestedList(body, "list")) {
        current->historyArray = catalogue::buildList<MagezineDetailModel>(
            *list, [](const nlohmann::json& element, MagezineDetailModel& issue) {
                issue.sid = catalogue::integerField(element, "id");
                issue.star = catalogue::textField(element, "star");
                issue.period = catalogue::textField(element, "period");
                issue.downLoadUrl = catalogue::textField(element, "download_url");
                issue.imageCover = catalogue::textField(element, "image_cover");
            });
    }
    return current;
}
