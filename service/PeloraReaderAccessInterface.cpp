#include "service/PeloraReaderAccessInterface.h"

PeloraReaderAccessInterface::PeloraReaderAccessInterface(const std::string& product, const std::string& childversion,
    const std::string& qudao, uint32_t versioncode, const std::string& mac)
{
    setUsesResponseCache(false);
    setInterfaceUrl(catalogueUrl("/record/access/iphone"));
    setHeaders({
        {"product", product},
        {"childversion", childversion},
        {"qudao", qudao},
        {"versioncode", std::to_string(versioncode)},
        {"mac", mac},
    });
    setBaseDelegate(this);
    connect();
}

PeloraReaderAccessInterface::~PeloraReaderAccessInterface() { delegate_ = nullptr; }

void PeloraReaderAccessInterface::parseResult(platform::HttpRequest& request)
{
    parseReply(cataloguereply::Reply::of(request));
}

void PeloraReaderAccessInterface::parseReply(const cataloguereply::Reply& reply)
{
    auto headers = cataloguereply::loweredHeaders(reply);
    if (!headers || !delegate_)
        return;
    if (cataloguereply::isSuccess(*headers))
        delegate_->PeloraReaderProductUpdateConnectDidFinished(
            "success", cataloguereply::headerValue(*headers, "updateurl"));
    else
        delegate_->PeloraReaderProductUpdateConnectDidFailed(cataloguereply::headerValue(*headers, "error-code"));
}

void PeloraReaderAccessInterface::requestIsFailed(const std::optional<std::string>&)
{
    if (delegate_)
        delegate_->PeloraReaderProductUpdateConnectDidFailed(std::nullopt);
}
