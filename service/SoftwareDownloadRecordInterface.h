#pragma once

#include "service/BaseInteerface.h"

#include <cstdint>
#include <memory>
#include <optional>

// The record of a tap on a recommended app's download button. Nobody keeps
// it: once sent, it keeps itself alive until its call has ended. Reports
// nothing, whatever the answer.
class SoftwareDownloadRecordInterface : public BaseInteerface, public BaseInterfaceDelegate {
public:
    SoftwareDownloadRecordInterface();

    void pushToServiceWithID(uint32_t appId);

    void parseResult(platform::HttpRequest& request) override;
    void requestIsFailed(const std::optional<std::string>& errorCode) override;

private:
    void callEnded();

    std::shared_ptr<BaseInteerface> keepAlive_;
};
