#pragma once

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"

#include <cairo.h>

#include <vector>

namespace platform {

// A reusable outline of lines, curves and arcs, in points. Built once and
// drawn, filled or clipped to through a DrawingContext.
class Path {
public:
    Path& moveTo(Point p);
    Path& lineTo(Point p);
    Path& curveTo(Point control1, Point control2, Point end);
    Path& quadTo(Point control, Point end);
    // A corner of radius r between the line from the current point to
    // `corner` and the line from `corner` to `towards`, as the platform's
    // "arc to point" draws it.
    Path& arcTo(Point corner, Point towards, double radius);
    // An arc of a circle; angles in radians, growing clockwise on screen.
    Path& addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    Path& addRect(const Rect& r);
    Path& addRoundedRect(const Rect& r, double radius);
    Path& addEllipse(const Rect& r);
    Path& close();

    bool isEmpty() const { return elements_.empty(); }
    Point currentPoint() const { return current_; }
    // Bounding box of the points of the path (control points included).
    Rect bounds() const;
    // Replays the path into a cairo context, replacing its current path.
    void apply(cairo_t* cr) const;
    bool contains(Point p) const;

    static Path rect(const Rect& r) { return Path().addRect(r); }
    static Path roundedRect(const Rect& r, double radius) { return Path().addRoundedRect(r, radius); }

private:
    enum class Op { Move, Line, Curve, Close };
    struct Element {
        Op op;
        Point p[3];
    };
    void arcAsCurves(Point center, double radius, double a0, double a1, bool clockwise);

    std::vector<Element> elements_;
    Point current_;
    Point subpathStart_;
};

}  // namespace platform
