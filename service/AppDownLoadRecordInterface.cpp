/*
 * Sends the record with itself as base delegate and ignores both outcomes. The object must outlive
 * the request, since its destructor cancels whatever is unanswered.
 */
#include "service/AppDownLoadRecordInterface.h"

AppDownLoadRecordInterface::AppDownLoadRecordInterface() { setUsesResponseCache(false); }

void AppDownLoadRecordInterface::commitAppDownLoadRecordWithAppid(uint32_t appid)
{
    setInterfaceUrl(catalogueUrl("/record/magazine_download/" + std::to_string(appid)));
    setBaseDelegate(this);
    connect();
}

void AppDownLoadRecordInterface::parseResult(platform::HttpRequest&) { }

void AppDownLoadRecordInterface::requestIsFailed(const std::optional<std::string>&) { }
