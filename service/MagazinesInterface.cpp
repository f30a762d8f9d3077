/*
 * Requests one page of a magazine title's issues and folds the JSON answer into a single model,
 * the current issue with the earlier ones hung beneath it. The paging numbers come from the
 * reply's headers, not its body. success() builds all data first and returns a closure, so the
 * delegate is touched only when that closure runs.
 */
#include "service/MagazinesInterface.h"

MagazinesInterface::MagazinesInterface()
    : CatalogueRead(cataloguereply::Container::Object, &MagazinesInterfaceDelegate::getMagazinesFailed)
{
}

void MagazinesInterface::getMagazinesWithScategoryid(int32_t scategoryid, int32_t pageNum)
{
    // Title 12, page 3 asks for "/pelorareader/magazine2/magazines/12/3".
    connectTo("/pelorareader/magazine2/magazines/" + std::to_string(scategoryid) + "/" + std::to_string(pageNum));
}

auto MagazinesInterface::success(const platform::HeaderMap& headers, const nlohmann::json& body) const -> Answer
{
    auto magazines = modelFromIssueList(body);
    uint32_t totalCount = cataloguereply::headerInteger(headers, "total-count");
    uint32_t pageNum = cataloguereply::headerInteger(headers, "page-num");
    // Captures copies and a shared pointer but nothing of this object or of the JSON body, so
    // neither has to outlive the parsing.
    return [magazines, totalCount, pageNum](MagazinesInterfaceDelegate& delegate) {
        delegate.getMagazinesSuccess(magazines, totalCount, pageNum);
    };
}

std::shared_ptr<MagezineDetailModel> MagazinesInterface::modelFromIssueList(const nlohmann::json& body)
{
    auto current = std::make_shared<MagezineDetailModel>();
    auto top = body.find("top");
    // A missing "top" and an explicit null count the same: sid stays 0 and the texts stay empty,
    // but the returned model itself is never null.
    if (top != body.end() && !top->is_null()) {
        const nlohmann::json& issue = cataloguereply::objectElement(*top);
        current->sid = cataloguereply::integerField(issue, "id");
        current->name = cataloguereply::textField(issue, "name");
        current->period = cataloguereply::textField(issue, "period");
        current->downLoadUrl = cataloguereply::textField(issue, "download_url");
        current->downLoadNum = cataloguereply::textField(issue, "download_num");
        current->star = cataloguereply::textField(issue, "star");
        current->imageCover = cataloguereply::textField(issue, "image_cover");
        current->imageDetail = cataloguereply::textField(issue, "image_detail");
        current->intro = cataloguereply::textField(issue, "intro");
    }
    if (const nlohmann::json* list = cataloguereply::nestedList(body, "list")) {
        // Assigned only when there is a list; otherwise historyArray stays nullopt. The earlier
        // issues get just these five fields, so their name and intro stay empty.
        current->historyArray = cataloguereply::buildList<MagezineDetailModel>(
            *list, [](const nlohmann::json& element, MagezineDetailModel& issue) {
                issue.sid = cataloguereply::integerField(element, "id");
                issue.star = cataloguereply::textField(element, "star");
                issue.period = cataloguereply::textField(element, "period");
                issue.downLoadUrl = cataloguereply::textField(element, "download_url");
                issue.imageCover = cataloguereply::textField(element, "image_cover");
            });
    }
    return current;
}
