#pragma once

#include "platform/ui/View.h"

namespace platform {

class Image;

// Shows a picture fitted to its bounds by its content mode (stretched to
// fill unless told otherwise), honouring the picture's cap insets and the
// view's content stretch. Takes no touches unless told to.
class ImageView : public View {
public:
    explicit ImageView(std::shared_ptr<const Image> image = nullptr);
    void initWithFrame(const Rect& frame) override;
    // A view as large as the picture, as "initWithImage" makes one.
    static std::shared_ptr<ImageView> withImage(std::shared_ptr<const Image> image);

    const std::shared_ptr<const Image>& image() const { return image_; }
    void setImage(std::shared_ptr<const Image> image);
    const std::shared_ptr<const Image>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<const Image> image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // Drawn darker, as a pressed button shows a picture that has no pressed variant.
    void setDimmed(bool dimmed);

    Size sizeThatFits(Size size) const override;
    void drawRect(DrawingContext& context, const Rect& rect) override;
    void connectInterface(InterfaceConnections& connections) override;

    // Where a picture of `size` goes in `bounds` for `mode`.
    static Rect placement(Size size, const Rect& bounds, ContentMode mode);

private:
    std::shared_ptr<const Image> image_;
    std::shared_ptr<const Image> highlightedImage_;
    bool highlighted_ = false;
    bool dimmed_ = false;
};

}  // namespace platform
