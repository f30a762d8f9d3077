#include "service/BarCodeSearchInterface.h"

#include "service/MagazinesInterface.h"
#include "service/StringAdditions.h"

BarCodeSearchInterface::BarCodeSearchInterface()
    : CatalogueRead(cataloguereply::Container::Object, &BarCodeSearchInterfaceDelegate::getBarBookFailed)
{
}

void BarCodeSearchInterface::getBarBookWithBarNumber(const std::string& barNumber, uint32_t pageNum)
{
    // A scanned code can hold any text: it goes into the path encoded, and
    // one that would name another path (".", "..", nothing) is not sent.
    if (barNumber.empty() || barNumber == "." || barNumber == "..") {
        failWithoutRequest();
        return;
    }
    connectTo("/pelorareader/magazine2/d1code/" + URLEncodedString(barNumber) + "/" + std::to_string(pageNum));
}

auto BarCodeSearchInterface::success(const platform::HeaderMap& headers, const nlohmann::json& body) const -> Answer
{
    auto magazines = MagazinesInterface::modelFromIssueList(body);
    uint32_t totalCount = cataloguereply::headerInteger(headers, "total-count");
    uint32_t pageNum = cataloguereply::headerInteger(headers, "page-num");
    return [magazines, totalCount, pageNum](BarCodeSearchInterfaceDelegate& delegate) {
        delegate.getBarBookSucceed(magazines, totalCount, pageNum);
    };
}
