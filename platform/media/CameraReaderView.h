#pragma once

#include "platform/ui/View.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class CameraFrameSource;
class CameraReaderView;
class Image;

// A barcode found in a frame: zbar's name of its type ("EAN-13"), its
// decoded text and its outline in the frame's pixels.
struct BarcodeSymbol {
    std::string type;
    std::string data;
    std::vector<Point> outline;
};

class CameraReaderViewDelegate {
public:
    virtual ~CameraReaderViewDelegate() = default;
    // On the main run loop, for every frame in which symbols were decoded,
    // in zbar's order; `image` is that frame.
    virtual void readerViewDidReadSymbols(CameraReaderView&, const std::vector<BarcodeSymbol>& /*symbols*/,
        const std::shared_ptr<const Image>& /*image*/) {}
};

// The camera preview of the barcode screen: between start() and stop() a
// capture thread takes frames from the camera (or the still pictures that
// the setting "camera_source" names, see CameraFrameSource), scans each
// with zbar's image scanner (the library's default symbol types) and hands
// frame and symbols to the main run loop; the view shows the frames, the
// outlines of what it read, and why there are no frames when the camera
// cannot be used. After stop() nothing more is reported, even of a frame
// that was being scanned at that moment.
class CameraReaderView : public View {
public:
    CameraReaderView();
    ~CameraReaderView() override;
    void initWithFrame(const Rect& frame) override;

    void setReaderDelegate(std::weak_ptr<CameraReaderViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<CameraReaderViewDelegate> readerDelegate() const { return delegate_.lock(); }

    void start();
    void stop();
    bool isRunning() const { return static_cast<bool>(session_); }

    // The frame shown, the symbols of the last frame and why frames stopped coming.
    const std::shared_ptr<const Image>& currentFrame() const { return frame_; }
    const std::vector<BarcodeSymbol>& trackedSymbols() const { return tracked_; }
    const std::optional<std::string>& failure() const { return failure_; }
    // Frames scanned by the capture thread in the current (or last) run;
    // counted before they reach the main run loop.
    uint64_t framesScanned() const;

    void drawRect(DrawingContext& context, const Rect& rect) override;

private:
    struct Session;
    void showFrame(Session& session, std::shared_ptr<const Image> frame, bool fills, std::vector<BarcodeSymbol> symbols);
    void showFailure(Session& session, const std::string& why);
    Rect frameRect() const;

    std::weak_ptr<CameraReaderViewDelegate> delegate_;
    std::shared_ptr<Session> session_;
    std::shared_ptr<Session> lastSession_;
    std::shared_ptr<const Image> frame_;
    bool frameFills_ = false;
    std::vector<BarcodeSymbol> tracked_;
    std::optional<std::string> failure_;
};

}  // namespace platform
