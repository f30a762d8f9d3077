/*
 * Makes a tiling pattern colour whose plain components are opaque black.
 */
#include "platform/graphics/Color.h"

namespace platform {

Color Color::patternImage(std::shared_ptr<const Image> image)
{
    Color c = rgba(0, 0, 0, 1);
    c.pattern = std::move(image);
    return c;
}

}  // namespace platform
