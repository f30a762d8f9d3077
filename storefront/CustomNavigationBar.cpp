/*
 * Draws the navigation bar from a bundled picture and sets its tint when the bar is loaded.
 */
#include "storefront/CustomNavigationBar.h"

#include "platform/core/Sandbox.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"

platform::Color CustomNavigationBar::barTint() { return platform::Color::rgb255(46, 149, 206); }

void CustomNavigationBar::awakeFromNib()
{
    NavigationBar::awakeFromNib();
    setTintColor(barTint());
}

void CustomNavigationBar::drawRect(platform::DrawingContext& context, const platform::Rect& rect)
{
    auto path = platform::Bundle::main().pathForResource(BackgroundPicture, "png");
    auto picture = path ? platform::Image::fromFile(*path) : nullptr;
    // Reached both when the file is missing and when no image could be made from it.
    if (!picture) {
        NavigationBar::drawRect(context, rect);
        return;
    }
    // Drawn into bounds() and not rect, so a partial redraw does not squeeze the picture into the
    // smaller area.
    context.drawImage(*picture, bounds());
}
