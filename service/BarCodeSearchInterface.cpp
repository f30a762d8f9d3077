#include "service/BarCodeSearchInterface.h"

#include "service/MagazinesInterface.h"
#include "service/StringAdditions.h"

BarCodeSearchInterface::~BarCodeSearchInterface() { delegate_ = nullptr; }

void BarCodeSearchInterface::getBarBookWithBarNumber(const std::string& barNumber, uint32_t pageNum)
{
    // A scanned code can hold any text, so it goes into the path encoded.
    setInterfaceUrl(
        catalogueUrl("/pelorareader/magazine2/d1code/" + URLEncodedString(barNumber) + "/" + std::to_string(pageNum)));
    setBaseDelegate(this);
    connect();
}

void BarCodeSearchInterface::parseResult(platform::HttpRequest& request)
{
    parseReply(cataloguereply::Reply::of(request));
}

void BarCodeSearchInterface::parseReply(const cataloguereply::Reply& reply)
{
    cataloguereply::handleReply(
        reply, cataloguereply::Container::Object,
        [this](const std::optional<std::string>& errorCode) { requestIsFailed(errorCode); },
        [this](const platform::HeaderMap& headers, const nlohmann::json& body) {
            auto magazines = MagazinesInterface::modelFromIssueList(body);
            uint32_t totalCount = cataloguereply::headerInteger(headers, "total-count");
            uint32_t pageNum = cataloguereply::headerInteger(headers, "page-num");
            if (delegate_)
                delegate_->getBarBookSucceed(magazines, totalCount, pageNum);
        });
}

void BarCodeSearchInterface::requestIsFailed(const std::optional<std::string>& errorCode)
{
    if (delegate_)
        delegate_->getBarBookFailed(errorCode);
}
