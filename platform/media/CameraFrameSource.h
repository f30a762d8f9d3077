#pragma once

#include "platform/graphics/Geometry.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Image;

// One picture from the camera: grey samples (one byte a pixel, rows without
// padding) for the scanner, and a picture to show.
struct CameraFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> grey;
    std::shared_ptr<const Image> picture;
    // A camera's picture fills the preview; a still picture is shown whole.
    bool fillsView = false;
};

// Raised once to end a capture; a worker sleeps on it between frames.
class CaptureStop {
public:
    void raise();
    bool raised() const;
    // Sleeps up to `seconds`; answers whether it was raised.
    bool sleepFor(double seconds);

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

// Where camera frames come from. Made on the main thread; opened and read
// on the capture thread.
class CameraFrameSource {
public:
    virtual ~CameraFrameSource() = default;
    virtual std::string description() const = 0;
    // Answers why the source cannot be used, or nothing when it can.
    virtual std::optional<std::string> open() = 0;
    // The next frame, waiting for it; none when the source failed (see
    // failure()) or the capture was stopped.
    virtual std::optional<CameraFrame> next(CaptureStop& stop) = 0;
    virtual std::optional<std::string> failure() const { return std::nullopt; }

    // The setting "camera_source" (a picture, or a folder of pictures shown
    // in turn) when it is set, else the V4L2 device of "camera_device"
    // (default /dev/video0) through zbar's video interface.
    static std::unique_ptr<CameraFrameSource> fromSettings();
    static std::unique_ptr<CameraFrameSource> stillPictures(std::string path, double frameInterval);
    static std::unique_ptr<CameraFrameSource> videoDevice(std::string device);

    // Seconds between two frames of a still source.
    static constexpr double kStillFrameInterval = 0.1;
};

// Grey samples of a picture as a camera would see it: transparent parts are white paper.
std::vector<uint8_t> greySamples(const Image& image);

}  // namespace platform
