#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

#include <optional>
#include <string>

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoContext PangoContext;

namespace platform {

class DrawingContext;

enum class TextAlignment { Left, Center, Right };

// How text that does not fit is broken and cut; with several lines the mode
// applies to the last line, and the other lines break between words.
enum class LineBreakMode { WordWrap, CharacterWrap, Clip, HeadTruncation, TailTruncation, MiddleTruncation };

struct TextShadow {
    Color color;
    Size offset;
};

// One piece of text laid out with pango: measured and drawn. Keeps the
// layout between frames and rebuilds it only when an input changes.
class TextLayout {
public:
    TextLayout();
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // `width` is the room for the text (0 or less: unbounded), `height` the
    // room for lines (0 or less: unbounded), `lines` the most lines (0: any).
    void set(const std::string& text, const Font& font, double width, double height, LineBreakMode mode,
        TextAlignment alignment, int lines);

    // The size the text takes, in whole points.
    Size size() const;
    int lineCount() const;
    // Characters no installed face could show (drawn as boxes).
    int unknownGlyphCount() const;
    // Draws the text with its top-left at `origin`; alignment is within the width given to set().
    void draw(DrawingContext& context, Point origin, const Color& color,
        const std::optional<TextShadow>& shadow = std::nullopt) const;

    // The platform's measuring operations.
    // One line, unbounded.
    static Size measure(const std::string& text, const Font& font);
    // Lines broken within `constraint.width`, as many whole lines as fit in
    // `constraint.height` (at least one).
    static Size measure(const std::string& text, const Font& font, Size constraint, LineBreakMode mode);
    // One line in at most `width`.
    static Size measureSingleLine(const std::string& text, const Font& font, double width, LineBreakMode mode);

    // The pango context every layout uses (72 dpi: one unit is one point).
    static PangoContext* pangoContext();

private:
    void rebuild();

    PangoLayout* layout_ = nullptr;
    std::string text_;
    std::optional<Font> font_;
    double width_ = 0;
    double height_ = 0;
    LineBreakMode mode_ = LineBreakMode::TailTruncation;
    TextAlignment alignment_ = TextAlignment::Left;
    int lines_ = 1;
    bool dirty_ = true;
    // Filled by rebuild().
    Size size_;
    int lineCount_ = 0;
    double visibleHeight_ = 0;  // of the lines kept when lines_ cuts
    double xOffset_ = 0;        // alignment of an unbroken single line
    bool clipWidth_ = false;
};

}  // namespace platform
