#pragma once

#include "service/BaseInteerface.h"

#include <cstdint>
#include <optional>

// The record of an issue download. Reports nothing, whatever the answer.
class AppDownLoadRecordInterface : public BaseInteerface, public BaseInterfaceDelegate {
public:
    AppDownLoadRecordInterface();

    void commitAppDownLoadRecordWithAppid(uint32_t appid);

    void parseResult(platform::HttpRequest& request) override;
    void requestIsFailed(const std::optional<std::string>& errorCode) override;
};
