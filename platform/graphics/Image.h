#pragma once

#include "platform/graphics/Geometry.h"

#include <cairo.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

class DrawingContext;

// A decoded picture (PNG or JPEG) with the scale it was made for: a "@2x"
// file holds twice as many pixels per point. Cap insets make it stretchable:
// the caps keep their size and the middle is stretched or tiled.
class Image {
public:
    enum class ResizingMode { Tile, Stretch };

    // A picture of the bundle by name ("back_btn.png", "index_bg"), the
    // "@2x" file when the screen's scale is 2 or more and one exists. Cached.
    static std::shared_ptr<Image> named(const std::string& name);
    // Drops the cache of named().
    static void clearNamedCache();
    // A picture file, not cached; a "@2x" file beside it is preferred at scale 2.
    static std::shared_ptr<Image> fromFile(const std::string& path);
    // PNG or JPEG bytes; none for anything else or a damaged file.
    static std::shared_ptr<Image> fromData(const std::string& bytes, double scale = 1);
    // Takes a reference to an image surface (ARGB32 or RGB24).
    static std::shared_ptr<Image> fromSurface(cairo_surface_t* surface, double scale);

    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    Size size() const { return {pixelWidth_ / scale_, pixelHeight_ / scale_}; }
    double scale() const { return scale_; }
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    cairo_surface_t* surface() const { return surface_; }

    const EdgeInsets& capInsets() const { return capInsets_; }
    ResizingMode resizingMode() const { return resizingMode_; }
    int leftCapWidth() const { return static_cast<int>(capInsets_.left); }
    int topCapHeight() const { return static_cast<int>(capInsets_.top); }
    // The old-style stretchable picture: the column after the left cap and the
    // row after the top cap are stretched; 0 leaves that direction uncapped.
    std::shared_ptr<Image> stretchable(int leftCapWidth, int topCapHeight) const;
    std::shared_ptr<Image> resizable(EdgeInsets capInsets, ResizingMode mode = ResizingMode::Tile) const;

    // Draws the picture into `rect` (points), honouring the cap insets.
    void draw(DrawingContext& context, const Rect& rect, double alpha = 1) const;
    // Draws with the stretchable region given in unit coordinates of the picture
    // (a view's content stretch): outside it the picture keeps its size.
    void drawWithStretch(DrawingContext& context, const Rect& rect, const Rect& unitStretch, double alpha = 1) const;

    // Tests: the colour of a pixel as 0xAARRGGBB (not premultiplied).
    uint32_t pixel(int x, int y) const;

private:
    Image(cairo_surface_t* surface, double scale);
    void drawNine(DrawingContext& context, const Rect& rect, const EdgeInsets& caps, ResizingMode mode,
        double alpha) const;
    // A whole picture drawn smaller than its pixels, upright: drawn from a
    // copy at the size it takes on the device, made once with the good
    // filter, so that a cover shown small in every frame is copied, not
    // resampled again. False when the drawing is not of that kind.
    bool drawReduced(cairo_t* cr, const Rect& rect, double opacity) const;
    // The copy of `width` x `height` device pixels, with a reference for the caller.
    cairo_surface_t* reducedCopy(int width, int height) const;

    cairo_surface_t* surface_ = nullptr;
    double scale_ = 1;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    EdgeInsets capInsets_;
    ResizingMode resizingMode_ = ResizingMode::Tile;

    struct Reduced {
        int width = 0;
        int height = 0;
        cairo_surface_t* surface = nullptr;
    };
    // The last two sizes drawn, the latest first: a picture is mostly shown
    // at one size, now and then at a second.
    mutable std::mutex reducedMutex_;
    mutable Reduced reduced_[2];
};

}  // namespace platform
