#include "service/SuggestionSendInterface.h"

#include "service/StringAdditions.h"

SuggestionSendInterface::SuggestionSendInterface() { setUsesResponseCache(false); }

SuggestionSendInterface::~SuggestionSendInterface() { delegate_ = nullptr; }

void SuggestionSendInterface::commitSuggestionWithSuggestion(const std::string& suggestion, const std::string& email)
{
    setInterfaceUrl(catalogueUrl("/suggestion/send/pelorareader_iphone"));
    setHeaders({{"suggestion", URLEncodedString(suggestion)}, {"sugemail", URLEncodedString(email)}});
    setBaseDelegate(this);
    connect();
}

void SuggestionSendInterface::parseResult(platform::HttpRequest& request)
{
    parseReply(cataloguereply::Reply::of(request));
}

void SuggestionSendInterface::parseReply(const cataloguereply::Reply& reply)
{
    auto headers = cataloguereply::loweredHeaders(reply);
    if (!headers || !delegate_)
        return;
    if (cataloguereply::isSuccess(*headers))
        delegate_->commitSuggestionSuccessed();
    else
        delegate_->commitSuggestionFailed();
}

void SuggestionSendInterface::requestIsFailed(const std::optional<std::string>&)
{
    if (delegate_)
        delegate_->commitSuggestionFailed();
}
