/*
 * Holds a colour as plain components or as a shared image to tile, built through static factories.
 * DrawingContext asks isInvisible() before it fills or strokes a path, and uses the pattern in
 * place of the components when its image has a surface.
 */
#pragma once

#include <memory>

namespace platform {

class Image;

// An RGBA colour (components 0 to 1, not premultiplied), or a pattern tiled
// from a picture.
struct Color {
    double red = 0, green = 0, blue = 0, alpha = 0;
    // Copies of a colour share one image, which stays alive as long as a copy holds it.
    std::shared_ptr<const Image> pattern;

    static Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a, nullptr}; }
    // 0-255 components, as the screens give their colours.
    static Color rgb255(int r, int g, int b, double a = 1) { return rgba(r / 255.0, g / 255.0, b / 255.0, a); }
    static Color white(double w, double a = 1) { return rgba(w, w, w, a); }
    static Color patternImage(std::shared_ptr<const Image> image);

    // The platform's named colours.
    static Color clearColor() { return {}; }
    static Color blackColor() { return white(0); }
    static Color darkGrayColor() { return white(1.0 / 3); }
    static Color grayColor() { return white(0.5); }
    static Color lightGrayColor() { return white(2.0 / 3); }
    static Color whiteColor() { return white(1); }
    static Color redColor() { return rgba(1, 0, 0); }
    static Color greenColor() { return rgba(0, 1, 0); }
    static Color blueColor() { return rgba(0, 0, 1); }
    static Color cyanColor() { return rgba(0, 1, 1); }
    static Color yellowColor() { return rgba(1, 1, 0); }
    static Color magentaColor() { return rgba(1, 0, 1); }
    static Color orangeColor() { return rgba(1, 0.5, 0); }
    static Color purpleColor() { return rgba(0.5, 0, 0.5); }
    static Color brownColor() { return rgba(0.6, 0.4, 0.2); }

    // The pattern is kept, so a pattern colour still counts as visible in isInvisible() even with
    // an alpha of 0.
    Color withAlpha(double a) const
    {
        Color c = *this;
        c.alpha = a;
        return c;
    }
    bool isPattern() const { return pattern != nullptr; }
    // Nothing would be drawn with it.
    bool isInvisible() const { return !pattern && alpha <= 0; }
    // Patterns are equal only when they are the same Image object; equal pixels in two objects do
    // not count.
    bool operator==(const Color& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha && pattern == o.pattern;
    }
};

}  // namespace platform
