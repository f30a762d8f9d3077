#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoLayout PangoLayout;

namespace platform {

// A font of the web view: a CSS family list mapped to installed faces with
// a Chinese face behind every family (黑体 and the other Chinese names map
// to Noto Sans CJK SC), at a size in CSS pixels (one pixel is one point).
// Fonts live for the process and keep every piece of text they measured,
// with its width and its laid-out glyphs for drawing. Main thread (the
// fonts of a WebFontSet: the thread that uses the set).
class WebFont {
public:
    // Cached by family list, size, weight, style and decorations.
    static WebFont* get(const std::string& cssFamilies, int size, int weight, bool italic, unsigned decoration);
    // The pango family list used for a CSS family list.
    static std::string pangoFamilies(const std::string& cssFamilies);

    int size() const { return size_; }
    unsigned decoration() const { return decoration_; }
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int height() const { return ascent_ + descent_; }
    int xHeight() const { return xHeight_; }

    // The glyphs of one face in a piece, placed from its start on the baseline.
    struct GlyphRun {
        cairo_scaled_font_t* font = nullptr;  // held by the layout's font
        std::vector<cairo_glyph_t> glyphs;
    };
    struct Piece {
        PangoLayout* layout = nullptr;
        int width = 0;
        double baseline = 0;  // of the layout, from its top
        // Filled when the piece is one line of known glyphs: drawn without pango.
        std::vector<GlyphRun> runs;
        bool hasRuns = false;
    };
    // The width of one piece of text, in whole pixels.
    int width(std::string_view text) { return piece(text).width; }
    const Piece& piece(std::string_view text);
    size_t cachedPieces() const { return pieces_.size(); }

    ~WebFont();
    WebFont(const WebFont&) = delete;
    WebFont& operator=(const WebFont&) = delete;

private:
    friend class WebFontSet;
    WebFont(PangoContext* context, const std::string& families, int size, int weight, bool italic, unsigned decoration);

    PangoContext* context_;
    PangoFontDescription* description_ = nullptr;
    int size_ = 0;
    unsigned decoration_ = 0;
    int ascent_ = 0;
    int descent_ = 0;
    int xHeight_ = 0;
    std::unordered_map<std::string, Piece> pieces_;
    // A piece too long to keep: kept only until the next one.
    Piece scratch_;
};

// Fonts with a pango font map of their own, for a page built away from the
// main loop: nothing it measures is shared with another thread, so the page
// can be laid out on a worker and then handed, fonts and all, to the main
// thread. Made on the main thread (it takes the main context's settings, so
// that text measures alike); then used by one thread at a time.
class WebFontSet {
public:
    WebFontSet();
    ~WebFontSet();
    WebFontSet(const WebFontSet&) = delete;
    WebFontSet& operator=(const WebFontSet&) = delete;

    WebFont* get(const std::string& cssFamilies, int size, int weight, bool italic, unsigned decoration);

    // A set for a new build: one a page gave back, with all it has measured,
    // or else a new one. Main thread.
    static std::unique_ptr<WebFontSet> take();
    // The set of a page that is gone, whatever thread it went on: the
    // newest few are kept for the next builds.
    static void giveBack(std::unique_ptr<WebFontSet> set);

private:
    using Key = std::tuple<std::string, int, int, bool, unsigned>;
    PangoFontMap* map_ = nullptr;
    PangoContext* context_ = nullptr;
    std::map<Key, std::unique_ptr<WebFont>> fonts_;
};

}  // namespace platform
