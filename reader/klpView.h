#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

// The frame around the picture viewer's current thumbnail: a red border
// on a clear ground.
class klpView : public platform::View {
public:
    static constexpr double LineWidth = 7;
    static platform::Color frameColor() { return platform::Color::rgba(1.0, 0.1, 0.1, 1.0); }

    void initWithFrame(const platform::Rect& frame) override;
    void drawRect(platform::DrawingContext& context, const platform::Rect& rect) override;
};
