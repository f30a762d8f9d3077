/*
 * Supplies grey samples and a picture to show, from image files or a V4L2 camera, to a loop that
 * calls open() once and then next() until it returns nothing. Trouble is reported as text: open()
 * returns the reason, while next() stores it in failure_, so an empty result without a failure
 * means the capture was stopped. CaptureStop is the flag shared by the reading thread and the one
 * that ends the run. Stills are turned grey by greySamples(), while zbar converts camera frames.
 */
#include "platform/media/CameraFrameSource.h"

#include "platform/core/Files.h"
#include "platform/core/Settings.h"
#include "platform/graphics/Image.h"

#include <zbar.h>

#include <chrono>
#include <cstring>
#include <map>

// zbar's C header declares its C interface in namespace zbar for C++.
using namespace zbar;

namespace platform {

void CaptureStop::raise()
{
    {
        // Setting the flag under the mutex keeps a sleeper from missing it between testing the
        // flag and starting to wait. The notification comes after the unlock, so a woken thread
        // can take the mutex at once.
        std::lock_guard lock(mutex_);
        raised_ = true;
    }
    changed_.notify_all();
}

bool CaptureStop::raised() const
{
    std::lock_guard lock(mutex_);
    return raised_;
}

bool CaptureStop::sleepFor(double seconds)
{
    std::unique_lock lock(mutex_);
    // The predicate ignores spurious wake-ups and returns at once when the flag is already raised;
    // a plain timeout leaves the answer false.
    changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return raised_; });
    return raised_;
}

std::vector<uint8_t> greySamples(const Image& image)
{
    cairo_surface_t* surface = image.surface();
    // Cairo must finish pending drawing before the pixels are read directly.
    cairo_surface_flush(surface);
    int width = image.pixelWidth(), height = image.pixelHeight();
    int stride = cairo_image_surface_get_stride(surface);
    bool hasAlpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<uint8_t> grey(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Source rows are stride bytes apart, which may be more than width * 4; the output rows
        // are packed.
        auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            uint32_t p = row[x];
            // The top byte of an RGB24 pixel is undefined, so such a pixel counts as opaque.
            unsigned a = hasAlpha ? p >> 24 : 255;
            unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // Premultiplied: what is missing of the alpha shows the white below.
            unsigned luma = (77 * r + 150 * g + 29 * b) >> 8;
            // The weights add up to 256, so opaque white stays 255. Black at alpha 128 gives 0 +
            // 255 - 128 = 127, and a fully transparent pixel gives 255. Adding 255 before
            // subtracting keeps the unsigned sum from wrapping.
            grey[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(std::min(255u, luma + 255 - a));
        }
    }
    return grey;
}

namespace {

bool isPictureName(const std::string& name)
{
    auto dot = name.rfind('.');
    // The missing dot is tested first, so an empty name never reaches name[0]. Hidden files are
    // left out.
    if (dot == std::string::npos || name[0] == '.')
        return false;
    std::string extension = name.substr(dot + 1);
    for (auto& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "png" || extension == "jpg" || extension == "jpeg";
}

// A picture file, or the pictures of a folder in name order, one frame each in turn.
class StillPictureSource final : public CameraFrameSource {
public:
    StillPictureSource(std::string path, double interval)
        : path_(std::move(path))
        , interval_(interval)
    {
    }

    std::string description() const override { return "pictures at " + path_; }

    std::optional<std::string> open() override
    {
        if (files::isDirectory(path_)) {
            // A folder that cannot be listed counts as empty and ends in the "no pictures" answer.
            // A single file, by contrast, is accepted whatever its extension.
            for (const auto& name : files::listDirectory(path_).value_or(std::vector<std::string>{}))
                if (isPictureName(name))
                    paths_.push_back(files::join(path_, name));
        } else if (files::exists(path_)) {
            paths_.push_back(path_);
        }
        if (paths_.empty())
            return "no pictures at " + path_;
        return std::nullopt;
    }

    std::optional<CameraFrame> next(CaptureStop& stop) override
    {
        // The first picture comes without delay; later calls wait out the interval, and a stop
        // cuts the wait short.
        if (shown_ > 0 && stop.sleepFor(interval_))
            return std::nullopt;
        if (stop.raised())
            return std::nullopt;
        // Tries each path at most once per call, skipping unreadable ones without a further wait.
        // With 3 paths and shown_ at 4, the indexes tried are 1, 2, 0. The count runs on across
        // calls, so the next call resumes after the picture just shown.
        for (size_t tries = 0; tries < paths_.size(); ++tries) {
            size_t index = shown_++ % paths_.size();
            if (auto frame = frameAt(index))
                return frame;
        }
        failure_ = "none of the pictures at " + path_ + " can be read";
        return std::nullopt;
    }

    std::optional<std::string> failure() const override { return failure_; }

private:
    std::optional<CameraFrame> frameAt(size_t index)
    {
        if (auto found = frames_.find(index); found != frames_.end())
            return found->second;
        auto bytes = files::readFile(paths_[index]);
        std::shared_ptr<const Image> picture = bytes ? Image::fromData(*bytes) : nullptr;
        // Failures are not cached, so an unreadable file is read again on its next turn.
        if (!picture)
            return std::nullopt;
        CameraFrame frame{picture->pixelWidth(), picture->pixelHeight(), greySamples(*picture), picture};
        // Folders of many large pictures would not fit; a few are kept.
        if (frames_.size() < 16)
            frames_[index] = frame;
        return frame;
    }

    std::string path_;
    double interval_;
    std::vector<std::string> paths_;
    std::map<size_t, CameraFrame> frames_;
    size_t shown_ = 0;
    std::optional<std::string> failure_;
};

// A V4L2 camera through zbar's video interface.
class VideoDeviceSource final : public CameraFrameSource {
public:
    explicit VideoDeviceSource(std::string device)
        : device_(std::move(device))
    {
    }

    ~VideoDeviceSource() override
    {
        if (!video_)
            return;
        // Streaming is switched off before the handle is destroyed, and only if open() got as far
        // as enabling it.
        if (enabled_)
            zbar_video_enable(video_, 0);
        zbar_video_destroy(video_);
    }

    std::string description() const override { return "camera " + device_; }

    std::optional<std::string> open() override
    {
        if (!files::exists(device_))
            return "no camera at " + device_;
        video_ = zbar_video_create();
        if (!video_)
            return "cannot use the camera " + device_;
        // The order matters: the device is opened, a format agreed, then streaming enabled, and
        // the first non-zero result skips the rest. On failure video_ stays set, for the error
        // text here and for the destructor to free.
        if (zbar_video_open(video_, device_.c_str()) != 0 || zbar_negotiate_format(video_, nullptr) != 0 ||
            zbar_video_enable(video_, 1) != 0)
            return "cannot use the camera " + device_ + ": " + zbar_video_error_string(video_, 0);
        enabled_ = true;
        return std::nullopt;
    }

    std::optional<CameraFrame> next(CaptureStop& stop) override
    {
        if (stop.raised())
            return std::nullopt;
        // Blocks until the camera delivers, so a stop raised meanwhile is noticed on the following
        // call.
        zbar_image_t* captured = zbar_video_next_image(video_);
        if (!captured) {
            failure_ = std::string("the camera stopped: ") + zbar_video_error_string(video_, 0);
            return std::nullopt;
        }
        CameraFrame frame = convert(captured);
        // convert() has copied the pixels it needs, so the captured image can be released before
        // the frame is returned.
        zbar_image_destroy(captured);
        // Empty samples are how convert() signals failure.
        if (frame.grey.empty()) {
            failure_ = "the camera's picture format cannot be read";
            return std::nullopt;
        }
        return frame;
    }

    std::optional<std::string> failure() const override { return failure_; }

private:
    static CameraFrame convert(const zbar_image_t* captured)
    {
        CameraFrame frame;
        frame.fillsView = true;
        if (zbar_image_t* grey = zbar_image_convert(captured, zbar_fourcc('Y', '8', '0', '0'))) {
            frame.width = static_cast<int>(zbar_image_get_width(grey));
            frame.height = static_cast<int>(zbar_image_get_height(grey));
            const auto* data = static_cast<const uint8_t*>(zbar_image_get_data(grey));
            size_t size = static_cast<size_t>(frame.width) * frame.height;
            // A buffer shorter than one byte per pixel is rejected, leaving grey empty, rather
            // than read past its end.
            if (data && zbar_image_get_data_length(grey) >= size)
                frame.grey.assign(data, data + size);
            zbar_image_destroy(grey);
        }
        if (frame.grey.empty())
            return frame;
        frame.picture = colourPicture(captured);
        // Without a colour conversion the preview falls back to the samples already made for the
        // scanner.
        if (!frame.picture)
            frame.picture = greyPicture(frame);
        return frame;
    }

    // B, G, R, X in memory: cairo's RGB24.
    static std::shared_ptr<const Image> colourPicture(const zbar_image_t* captured)
    {
        zbar_image_t* colour = zbar_image_convert(captured, zbar_fourcc('B', 'G', 'R', '4'));
        if (!colour)
            return nullptr;
        int w = static_cast<int>(zbar_image_get_width(colour)), h = static_cast<int>(zbar_image_get_height(colour));
        std::shared_ptr<const Image> picture;
        const auto* data = static_cast<const uint8_t*>(zbar_image_get_data(colour));
        // The converted rows are packed at w * 4 bytes, while cairo's may be padded, hence the
        // copy row by row.
        if (data && zbar_image_get_data_length(colour) >= static_cast<unsigned long>(w) * h * 4)
            picture = pictureFromRows(w, h, [&](int y, uint32_t* row) { std::memcpy(row, data + size_t(y) * w * 4, size_t(w) * 4); });
        zbar_image_destroy(colour);
        return picture;
    }

    static std::shared_ptr<const Image> greyPicture(const CameraFrame& frame)
    {
        return pictureFromRows(frame.width, frame.height, [&](int y, uint32_t* row) {
            for (int x = 0; x < frame.width; ++x) {
                uint32_t v = frame.grey[size_t(y) * frame.width + x];
                // Repeats the sample in red, green and blue: 0x80 becomes 0x808080.
                row[x] = (v << 16) | (v << 8) | v;
            }
        });
    }

    template <class Fill>
    static std::shared_ptr<const Image> pictureFromRows(int w, int h, Fill fill)
    {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        // Cairo reports failure through the status of an error surface, not a null pointer, so the
        // status is checked before the pixels are touched.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return nullptr;
        }
        unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < h; ++y)
            fill(y, reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride));
        // Tells cairo that the pixels were changed behind its back; it must follow the last row
        // written.
        cairo_surface_mark_dirty(surface);
        auto picture = Image::fromSurface(surface, 1);
        cairo_surface_destroy(surface);
        return picture;
    }

    std::string device_;
    zbar_video_t* video_ = nullptr;
    bool enabled_ = false;
    std::optional<std::string> failure_;
};

}  // namespace

std::unique_ptr<CameraFrameSource> CameraFrameSource::stillPictures(std::string path, double frameInterval)
{
    return std::make_unique<StillPictureSource>(std::move(path), frameInterval);
}

std::unique_ptr<CameraFrameSource> CameraFrameSource::videoDevice(std::string device)
{
    return std::make_unique<VideoDeviceSource>(std::move(device));
}

std::unique_ptr<CameraFrameSource> CameraFrameSource::fromSettings()
{
    // An empty setting counts as unset and selects the camera. Nothing is opened here, so a wrong
    // path shows up only in open().
    if (auto still = Settings::shared().find("camera_source"); still && !still->empty())
        return stillPictures(*still, kStillFrameInterval);
    return videoDevice(Settings::shared().get("camera_device", "/dev/video0"));
}

}  // namespace platform
