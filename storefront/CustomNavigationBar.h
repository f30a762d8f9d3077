#pragma once

#include "platform/ui/NavigationBar.h"

// The bar of the application's one navigation controller: the app's blue
// tint (for the platform's own bar buttons) over the picture "header_bg".
class CustomNavigationBar : public platform::NavigationBar {
public:
    static constexpr const char* BackgroundPicture = "header_bg";
    static platform::Color barTint();

    void awakeFromNib() override;
    // The picture, read from the bundle at each drawing and scaled to fill;
    // without it the platform's gradient of the tint.
    void drawRect(platform::DrawingContext& context, const platform::Rect& rect) override;
};
