#include "service/AdClickInterface.h"

AdClickInterface::AdClickInterface() { setUsesResponseCache(false); }

AdClickInterface::~AdClickInterface() { delegate_ = nullptr; }

void AdClickInterface::commitAdClickWithAid(int32_t aid)
{
    setInterfaceUrl(catalogueUrl("/pelorareader/record/advertise_click/iphone/" + std::to_string(aid)));
    setBaseDelegate(this);
    connect();
}

void AdClickInterface::parseResult(platform::HttpRequest& request) { parseReply(cataloguereply::Reply::of(request)); }

void AdClickInterface::parseReply(const cataloguereply::Reply& reply)
{
    auto headers = cataloguereply::loweredHeaders(reply);
    if (!headers || !delegate_)
        return;
    if (cataloguereply::isSuccess(*headers))
        delegate_->commitAdClickSuccessed();
    else
        delegate_->commitAdClickFailed();
}

void AdClickInterface::requestIsFailed(const std::optional<std::string>&)
{
    if (delegate_)
        delegate_->commitAdClickFailed();
}
