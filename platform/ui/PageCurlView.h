#pragma once

#include "platform/graphics/AffineTransform.h"
#include "platform/ui/View.h"

#include <cairo.h>

#include <memory>
#include <vector>

namespace platform {

class Image;

// A page being turned over, drawn flat: the page is folded along a line
// and the part beyond it lies mirrored on top, showing the back of the
// paper with the print faintly through it, shaded as if curved. Under it
// the next page appears, darkened where the fold throws its shadow. The
// spine is the left edge of the bounds: one corner of the right edge is
// lifted and moved to `position`; at the left edge's far side (corner
// moved by twice the width) the page has turned over completely.
class PageCurlView : public View {
public:
    void initWithFrame(const Rect& frame) override;

    // The page turning and the page it uncovers, each drawn in the bounds;
    // none is blank paper.
    void setPages(std::shared_ptr<const Image> turning, std::shared_ptr<const Image> under);
    const std::shared_ptr<const Image>& turningPage() const { return turning_; }
    const std::shared_ptr<const Image>& underPage() const { return under_; }

    // The lifted corner ((width, 0) or (width, height) in the bounds) and
    // where it has got to; kept to places a page held at its spine can reach.
    void setFold(Point corner, Point position);
    Point corner() const { return corner_; }
    Point position() const { return position_; }
    // How far the page has turned: 0 flat, 1 over.
    double progress() const;

    // The corner where a turn `progress` of the way has moved it, lifting it
    // on the way so that the fold runs at a slant.
    Point positionForProgress(Point corner, double progress) const;
    // `position` moved to the nearest point a page held at its spine can reach.
    Point constrain(Point corner, Point position) const;

    const Color& paperColor() const { return paper_; }
    void setPaperColor(const Color& color);

    void drawRect(DrawingContext& context, const Rect& rect) override;

private:
    // The pages on their paper, made for the turn at its first frame.
    bool preparePictures(double scale);
    void dropPictures();
    static double softScale(double scale);
    // The fold's shadow on the page uncovered and the flap's on the page turning.
    void drawShades(cairo_t* cr, double scale, const std::vector<Point>& lifted, const std::vector<Point>& flap,
        Point fold, Point n, double reach, double alpha);
    void drawBack(cairo_t* cr, double scale, const std::vector<Point>& flap, const AffineTransform& mirror,
        Point fold, Point n, double reach, double alpha);

    std::shared_ptr<const Image> turning_;
    std::shared_ptr<const Image> under_;
    std::shared_ptr<const Image> frontPicture_;
    std::shared_ptr<const Image> underPicture_;
    std::shared_ptr<const Image> backPicture_;
    double pictureScale_ = 0;
    // The soft layers, kept from frame to frame: the shades, and the back at
    // half the pixels and at the screen's.
    using Layer = std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)>;
    Layer shadeLayer_{nullptr, cairo_surface_destroy};
    Layer backLayer_{nullptr, cairo_surface_destroy};
    Layer backSharpLayer_{nullptr, cairo_surface_destroy};
    Point corner_;
    Point position_;
    Color paper_ = Color::rgb255(250, 248, 242);
};

}  // namespace platform
