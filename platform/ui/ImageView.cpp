/*
 * Draws one of two pictures into a rectangle worked out from the content mode. The setters store
 * what to show and ask for a redraw; drawRect() then picks the picture, places it with placement()
 * and paints it, stretched or darkened where asked.
 */
#include "platform/ui/ImageView.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/InterfaceConnections.h"

#include <algorithm>

namespace platform {

ImageView::ImageView(std::shared_ptr<const Image> image)
    : image_(std::move(image))
{
}

void ImageView::initWithFrame(const Rect& frame)
{
    View::initWithFrame(frame);
    // After the base set-up, so that its own settings do not come later and undo this.
    setUserInteractionEnabled(false);
}

std::shared_ptr<ImageView> ImageView::withImage(std::shared_ptr<const Image> image)
{
    Size size = image ? image->size() : Size{};
    // Without a picture the view has no size.
    return View::create<ImageView>({0, 0, size.width, size.height}, std::move(image));
}

void ImageView::setImage(std::shared_ptr<const Image> image)
{
    // Compares pointers, not pixels: setting the same picture object again costs no redraw.
    if (image == image_)
        return;
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(std::shared_ptr<const Image> image)
{
    highlightedImage_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void ImageView::setDimmed(bool dimmed)
{
    if (dimmed == dimmed_)
        return;
    dimmed_ = dimmed;
    setNeedsDisplay();
}

// The offered size is ignored; the picture's own size is the answer, or zero without one.
Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : Size{}; }

Rect ImageView::placement(Size s, const Rect& b, ContentMode mode)
{
    double w = s.width, h = s.height;
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // An empty picture has no proportions to keep and would divide by zero below.
        if (w <= 0 || h <= 0)
            return b;
        double fx = b.width() / w, fy = b.height() / h;
        // The smaller factor shows the whole picture, the larger covers the bounds. A 100 by 50
        // picture in 200 by 200 bounds has factors 2 and 4: fit gives 200 by 100 starting at y 50,
        // fill gives 400 by 200 starting at x -100.
        double f = mode == ContentMode::ScaleAspectFit ? std::min(fx, fy) : std::max(fx, fy);
        return {b.midX() - w * f / 2, b.midY() - h * f / 2, w * f, h * f};
    }
    // From here on the picture keeps its size and is only aligned, so one larger than the bounds
    // reaches past them.
    case ContentMode::Center:
        return {b.midX() - w / 2, b.midY() - h / 2, w, h};
    case ContentMode::Top:
        return {b.midX() - w / 2, b.minY(), w, h};
    case ContentMode::Bottom:
        return {b.midX() - w / 2, b.maxY() - h, w, h};
    case ContentMode::Left:
        return {b.minX(), b.midY() - h / 2, w, h};
    case ContentMode::Right:
        return {b.maxX() - w, b.midY() - h / 2, w, h};
    case ContentMode::TopLeft:
        return {b.minX(), b.minY(), w, h};
    case ContentMode::TopRight:
        return {b.maxX() - w, b.minY(), w, h};
    case ContentMode::BottomLeft:
        return {b.minX(), b.maxY() - h, w, h};
    case ContentMode::BottomRight:
        return {b.maxX() - w, b.maxY() - h, w, h};
    }
    return b;
}

void ImageView::drawRect(DrawingContext& context, const Rect& rect)
{
    // Highlighted without a highlighted picture falls back to the normal one.
    const auto& image = highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
    if (!image)
        return;
    Rect target = placement(image->size(), rect, contentMode());
    Rect stretch = contentStretch();
    // The unit rectangle means no special stretch. Cap insets take precedence: a picture that has
    // them is drawn by draw() whatever the view's stretch.
    bool stretched = stretch != Rect{0, 0, 1, 1} && image->capInsets().isZero();
    // One closure for both cases, so that darkening wraps exactly the drawing used otherwise.
    auto paint = [&] {
        if (stretched)
            image->drawWithStretch(context, target, stretch);
        else
            image->draw(context, target);
    };
    if (dimmed_)
        context.drawDarkened(paint);
    else
        paint();
}

void ImageView::connectInterface(InterfaceConnections& c)
{
    View::connectInterface(c);
    c.property<std::shared_ptr<Image>>("image", [this](const std::shared_ptr<Image>& v) { setImage(v); });
    c.property<std::shared_ptr<Image>>("highlightedImage",
        [this](const std::shared_ptr<Image>& v) { setHighlightedImage(v); });
}

}  // namespace platform
