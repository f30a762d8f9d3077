/*
 * Turns CSS font requests into Pango fonts and keeps the texts measured with them. A family list
 * is mapped to installed faces with Chinese fallbacks, a WebFont holds the resulting description
 * and line metrics, and piece() shapes a text once and caches its width, baseline and glyphs.
 * Fonts come either from a process-wide cache on the main Pango context or from a WebFontSet,
 * which has a font map, context and cache of its own. Sets are borrowed with take() and returned
 * with giveBack(), so the pieces measured for one user are still there for the next.
 */
#include "platform/web/WebFont.h"

#include "platform/core/Dispatch.h"
#include "platform/graphics/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

namespace platform {

namespace {

constexpr const char* kSansLatin = "Nimbus Sans,Liberation Sans";
constexpr const char* kSerifLatin = "Nimbus Roman,Liberation Serif";
constexpr const char* kMonoLatin = "Liberation Mono,Nimbus Mono PS";
constexpr const char* kSansCjk = "Noto Sans CJK SC";
constexpr const char* kSerifCjk = "Noto Serif CJK SC";
constexpr const char* kMonoCjk = "Noto Sans Mono CJK SC";
// A text this long is not kept: pages rarely repeat it.
constexpr size_t kLongestKeptPiece = 256;
constexpr size_t kMostPieces = 20000;

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trimName(std::string s)
{
    auto isJunk = [](char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\''; };
    while (!s.empty() && isJunk(s.front()))
        s.erase(s.begin());
    while (!s.empty() && isJunk(s.back()))
        s.pop_back();
    return s;
}

enum class Kind { Sans, Serif, Mono, Cjk, CjkSerif, Other };

// The lookup ignores ASCII case. A name that is not in the table is Other and is handed to Pango
// as written.
Kind kindOf(const std::string& name)
{
    static const std::map<std::string, Kind> known = {
        {"sans-serif", Kind::Sans}, {"-apple-system", Kind::Sans}, {"system-ui", Kind::Sans},
        {"helvetica", Kind::Sans}, {"helvetica neue", Kind::Sans}, {"arial", Kind::Sans},
        {"verdana", Kind::Sans}, {"tahoma", Kind::Sans}, {"geneva", Kind::Sans}, {"lucida grande", Kind::Sans},
        {"serif", Kind::Serif}, {"times", Kind::Serif}, {"times new roman", Kind::Serif},
        {"georgia", Kind::Serif}, {"monospace", Kind::Mono}, {"courier", Kind::Mono},
        {"courier new", Kind::Mono}, {"menlo", Kind::Mono}, {"monaco", Kind::Mono}, {"consolas", Kind::Mono},
        {"黑体", Kind::Cjk}, {"simhei", Kind::Cjk}, {"heiti", Kind::Cjk}, {"heiti sc", Kind::Cjk},
        {"stheiti", Kind::Cjk}, {"stheitisc-light", Kind::Cjk}, {"stheitisc-medium", Kind::Cjk},
        {"微软雅黑", Kind::Cjk}, {"microsoft yahei", Kind::Cjk}, {"pingfang sc", Kind::Cjk},
        {"hiragino sans gb", Kind::Cjk}, {"source han sans", Kind::Cjk}, {"source han sans sc", Kind::Cjk},
        {"noto sans cjk sc", Kind::Cjk}, {"宋体", Kind::CjkSerif}, {"simsun", Kind::CjkSerif},
        {"nsimsun", Kind::CjkSerif}, {"songti", Kind::CjkSerif}, {"songti sc", Kind::CjkSerif},
        {"stsong", Kind::CjkSerif}, {"仿宋", Kind::CjkSerif}, {"fangsong", Kind::CjkSerif},
        {"楷体", Kind::CjkSerif}, {"kaiti", Kind::CjkSerif}, {"stkaiti", Kind::CjkSerif},
        {"noto serif cjk sc", Kind::CjkSerif},
    };
    auto found = known.find(lower(name));
    return found == known.end() ? Kind::Other : found->second;
}

// A name already in the list keeps its first, higher place. Helvetica followed by Arial therefore
// adds the Latin sans faces only once.
void append(std::vector<std::string>& list, const std::string& families)
{
    size_t start = 0;
    while (start <= families.size()) {
        size_t comma = families.find(',', start);
        if (comma == std::string::npos)
            comma = families.size();
        std::string name = families.substr(start, comma - start);
        if (!name.empty() && std::find(list.begin(), list.end(), name) == list.end())
            list.push_back(name);
        start = comma + 1;
    }
}

using FontKey = std::tuple<std::string, int, int, bool, unsigned>;

// The map is never destroyed, so a pointer from WebFont::get stays valid for the life of the
// process. It has no lock of its own.
std::map<FontKey, std::unique_ptr<WebFont>>& fonts()
{
    static auto* cache = new std::map<FontKey, std::unique_ptr<WebFont>>();
    return *cache;
}

// A Piece does not release its layout itself, so the one reference held for each entry is dropped
// here before the map is cleared.
void releasePieces(std::unordered_map<std::string, WebFont::Piece>& pieces)
{
    for (auto& [text, piece] : pieces)
        g_object_unref(piece.layout);
    pieces.clear();
}

// The shaped glyphs of a one-line piece, so that drawing needs no pango.
void collectRuns(WebFont::Piece& piece)
{
    // Leaving early keeps hasRuns false. It is set only at the end, so runs without it may be
    // empty or cover just the start of the text.
    if (pango_layout_get_line_count(piece.layout) != 1 || pango_layout_get_unknown_glyphs_count(piece.layout) > 0)
        return;
    PangoLayoutLine* line = pango_layout_get_line_readonly(piece.layout, 0);
    double x = 0;
    for (GSList* item = line->runs; item; item = item->next) {
        auto* run = static_cast<PangoGlyphItem*>(item->data);
        PangoFont* font = run->item->analysis.font;
        if (!font || !PANGO_IS_CAIRO_FONT(font))
            return;
        WebFont::GlyphRun glyphs;
        // The scaled font is borrowed from the Pango font, which the layout keeps alive. The runs
        // must not outlive the piece's layout.
        glyphs.font = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
        if (!glyphs.font)
            return;
        PangoGlyphString* string = run->glyphs;
        for (int i = 0; i < string->num_glyphs; ++i) {
            const PangoGlyphInfo& info = string->glyphs[i];
            // Empty and unknown glyphs are not stored, but their width still moves x along. Pango
            // counts in 1/1024 units, so a width of 10240 advances by 10; x carries on from one
            // run to the next, which makes positions relative to the start of the line.
            if (info.glyph != PANGO_GLYPH_EMPTY && !(info.glyph & PANGO_GLYPH_UNKNOWN_FLAG))
                glyphs.glyphs.push_back({info.glyph, x + double(info.geometry.x_offset) / PANGO_SCALE,
                    double(info.geometry.y_offset) / PANGO_SCALE});
            x += double(info.geometry.width) / PANGO_SCALE;
        }
        piece.runs.push_back(std::move(glyphs));
    }
    piece.hasRuns = true;
}

}  // namespace

// For "Songti SC", Arial the result is Noto Serif CJK SC, Nimbus Sans, Liberation Sans, Noto Sans
// CJK SC, DejaVu Sans, sans-serif. Songti comes first and sets serif, so the fallback is the serif
// Chinese face, which is already listed and not repeated.
std::string WebFont::pangoFamilies(const std::string& cssFamilies)
{
    std::vector<std::string> list;
    bool serif = false;
    bool mono = false;
    size_t start = 0;
    while (start <= cssFamilies.size()) {
        size_t comma = cssFamilies.find(',', start);
        if (comma == std::string::npos)
            comma = cssFamilies.size();
        std::string name = trimName(cssFamilies.substr(start, comma - start));
        start = comma + 1;
        if (name.empty())
            continue;
        switch (kindOf(name)) {
        case Kind::Sans:
            append(list, kSansLatin);
            break;
        case Kind::Serif:
            // Only the first usable family decides the style: a serif after Arial adds its faces
            // but leaves the flag false. As serif and mono can each be set only while the list is
            // empty, they are never both true.
            serif = list.empty() || serif;
            append(list, kSerifLatin);
            break;
        case Kind::Mono:
            mono = list.empty() || mono;
            append(list, kMonoLatin);
            break;
        case Kind::Cjk:
            append(list, kSansCjk);
            break;
        case Kind::CjkSerif:
            serif = list.empty() || serif;
            append(list, kSerifCjk);
            break;
        case Kind::Other:
            append(list, name);
            break;
        }
    }
    if (list.empty())
        append(list, kSansLatin);
    // Chinese always renders, in the face that suits the family.
    append(list, mono ? kMonoCjk : serif ? kSerifCjk : kSansCjk);
    // Backs up the serif or monospaced Chinese face; when the sans face was the one chosen, append
    // drops the repeat.
    append(list, kSansCjk);
    append(list, "DejaVu Sans,sans-serif");
    std::string joined;
    for (const std::string& name : list)
        joined += (joined.empty() ? "" : ",") + name;
    return joined;
}

WebFont* WebFont::get(const std::string& cssFamilies, int size, int weight, bool italic, unsigned decoration)
{
    // Raised before the key is built, so sizes of 0, below 0 and 1 share one font.
    size = std::max(size, 1);
    FontKey key{cssFamilies, size, weight, italic, decoration};
    auto& cache = fonts();
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second.get();
    auto* font = new WebFont(TextLayout::pangoContext(), pangoFamilies(cssFamilies), size, weight, italic, decoration);
    cache.emplace(key, std::unique_ptr<WebFont>(font));
    return font;
}

WebFont::WebFont(PangoContext* context, const std::string& families, int size, int weight, bool italic,
    unsigned decoration)
    : context_(context)
    , size_(size)
    , decoration_(decoration)
{
    description_ = pango_font_description_new();
    pango_font_description_set_family(description_, families.c_str());
    // An absolute size is in device units and is not affected by the context's resolution, so CSS
    // pixels go in directly: 16 becomes 16384.
    pango_font_description_set_absolute_size(description_, size * PANGO_SCALE);
    pango_font_description_set_weight(description_, static_cast<PangoWeight>(std::clamp(weight, 100, 1000)));
    pango_font_description_set_style(description_, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);

    // Measured on Latin and Chinese together, since a line holds both faces.
    PangoLayout* layout = pango_layout_new(context_);
    pango_layout_set_font_description(layout, description_);
    pango_layout_set_text(layout, "Ag\xe4\xb8\xad", -1);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    double baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    double height = static_cast<double>(logical.height) / PANGO_SCALE;
    ascent_ = static_cast<int>(std::lround(baseline));
    // The descent is what remains of the rounded height, so the two add up to the line's height. A
    // baseline of 14.6 in a height of 20.4 gives 15 and 5; rounding the parts separately would
    // give 15 and 6, one too many.
    descent_ = std::max(0, static_cast<int>(std::lround(height)) - ascent_);
    pango_layout_set_text(layout, "x", -1);
    PangoRectangle ink;
    // The ink box, unlike the logical one, fits the drawn letter, so its height is the x-height.
    // It is kept at 1 or more even if nothing is drawn.
    pango_layout_get_extents(layout, &ink, nullptr);
    xHeight_ = std::max(1, static_cast<int>(std::lround(static_cast<double>(ink.height) / PANGO_SCALE)));
    g_object_unref(layout);
}

WebFont::~WebFont()
{
    releasePieces(pieces_);
    if (scratch_.layout)
        g_object_unref(scratch_.layout);
    pango_font_description_free(description_);
}

// Use the result before the next call to piece(): a later call may empty the cache or replace the
// long piece, and either one releases the layout behind this reference.
const WebFont::Piece& WebFont::piece(std::string_view text)
{
    std::string key(text);
    auto found = pieces_.find(key);
    if (found != pieces_.end())
        return found->second;
    // A full cache is emptied as a whole, with no order of use to keep up. It happens only when a
    // new text arrives, as known ones have returned above.
    if (pieces_.size() >= kMostPieces)
        releasePieces(pieces_);
    Piece piece;
    piece.layout = pango_layout_new(context_);
    pango_layout_set_font_description(piece.layout, description_);
    pango_layout_set_text(piece.layout, key.data(), static_cast<int>(key.size()));
    PangoRectangle logical;
    pango_layout_get_extents(piece.layout, nullptr, &logical);
    piece.width = static_cast<int>(std::lround(static_cast<double>(logical.width) / PANGO_SCALE));
    piece.baseline = static_cast<double>(pango_layout_get_baseline(piece.layout)) / PANGO_SCALE;
    collectRuns(piece);
    if (key.size() > kLongestKeptPiece) {
        // Measured and drawn once: kept only until the next long piece.
        if (scratch_.layout)
            g_object_unref(scratch_.layout);
        // The copy takes over the only reference to the layout, which is why the previous one is
        // released first.
        scratch_ = piece;
        return scratch_;
    }
    return pieces_.emplace(std::move(key), piece).first->second;
}

// The font map is the set's own, so its fonts and shaping state are not shared with the main
// context. Resolution, font options, glyph rounding and language are copied so that text measures
// the same in both.
WebFontSet::WebFontSet()
    : map_(pango_cairo_font_map_new())
{
    // The main context's settings, read here on the main thread.
    PangoContext* main = TextLayout::pangoContext();
    context_ = pango_font_map_create_context(map_);
    pango_cairo_context_set_resolution(context_, pango_cairo_context_get_resolution(main));
    pango_cairo_context_set_font_options(context_, pango_cairo_context_get_font_options(main));
    pango_context_set_round_glyph_positions(context_, pango_context_get_round_glyph_positions(main));
    pango_context_set_language(context_, pango_context_get_language(main));
}

WebFontSet::~WebFontSet()
{
    // Members are destroyed only after this body has run. The fonts are cleared by hand because
    // each holds a bare pointer to the context released next.
    fonts_.clear();
    g_object_unref(context_);
    g_object_unref(map_);
}

namespace {

// Sets given back: held by the process, each used by no one until taken.
constexpr size_t kKeptSets = 2;

// The mutex guards the list only; a set that has been taken out belongs to its taker and is used
// without it.
struct SetPool {
    std::mutex mutex;
    std::vector<std::unique_ptr<WebFontSet>> sets;
};

SetPool& setPool()
{
    static auto* pool = new SetPool;
    return *pool;
}

}  // namespace

// Hands over the set returned last, with the fonts and pieces it has gathered. Since an empty pool
// means building a new set, which reads the main context, call this on the main thread.
std::unique_ptr<WebFontSet> WebFontSet::take()
{
    SetPool& pool = setPool();
    {
        std::lock_guard lock(pool.mutex);
        if (!pool.sets.empty()) {
            auto set = std::move(pool.sets.back());
            pool.sets.pop_back();
            return set;
        }
    }
    // Built after the lock is released, so that making a font map does not hold up a thread
    // returning a set.
    return std::make_unique<WebFontSet>();
}

// The caller must be done with all fonts and pieces from the set, as the next taker may change
// them at once. With A and B in the pool, returning C makes three, and A, the oldest, is dropped.
// A null set is ignored.
void WebFontSet::giveBack(std::unique_ptr<WebFontSet> set)
{
    if (!set)
        return;
    SetPool& pool = setPool();
    // Shared rather than unique so that the closure holding it can be copied. Moving it into the
    // closure leaves the queue's task to release the set.
    std::shared_ptr<WebFontSet> dropped;
    {
        std::lock_guard lock(pool.mutex);
        pool.sets.push_back(std::move(set));
        if (pool.sets.size() <= kKeptSets)
            return;
        dropped = std::move(pool.sets.front());
        pool.sets.erase(pool.sets.begin());
    }
    // Thousands of measured pieces: released away from the main loop.
    globalQueue().async([dropped = std::move(dropped)] {});
}

// Works as WebFont::get does, but the font belongs to this set and the pointer is good only as
// long as the set lives.
WebFont* WebFontSet::get(const std::string& cssFamilies, int size, int weight, bool italic, unsigned decoration)
{
    size = std::max(size, 1);
    Key key{cssFamilies, size, weight, italic, decoration};
    auto found = fonts_.find(key);
    if (found != fonts_.end())
        return found->second.get();
    auto* font = new WebFont(context_, WebFont::pangoFamilies(cssFamilies), size, weight, italic, decoration);
    fonts_.emplace(key, std::unique_ptr<WebFont>(font));
    return font;
}

}  // namespace platform
