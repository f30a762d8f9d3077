#include "platform/media/CameraReaderView.h"

#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"
#include "platform/media/CameraFrameSource.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"

#include <zbar.h>

#include <cstdio>
#include <thread>

// zbar's C header declares its C interface in namespace zbar for C++.
using namespace zbar;

namespace platform {

namespace {

std::vector<BarcodeSymbol> scan(zbar_image_scanner_t* scanner, const CameraFrame& frame)
{
    std::vector<BarcodeSymbol> found;
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, static_cast<unsigned>(frame.width), static_cast<unsigned>(frame.height));
    zbar_image_set_data(image, frame.grey.data(), frame.grey.size(), nullptr);
    if (zbar_scan_image(scanner, image) > 0) {
        for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s)) {
            BarcodeSymbol symbol;
            symbol.type = zbar_get_symbol_name(zbar_symbol_get_type(s));
            symbol.data.assign(zbar_symbol_get_data(s), zbar_symbol_get_data_length(s));
            for (unsigned i = 0; i < zbar_symbol_get_loc_size(s); ++i)
                symbol.outline.push_back({double(zbar_symbol_get_loc_x(s, i)), double(zbar_symbol_get_loc_y(s, i))});
            found.push_back(std::move(symbol));
        }
    }
    zbar_image_destroy(image);
    return found;
}

}  // namespace

// One run from start() to stop(). The capture thread holds it; the view
// holds it while it is the current run. `stopped` is set and read on the
// main thread only, so that a frame posted before stop() is dropped.
struct CameraReaderView::Session {
    std::weak_ptr<CameraReaderView> view;
    CaptureStop stop;
    bool stopped = false;
    std::atomic<uint64_t> scanned{0};
    std::shared_ptr<std::thread> thread;

    // Main thread: the report reaches the view only while this run is its own.
    template <class F>
    void post(std::shared_ptr<Session> self, F deliver)
    {
        RunLoop::main().post([self = std::move(self), deliver = std::move(deliver)]() mutable {
            if (self->stopped)
                return;
            if (auto owner = self->view.lock(); owner && owner->session_ == self)
                deliver(*owner);
        });
    }

    static void capture(std::shared_ptr<Session> self, std::shared_ptr<CameraFrameSource> source)
    {
        if (auto why = source->open()) {
            self->post(self, [self, why = *why](CameraReaderView& view) { view.showFailure(*self, why); });
            return;
        }
        // The library's default symbol types: with every type on, a US code
        // loses its leading 0 (UPC-A) and an issue add-on joins the digits.
        zbar_image_scanner_t* scanner = zbar_image_scanner_create();
        while (!self->stop.raised()) {
            auto frame = source->next(self->stop);
            if (!frame) {
                if (auto why = source->failure())
                    self->post(self, [self, why = *why](CameraReaderView& view) { view.showFailure(*self, why); });
                break;
            }
            auto symbols = scan(scanner, *frame);
            ++self->scanned;
            self->post(self, [self, picture = frame->picture, fills = frame->fillsView,
                                 symbols = std::move(symbols)](CameraReaderView& view) mutable {
                view.showFrame(*self, picture, fills, std::move(symbols));
            });
        }
        zbar_image_scanner_destroy(scanner);
    }
};

CameraReaderView::CameraReaderView() = default;

CameraReaderView::~CameraReaderView() { stop(); }

void CameraReaderView::initWithFrame(const Rect& frame)
{
    View::initWithFrame(frame);
    setBackgroundColor(Color::blackColor());
    setClipsToBounds(true);
}

void CameraReaderView::start()
{
    if (session_)
        return;
    auto session = std::make_shared<Session>();
    session->view = weakAs<CameraReaderView>();
    std::shared_ptr<CameraFrameSource> source = CameraFrameSource::fromSettings();
    session_ = session;
    lastSession_ = session;
    failure_.reset();
    session->thread = std::make_shared<std::thread>(&Session::capture, session, std::move(source));
}

void CameraReaderView::stop()
{
    auto session = std::move(session_);
    if (!session)
        return;
    session->stopped = true;
    session->stop.raise();
    tracked_.clear();
    setNeedsDisplay();
    // A camera may take a frame's time to notice: the join waits off the main thread.
    auto thread = std::move(session->thread);
    globalQueue().async([thread] {
        if (thread->joinable())
            thread->join();
    });
}

uint64_t CameraReaderView::framesScanned() const { return lastSession_ ? lastSession_->scanned.load() : 0; }

void CameraReaderView::showFrame(Session&, std::shared_ptr<const Image> frame, bool fills,
    std::vector<BarcodeSymbol> symbols)
{
    frame_ = std::move(frame);
    frameFills_ = fills;
    tracked_ = std::move(symbols);
    setNeedsDisplay();
    if (tracked_.empty())
        return;
    auto keep = sharedAs<CameraReaderView>();  // the delegate may drop the view
    if (auto target = delegate_.lock())
        target->readerViewDidReadSymbols(*this, tracked_, frame_);
}

void CameraReaderView::showFailure(Session&, const std::string& why)
{
    if (!failure_)
        std::fprintf(stderr, "camera reader: %s\n", why.c_str());
    failure_ = why;
    setNeedsDisplay();
}

Rect CameraReaderView::frameRect() const
{
    return ImageView::placement(frame_->size(), bounds(),
        frameFills_ ? ContentMode::ScaleAspectFill : ContentMode::ScaleAspectFit);
}

void CameraReaderView::drawRect(DrawingContext& context, const Rect&)
{
    if (!frame_) {
        if (failure_) {
            Font font = Font::systemFont(14);
            Rect line{bounds().x() + 10, bounds().midY() - 10, bounds().width() - 20, 20};
            context.drawText("无法使用摄像头", line, font, Color::white(1, 0.8), TextAlignment::Center);
        }
        return;
    }
    Rect shown = frameRect();
    context.drawImage(*frame_, shown);
    if (tracked_.empty())
        return;
    double sx = shown.width() / frame_->pixelWidth(), sy = shown.height() / frame_->pixelHeight();
    context.save();
    context.setStrokeColor(Color::rgba(0.2, 1.0, 0.3, 0.9));
    context.setLineWidth(3);
    context.setLineJoin(LineJoin::Round);
    for (const auto& symbol : tracked_) {
        if (symbol.outline.empty())
            continue;
        // zbar's outline of a linear code is its scan line: a box around
        // its points reads better.
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (Point p : symbol.outline) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        Rect box{shown.x() + x0 * sx - 6, shown.y() + y0 * sy - 6, (x1 - x0) * sx + 12, (y1 - y0) * sy + 12};
        context.strokeRect(box);
    }
    context.restore();
}

}  // namespace platform
