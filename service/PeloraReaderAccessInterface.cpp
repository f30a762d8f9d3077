#include "service/PeloraReaderAccessInterface.h"

PeloraReaderAccessInterface::PeloraReaderAccessInterface(const std::string& product, const std::string& childversion,
    const std::string& qudao, uint32_t versioncode, const std::string& mac)
{
    setUsesResponseCache(false);
    setInterfaceUrl(catalogueUrl("/record/access/iphone"));
    setHeaders({
        { "product", product },
        { "childversion", childversion },
        { "qudao", qudao },
        { "versioncode", std::to_string(versioncode) },
        { "mac", mac },
    });
    setBaseDelegate(this);
    connect();
}

PeloraReaderAccessInterface::~PeloraReaderAccessInterface() { delegate_ = nullptr; }

void PeloraReaderAccessInterface::parseResult(platform::HttpRequest& request)
{
    parseReply(catalogue::Reply::of(request));
}

void PeloraReaderAccessInterface::parseReply(const catalogue::Reply& reply)
{
    auto headers = catalogue::loweredHeaders(reply);
    if (!headers || !delegate_)
        return;
    if (catalogue::isSuccess(*headers))
        delegate_->PeloraReaderProductUpdateConnectDidFinished(
            "success", catalogue::headerValue(*headers, "updateurl"));
    else
        delegate_->PeloraReaderProductUpdateConnectDidFailed(catalogue::headerValue(*headers, "error-code"));
}

void PeloraReaderAccessInterface::requestIsFailed(const std::optional<std::string>&)
{
    if (delegate_)
        delegate_->PeloraReaderProductUpdateConnectDidFailed(std::nullopt);
}
