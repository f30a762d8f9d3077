/*
 * Turns a bundle picture into a pattern colour, falling back to clear if either the lookup or the
 * loading fails.
 */
#include "storefront/IndexBackground.h"

#include "platform/core/Sandbox.h"
#include "platform/graphics/Image.h"

platform::Color indexBackgroundColor()
{
    auto path = platform::Bundle::main().pathForResource("index_bg", "png");
    auto picture = path ? platform::Image::fromFile(*path) : nullptr;
    return picture ? platform::Color::patternImage(picture) : platform::Color::clearColor();
}
