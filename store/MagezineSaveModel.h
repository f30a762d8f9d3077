#pragma once

#include "platform/core/Clock.h"
#include "platform/net/HttpRequest.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One shelf issue: a row of the table Magezine and the record a download
// works with. It is also the download's progress receiver: it takes a new
// value only when its progress is still 0 or the value is more than a tenth
// above it, stores it and posts "DownloadProcessing". Always held by a
// shared_ptr (the notifications carry it).
class MagezineSaveModel : public platform::ProgressReceiver,
                          public std::enable_shared_from_this<MagezineSaveModel> {
public:
    // Download states; 4 is the answer for an issue that is not on the shelf.
    static constexpr uint32_t Downloading = 0;
    static constexpr uint32_t Downloaded = 1;
    static constexpr uint32_t Paused = 2;
    static constexpr uint32_t Failed = 3;
    static constexpr uint32_t NotOnShelf = 4;

    // The steps by which stored progress moves.
    static constexpr double ProgressStep = 0.1;

    uint32_t sid = 0;
    uint32_t downloadState = 0;
    std::optional<std::string> name;
    std::optional<std::string> filePath;
    std::optional<std::string> logoPath;
    std::optional<std::string> fileUrl;
    std::optional<platform::TimeInterval> dateString;  // seconds since 1970, last opened
    double downloadPercent = 0.0;
    int32_t readState = 0;

    void setProgress(float progress) override;
};
