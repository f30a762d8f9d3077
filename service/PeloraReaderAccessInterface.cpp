/*
 * Sends the record of an application start straight from the constructor and turns the reply into
 * a success with an optional update link, or into a failure.
 */
#include "service/PeloraReaderAccessInterface.h"

PeloraReaderAccessInterface::PeloraReaderAccessInterface(const std::string& product, const std::string& childversion,
    const std::string& qudao, uint32_t versioncode, const std::string& mac)
{
    // Set before connectTo(), so that the call already runs without the response cache; a start
    // answered from there would not be recorded.
    setUsesResponseCache(false);
    connectTo("/record/access/iphone",
        {
            {"product", product},
            {"childversion", childversion},
            {"qudao", qudao},
            {"versioncode", std::to_string(versioncode)},
            {"mac", mac},
        });
}

auto PeloraReaderAccessInterface::answerTo(const cataloguereply::Reply& reply) const -> Answer
{
    auto verdict = cataloguereply::readHeaders(reply);
    if (!verdict.succeeded)
        return failure(verdict.errorCode);
    auto updateurl = cataloguereply::headerValue(verdict.headers, "updateurl");
    // The result text is the same for each success, so a delegate learns of an update from
    // updateurl alone.
    return [updateurl](PeloraReaderAccessInterfaceDelegate& delegate) {
        delegate.PeloraReaderProductUpdateConnectDidFinished("success", updateurl);
    };
}

auto PeloraReaderAccessInterface::failure(const std::optional<std::string>& errorCode) const -> Answer
{
    return [errorCode](PeloraReaderAccessInterfaceDelegate& delegate) {
        delegate.PeloraReaderProductUpdateConnectDidFailed(errorCode);
    };
}
