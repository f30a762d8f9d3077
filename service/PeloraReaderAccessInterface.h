#pragma once

#include "service/BaseInteerface.h"
#include "service/CatalogueReply.h"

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
class PeloraReaderAccessInterface : public BaseInteerface, public BaseInterfaceDelegate {
public:
    PeloraReaderAccessInterface(const std::string& product, const std::string& childversion, const std::string& qudao,
        uint32_t versioncode, const std::string& mac);
    ~PeloraReaderAccessInterface() override;

    PeloraReaderAccessInterfaceDelegate* delegate() const { return delegate_; }
    void setDelegate(PeloraReaderAccessInterfaceDelegate* delegate) { delegate_ = delegate; }

    void parseResult(platform::HttpRequest& request) override;
    void requestIsFailed(const std::optional<std::string>& errorCode) override;
    void parseReply(const cataloguereply::Reply& reply);

private:
    PeloraReaderAccessInterfaceDelegate* delegate_ = nullptr;
};
