#pragma once

#include "service/CatalogueEndpoint.h"

#include <cstdint>
#include <optional>
#include <string>

class PeloraReaderAccessInterfaceDelegate {
public:
    virtual ~PeloraReaderAccessInterfaceDelegate() = default;
    // `updateurl` is the link to a newer version, none when there is none.
    virtual void PeloraReaderProductUpdateConnectDidFinished(
        const std::string& result, const std::optional<std::string>& updateurl)
        = 0;
    virtual void PeloraReaderProductUpdateConnectDidFailed(const std::optional<std::string>& errorCode) = 0;
};

// The record of an application start, sent as soon as it is made; the
// answer may carry the link to a newer version. The answer comes later on
// the main run loop, so the delegate can be set after construction.
class PeloraReaderAccessInterface : public CatalogueEndpoint<PeloraReaderAccessInterfaceDelegate> {
public:
    PeloraReaderAccessInterface(const std::string& product, const std::string& childversion, const std::string& qudao,
        uint32_t versioncode, const std::string& mac);

protected:
    Answer answerTo(const cataloguereply::Reply& reply) const override;
    Answer failure(const std::optional<std::string>& errorCode) const override;
};
