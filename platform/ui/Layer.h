#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Transform3D.h"

namespace platform {

class View;

// The look of a view beyond its background: rounded corners, a border, a
// shadow and its place in the drawing order. Every view has exactly one,
// owned by the view.
class Layer {
public:
    explicit Layer(View& view)
        : view_(view)
    {
    }
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w);
    const Color& borderColor() const { return borderColor_; }
    void setBorderColor(const Color& c);

    const Color& shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& c);
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double o);
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double r);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s);

    // Siblings with a higher z position draw above (and are hit before) the
    // others; among equals the order of the subviews holds.
    double zPosition() const { return zPosition_; }
    void setZPosition(double z);

    // Clipping is the view's clipsToBounds.
    bool masksToBounds() const;
    void setMasksToBounds(bool clip);

    // The 4 x 4 transform; the view shows its flat projection.
    Transform3D transform() const;
    void setTransform(const Transform3D& t);

    double opacity() const;
    void setOpacity(double o);

private:
    void changed();

    View& view_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    Color borderColor_ = Color::blackColor();
    Color shadowColor_ = Color::blackColor();
    double shadowOpacity_ = 0;
    double shadowRadius_ = 3;
    Size shadowOffset_{0, -3};
    double zPosition_ = 0;
};

}  // namespace platform
