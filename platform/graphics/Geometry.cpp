/*
 * Works out overlaps, unions and whole-number bounds of rectangles from their min and max edges.
 */
#include "platform/graphics/Geometry.h"

namespace platform {

bool Rect::intersects(const Rect& o) const
{
    return !intersection(o).isEmpty();
}

Rect Rect::intersection(const Rect& o) const
{
    double x0 = std::max(minX(), o.minX());
    double y0 = std::max(minY(), o.minY());
    double x1 = std::min(maxX(), o.maxX());
    double y1 = std::min(maxY(), o.maxY());
    // Rectangles that only share an edge do not overlap, so intersects() is false for them.
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::unionWith(const Rect& o) const
{
    if (isEmpty())
        return o.standardized();
    if (o.isEmpty())
        return standardized();
    double x0 = std::min(minX(), o.minX());
    double y0 = std::min(minY(), o.minY());
    return {x0, y0, std::max(maxX(), o.maxX()) - x0, std::max(maxY(), o.maxY()) - y0};
}

Rect Rect::integral() const
{
    // From x = 0.5 with width 1, the result runs from 0 to 2.
    double x0 = std::floor(minX());
    double y0 = std::floor(minY());
    return {x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0};
}

}  // namespace platform
