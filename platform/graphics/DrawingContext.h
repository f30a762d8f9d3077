#pragma once

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLayout.h"

#include <cairo.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class Image;

// Colours at positions from 0 to 1, for linear gradients.
struct Gradient {
    std::vector<std::pair<double, Color>> stops;
    static Gradient between(const Color& from, const Color& to) { return {{{0, from}, {1, to}}}; }
};

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

// Where views draw: a cairo context in points (the screen's scale is already
// applied), with an opacity that multiplies everything drawn, as a view's
// alpha does. A view's drawRect() finds it as DrawingContext::current().
class DrawingContext {
public:
    explicit DrawingContext(cairo_t* cr, double scale = 1);
    ~DrawingContext();
    DrawingContext(const DrawingContext&) = delete;
    DrawingContext& operator=(const DrawingContext&) = delete;

    // The context of the drawing in progress; none outside drawing.
    static DrawingContext* current();
    // Makes a context current for the life of the object.
    class Scope {
    public:
        explicit Scope(DrawingContext& context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        DrawingContext* previous_;
    };

    cairo_t* cairo() const { return cr_; }
    // Device pixels per point.
    double scale() const { return scale_; }

    void save();
    void restore();
    void translate(double dx, double dy);
    void scaleBy(double sx, double sy);
    void rotate(double radians);
    void concat(const AffineTransform& t);
    AffineTransform currentTransform() const;

    // Opacity multiplied into every colour and picture drawn.
    double alpha() const { return alpha_; }
    void setAlpha(double alpha) { alpha_ = alpha; }
    void multiplyAlpha(double alpha) { alpha_ *= alpha; }

    // The current path.
    void beginPath();
    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point c1, Point c2, Point end);
    void arcTo(Point corner, Point towards, double radius);
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void addRect(const Rect& r);
    void addRoundedRect(const Rect& r, double radius);
    void addEllipse(const Rect& r);
    void addPath(const Path& path);
    void closePath();
    // Each of these uses up the current path.
    void fillPath();
    void strokePath();
    void clip();

    void setFillColor(const Color& c) { fill_ = c; }
    void setStrokeColor(const Color& c) { stroke_ = c; }
    void setLineWidth(double width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setLineDash(const std::vector<double>& lengths, double phase = 0);
    // Fill and stroke without touching the current path.
    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    void fillEllipse(const Rect& r);
    void strokeEllipse(const Rect& r);
    void fill(const Path& path);
    void stroke(const Path& path);
    void clipToRect(const Rect& r);
    void clipTo(const Path& path);
    // Makes the rectangle transparent.
    void clearRect(const Rect& r);

    // Fills the clip with the gradient along the line from `start` to `end`;
    // beyond the ends only when asked.
    void drawLinearGradient(const Gradient& gradient, Point start, Point end, bool extendBefore = false,
        bool extendAfter = false);
    void drawImage(const Image& image, const Rect& rect);
    // Text in `rect`: alignment within its width, cut by its height.
    void drawText(const std::string& text, const Rect& rect, const Font& font, const Color& color,
        TextAlignment alignment = TextAlignment::Left, LineBreakMode mode = LineBreakMode::WordWrap,
        int lines = 0);

    // Makes `color` (with the context's opacity) cairo's source. A pattern
    // colour tiles its picture from the current origin.
    void setSourceColor(const Color& color);
    // Paints the clip with the current source at the context's opacity.
    void paintSource();
    // Draws what `paint` draws, darkened where that is opaque: a picture
    // being pressed.
    void drawDarkened(const std::function<void()>& paint);

private:
    void fillCurrent(const Color& color, bool preserve);
    void strokeCurrent(const Color& color, bool preserve);

    cairo_t* cr_;
    double scale_;
    double alpha_ = 1;
    Color fill_ = Color::blackColor();
    Color stroke_ = Color::blackColor();
    std::vector<std::tuple<double, Color, Color>> saved_;
};

}  // namespace platform
