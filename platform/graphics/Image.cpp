/*
 * Decodes PNG and JPEG bytes into cairo image surfaces and draws them into rectangles. Loading
 * runs from named() or fromFile() through fromData() to fromSurface(), which checks the surface
 * before an Image takes a reference to it. Drawing ends in drawNine(), which cuts the picture into
 * nine parts by its caps, or lets drawReduced() handle a shrinking picture without caps. Two
 * caches keep results: named images, behind cacheMutex, and up to two reduced copies in each
 * Image, behind reducedMutex_.
 */
#include "platform/graphics/Image.h"

#include "platform/core/Device.h"
#include "platform/core/Files.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/DrawingContext.h"

#include <jpeglib.h>

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <map>
#include <mutex>

namespace platform {

// Takes its own reference, so the caller still releases the one it holds. A scale of 0 or less
// becomes 1.
Image::Image(cairo_surface_t* surface, double scale)
    : surface_(cairo_surface_reference(surface))
    , scale_(scale > 0 ? scale : 1)
    , pixelWidth_(cairo_image_surface_get_width(surface))
    , pixelHeight_(cairo_image_surface_get_height(surface))
{
}

Image::~Image()
{
    for (auto& reduced : reduced_)
        if (reduced.surface)
            cairo_surface_destroy(reduced.surface);
    cairo_surface_destroy(surface_);
}

std::shared_ptr<Image> Image::fromSurface(cairo_surface_t* surface, double scale)
{
    // Cairo reports failure through a surface's status rather than a null pointer, so both are
    // checked; the pixel size and data calls also need an image surface.
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    return std::shared_ptr<Image>(new Image(surface, scale));
}

namespace {

struct ByteReader {
    const std::string* bytes;
    size_t at = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<ByteReader*>(closure);
    if (reader->at + length > reader->bytes->size())
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes->data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* decodePng(const std::string& bytes)
{
    ByteReader reader{&bytes};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readBytes, &reader);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

// The manager must stay the first member: jpegFailed() turns the jpeg_error_mgr pointer that
// libjpeg holds back into a JpegError pointer.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires its error_exit handler not to return, so this jumps back to the setjmp in
// decodeJpegInto().
void jpegFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}

// Kept apart so that nothing with a destructor lives across setjmp.
cairo_surface_t* decodeJpegInto(jpeg_decompress_struct& info, JpegError& error, const std::string& bytes)
{
    // Volatile because it changes between setjmp and a possible longjmp; a plain local would have
    // an indeterminate value afterwards.
    cairo_surface_t* volatile surface = nullptr;
    // Zero on the first pass; a decoding error comes back here with 1, drops the half-filled
    // surface and gives null.
    if (setjmp(error.jump)) {
        if (surface)
            cairo_surface_destroy(surface);
        return nullptr;
    }
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    // Set after the header is read, which picks the defaults, and before decompression starts. The
    // byte order B, G, R, unused matches cairo's RGB24 pixel on a little-endian machine, so rows
    // need no conversion.
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384)
        return nullptr;
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = data + static_cast<size_t>(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    // The pixels were written directly into memory, so cairo has to be told that they changed.
    cairo_surface_mark_dirty(surface);
    return surface;
}

cairo_surface_t* decodeJpeg(const std::string& bytes)
{
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFailed;
    error.manager.emit_message = jpegQuiet;
    jpeg_create_decompress(&info);
    cairo_surface_t* surface = decodeJpegInto(info, error, bytes);
    jpeg_destroy_decompress(&info);
    return surface;
}

bool hasSuffix(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// "dir/name@2x.png" for "dir/name.png".
std::string retinaPath(const std::string& path)
{
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + "@2x";
    return path.substr(0, dot) + "@2x" + path.substr(dot);
}

}  // namespace

std::shared_ptr<Image> Image::fromData(const std::string& bytes, double scale)
{
    cairo_surface_t* surface = nullptr;
    // The leading signature bytes choose the decoder, whatever the file was called. Anything else
    // gives null.
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        surface = decodePng(bytes);
    else if (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xff\xd8\xff", 3) == 0)
        surface = decodeJpeg(bytes);
    if (!surface)
        return nullptr;
    auto image = fromSurface(surface, scale);
    cairo_surface_destroy(surface);
    return image;
}

std::shared_ptr<Image> Image::fromFile(const std::string& path)
{
    // On a screen of scale 2 or more the "@2x" file is tried first; if it is absent, unreadable or
    // fails to decode, the path as given is used.
    if (Screen::main().scale() >= 2 && path.find("@2x") == std::string::npos) {
        std::string retina = retinaPath(path);
        if (files::exists(retina))
            if (auto bytes = files::readFile(retina))
                if (auto image = fromData(*bytes, 2))
                    return image;
    }
    auto bytes = files::readFile(path);
    if (!bytes)
        return nullptr;
    double scale = path.find("@2x.") != std::string::npos ? 2 : 1;
    return fromData(*bytes, scale);
}

namespace {

std::mutex cacheMutex;
std::map<std::string, std::shared_ptr<Image>>& namedCache()
{
    static auto* cache = new std::map<std::string, std::shared_ptr<Image>>();
    return *cache;
}

// The pattern painted inside the rectangle, at the opacity.
void paintInRect(cairo_t* cr, cairo_pattern_t* pattern, const Rect& rect, double opacity)
{
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(cr);
    cairo_set_source(cr, pattern);
    if (opacity >= 1)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, opacity);
    cairo_restore(cr);
}

}  // namespace

std::shared_ptr<Image> Image::named(const std::string& name)
{
    if (name.empty())
        return nullptr;
    std::string base = name;
    std::string type = "png";
    for (const char* ext : {".png", ".jpg", ".jpeg", ".PNG", ".JPG"}) {
        if (hasSuffix(name, ext)) {
            base = name.substr(0, name.size() - std::strlen(ext));
            type = std::string(ext + 1);
            break;
        }
    }
    bool retina = Screen::main().scale() >= 2;
    // The density is part of the key, as in "photo.jpg@2", so an image chosen for one kind of
    // screen is not returned for the other.
    std::string key = base + "." + type + (retina ? "@2" : "@1");
    {
        // The lock is not held while loading. Two threads that miss together both load, and the
        // later store replaces the earlier one.
        std::lock_guard lock(cacheMutex);
        auto found = namedCache().find(key);
        if (found != namedCache().end())
            return found->second;
    }
    std::shared_ptr<Image> image;
    if (retina && base.find("@2x") == std::string::npos)
        if (auto path = Bundle::main().pathForResource(base + "@2x", type))
            if (auto bytes = files::readFile(*path))
                image = fromData(*bytes, 2);
    if (!image)
        if (auto path = Bundle::main().pathForResource(base, type))
            if (auto bytes = files::readFile(*path))
                image = fromData(*bytes, base.find("@2x") != std::string::npos ? 2 : 1);
    // Failures are not stored, so a missing name is looked up again on the next call.
    if (image) {
        std::lock_guard lock(cacheMutex);
        namedCache()[key] = image;
    }
    return image;
}

void Image::clearNamedCache()
{
    // Images already handed out live on through their shared pointers.
    std::lock_guard lock(cacheMutex);
    namedCache().clear();
}

std::shared_ptr<Image> Image::stretchable(int leftCapWidth, int topCapHeight) const
{
    Size s = size();
    EdgeInsets caps;
    caps.left = std::max(0, leftCapWidth);
    caps.top = std::max(0, topCapHeight);
    // Leaves one point in the middle to stretch: width 21 with a left cap of 10 gives a right cap
    // of 10. Without a left cap the whole width stretches.
    caps.right = leftCapWidth > 0 ? std::max(0.0, s.width - caps.left - 1) : 0;
    caps.bottom = topCapHeight > 0 ? std::max(0.0, s.height - caps.top - 1) : 0;
    return resizable(caps, ResizingMode::Stretch);
}

std::shared_ptr<Image> Image::resizable(EdgeInsets caps, ResizingMode mode) const
{
    // The copy shares the pixel surface but starts with no reduced copies of its own.
    auto copy = std::shared_ptr<Image>(new Image(surface_, scale_));
    copy->capInsets_ = caps;
    copy->resizingMode_ = mode;
    return copy;
}

void Image::draw(DrawingContext& context, const Rect& rect, double alpha) const
{
    drawNine(context, rect, capInsets_, resizingMode_, alpha);
}

void Image::drawWithStretch(DrawingContext& context, const Rect& rect, const Rect& unit, double alpha) const
{
    Size s = size();
    EdgeInsets caps;
    // The unit rectangle marks the stretching part as fractions of the image. With x 0.25 and
    // width 0.5 on a 40 point image, left is 10 and right is 40 - 10 - 20 = 10.
    caps.left = std::clamp(unit.x(), 0.0, 1.0) * s.width;
    caps.top = std::clamp(unit.y(), 0.0, 1.0) * s.height;
    caps.right = std::max(0.0, s.width - caps.left - std::clamp(unit.width(), 0.0, 1.0) * s.width);
    caps.bottom = std::max(0.0, s.height - caps.top - std::clamp(unit.height(), 0.0, 1.0) * s.height);
    drawNine(context, rect, caps, ResizingMode::Stretch, alpha);
}

void Image::drawNine(DrawingContext& context, const Rect& rect0, const EdgeInsets& caps, ResizingMode mode,
    double alpha) const
{
    Rect rect = rect0.standardized();
    if (rect.isEmpty() || pixelWidth_ == 0 || pixelHeight_ == 0)
        return;
    cairo_t* cr = context.cairo();
    double opacity = alpha * context.alpha();
    Size s = size();
    // Source bands (points) and destination bands; caps shrink together when
    // the rectangle is smaller than both caps.
    auto bands = [](double total, double dest, double a, double b, double out[4], double in[4]) {
        in[0] = 0;
        in[1] = a;
        in[2] = total - b;
        in[3] = total;
        // Caps of 10 and 10 in a destination of 10 give 0.5, so out is 0, 5, 5, 10 and the middle
        // band vanishes.
        double capScale = (a + b > dest && a + b > 0) ? dest / (a + b) : 1;
        out[0] = 0;
        out[1] = a * capScale;
        out[2] = dest - b * capScale;
        out[3] = dest;
    };
    bool plain = caps.isZero();
    if (plain && drawReduced(cr, rect, opacity))
        return;
    double dx[4], sx[4], dy[4], sy[4];
    bands(s.width, rect.width(), caps.left, caps.right, dx, sx);
    bands(s.height, rect.height(), caps.top, caps.bottom, dy, sy);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            double srcW = sx[col + 1] - sx[col], srcH = sy[row + 1] - sy[row];
            double dstW = dx[col + 1] - dx[col], dstH = dy[row + 1] - dy[row];
            if (plain && (row != 1 || col != 1))
                continue;
            if (plain) {
                srcW = s.width;
                srcH = s.height;
                dstW = rect.width();
                dstH = rect.height();
            }
            if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0)
                continue;
            double px = (plain ? 0 : sx[col]) * scale_, py = (plain ? 0 : sy[row]) * scale_;
            // A surface of the part alone makes padding and repeating work on that band's edges,
            // not on the whole picture's.
            cairo_surface_t* part = cairo_surface_create_for_rectangle(surface_, px, py, srcW * scale_, srcH * scale_);
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
            // Corners are never tiled; side and middle cells are, in Tile mode.
            bool tile = !plain && mode == ResizingMode::Tile && (row == 1 || col == 1);
            cairo_pattern_set_extend(pattern, tile ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
            cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
            double x = rect.x() + (plain ? 0 : dx[col]), y = rect.y() + (plain ? 0 : dy[row]);
            // Pattern space is the part's pixels; tiled bands keep their natural size.
            double scaleX = (tile && col == 1) ? scale_ : srcW * scale_ / dstW;
            double scaleY = (tile && row == 1) ? scale_ : srcH * scale_ / dstH;
            cairo_matrix_t m;
            cairo_matrix_init_scale(&m, scaleX, scaleY);
            // Cairo applies this translation before the scale: (x, y) goes to pixel 0, and a 10
            // point band at scale 2 stretched over 40 points reads 20 / 40 = 0.5 pixel per point.
            cairo_matrix_translate(&m, -x, -y);
            cairo_pattern_set_matrix(pattern, &m);
            paintInRect(cr, pattern, {x, y, dstW, dstH}, opacity);
            cairo_pattern_destroy(pattern);
            cairo_surface_destroy(part);
        }
    }
}

// False means nothing was drawn and the caller must draw the picture itself.
bool Image::drawReduced(cairo_t* cr, const Rect& rect, double opacity) const
{
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    // Rotated, sheared or flipped drawing has no upright pixel rectangle to match a copy to.
    if (ctm.xy != 0 || ctm.yx != 0 || ctm.xx <= 0 || ctm.yy <= 0)
        return false;
    double deviceWidth = rect.width() * ctm.xx, deviceHeight = rect.height() * ctm.yy;
    // Smaller on both axes is where the good filter resamples, and what costs.
    if (deviceWidth >= pixelWidth_ || deviceHeight >= pixelHeight_ || deviceWidth < 1 || deviceHeight < 1)
        return false;
    // A width of 25.4 points at a transform scale of 2 is 50.8 pixels, so the copy is 51 wide.
    int width = static_cast<int>(std::lround(deviceWidth));
    int height = static_cast<int>(std::lround(deviceHeight));
    cairo_surface_t* reduced = reducedCopy(width, height);
    if (!reduced)
        return false;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(reduced);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // The copy has the rectangle's own pixels, but for the rounding of its size.
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, width / rect.width(), height / rect.height());
    cairo_matrix_translate(&m, -rect.x(), -rect.y());
    cairo_pattern_set_matrix(pattern, &m);
    paintInRect(cr, pattern, rect, opacity);
    cairo_pattern_destroy(pattern);
    // Gives back the reference reducedCopy() took for this call; the cache keeps its own.
    cairo_surface_destroy(reduced);
    return true;
}

// Returns a surface the caller must destroy. The extra reference keeps it alive even if another
// thread pushes it out of the cache meanwhile.
cairo_surface_t* Image::reducedCopy(int width, int height) const
{
    std::lock_guard lock(reducedMutex_);
    for (auto& reduced : reduced_)
        if (reduced.surface && reduced.width == width && reduced.height == height)
            return cairo_surface_reference(reduced.surface);
    cairo_surface_t* copy = cairo_image_surface_create(cairo_image_surface_get_format(surface_), width, height);
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(copy);
        return nullptr;
    }
    cairo_t* cr = cairo_create(copy);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface_);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_matrix_t m;
    // Goes from copy pixels to source pixels: 200 wide reduced to 50 steps 4 source pixels at a
    // time.
    cairo_matrix_init_scale(&m, static_cast<double>(pixelWidth_) / width, static_cast<double>(pixelHeight_) / height);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    cairo_surface_flush(copy);
    // Entries are ordered by when they were made, not by last use, and the older one is released.
    // The struct copy below moves ownership, so no reference count changes.
    if (reduced_[1].surface)
        cairo_surface_destroy(reduced_[1].surface);
    reduced_[1] = reduced_[0];
    reduced_[0] = {width, height, copy};
    return cairo_surface_reference(copy);
}

// Gives 0xAARRGGBB with the colour no longer multiplied by alpha; 0 outside the image as well as
// for a transparent pixel.
uint32_t Image::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_)
        return 0;
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    uint32_t v;
    std::memcpy(&v, data + static_cast<size_t>(y) * stride + x * 4, 4);
    // The top byte of an RGB24 pixel is unused, so it is forced to opaque.
    if (cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24)
        return v | 0xff000000u;
    uint32_t a = v >> 24;
    if (a == 0)
        return 0;
    // Divides by alpha with rounding: c = 64 at a = 128 gives (16320 + 64) / 128 = 128. The cap at
    // 255 covers a colour above its alpha.
    auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (un((v >> 16) & 0xff) << 16) | (un((v >> 8) & 0xff) << 8) | un(v & 0xff);
}

}  // namespace platform
