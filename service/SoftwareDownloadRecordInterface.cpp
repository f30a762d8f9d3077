/*
 * Sends a download record and acts as its own delegate, holding itself alive until no call is in
 * flight.
 */
#include "service/SoftwareDownloadRecordInterface.h"

SoftwareDownloadRecordInterface::SoftwareDownloadRecordInterface() { setUsesResponseCache(false); }

void SoftwareDownloadRecordInterface::pushToServiceWithID(uint32_t appId)
{
    setInterfaceUrl(catalogueUrl("/software/download_record"));
    setHeaders({{"id", std::to_string(appId)}});
    setBaseDelegate(this);
    // Works only if a shared_ptr already owns this object, otherwise lock() gives null. Taken
    // before connect(), so the hold exists once callbacks can come.
    keepAlive_ = weak_from_this().lock();
    connect();
}

void SoftwareDownloadRecordInterface::parseResult(platform::HttpRequest&) { callEnded(); }

void SoftwareDownloadRecordInterface::requestIsFailed(const std::optional<std::string>&) { callEnded(); }

void SoftwareDownloadRecordInterface::callEnded()
{
    // The base keeps this object alive until its callback returns.
    if (!hasCallsInFlight())
        keepAlive_.reset();
}
