#include "service/SlideClickInterface.h"

SlideClickInterface::SlideClickInterface() { setUsesResponseCache(false); }

SlideClickInterface::~SlideClickInterface() { delegate_ = nullptr; }

void SlideClickInterface::commitSlideClickWithSlideId(int32_t slideId)
{
    setInterfaceUrl(catalogueUrl("/pelorareader/record/slide_click/iphone/" + std::to_string(slideId)));
    setBaseDelegate(this);
    connect();
}

void SlideClickInterface::parseResult(platform::HttpRequest& request)
{
    parseReply(cataloguereply::Reply::of(request));
}

void SlideClickInterface::parseReply(const cataloguereply::Reply& reply)
{
    auto headers = cataloguereply::loweredHeaders(reply);
    if (!headers || !delegate_)
        return;
    if (cataloguereply::isSuccess(*headers))
        delegate_->commitSlideClickSuccessed();
    else
        delegate_->commitSlideClickFailed();
}

void SlideClickInterface::requestIsFailed(const std::optional<std::string>&)
{
    if (delegate_)
        delegate_->commitSlideClickFailed();
}
