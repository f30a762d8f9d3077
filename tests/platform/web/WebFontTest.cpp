/*
 * Checks how CSS font families turn into pango family lists, and how fonts and the text pieces
 * they have measured are kept for reuse. Fonts come either from the shared WebFont::get or from a
 * WebFontSet that is taken for a page build and given back afterwards. The tests compare pointers
 * to tell a kept object from a new one, and piece counts to tell a kept measurement from a
 * repeated one.
 */
#include "platform/web/WebFont.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

using namespace platform;

namespace {

// The face pango picks for the first character of a piece.
std::string faceOf(WebFont& font, const std::string& text)
{
    // The layout, line and run are borrowed from the font's piece and are not freed here. The text
    // must not be empty, since a line without glyphs has no first run to read.
    PangoLayout* layout = font.piece(text).layout;
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
    PangoFontDescription* d = pango_font_describe(run->item->analysis.font);
    // The family name belongs to the description, so it is copied into a string before the
    // description is freed.
    std::string family = pango_font_description_get_family(d);
    pango_font_description_free(d);
    return family;
}

TEST(WebFontTest, FamiliesMapToInstalledFacesWithAChineseFaceBehind)
{
    struct Case {
        const char* css;
        const char* starts;
        const char* chinese;
    };
    // "starts" must open the family list and "chinese" may stand anywhere in it. An unknown face
    // is kept at the front, and an empty family gets the sans-serif list.
    const Case cases[] = {
        {"黑体", "Noto Sans CJK SC", "Noto Sans CJK SC"},
        {"'Microsoft YaHei', SimHei", "Noto Sans CJK SC", "Noto Sans CJK SC"},
        {"Helvetica, Arial, sans-serif", "Nimbus Sans", "Noto Sans CJK SC"},
        {"宋体", "Noto Serif CJK SC", "Noto Serif CJK SC"},
        {"Georgia, serif", "Nimbus Roman", "Noto Serif CJK SC"},
        {"monospace", "Liberation Mono", "Noto Sans Mono CJK SC"},
        {"\"Some Unknown Face\"", "Some Unknown Face", "Noto Sans CJK SC"},
        {"", "Nimbus Sans", "Noto Sans CJK SC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.css);
        std::string families = WebFont::pangoFamilies(c.css);
        EXPECT_EQ(families.rfind(c.starts, 0), 0u) << families;
        EXPECT_NE(families.find(c.chinese), std::string::npos) << families;
    }
    WebFont* heiti = WebFont::get("黑体", 16, 400, false, 0);
    EXPECT_EQ(faceOf(*heiti, "中"), "Noto Sans CJK SC");
    WebFont* sans = WebFont::get("Helvetica", 16, 400, false, 0);
    // The Latin face asked for has no glyph for this character, so pango goes on to the Chinese
    // face behind it.
    EXPECT_EQ(faceOf(*sans, "中"), "Noto Sans CJK SC");
}

TEST(WebFontTest, FontsAndTheirWidthsAreKept)
{
    WebFont* font = WebFont::get("黑体", 20, 400, false, 0);
    EXPECT_EQ(WebFont::get("黑体", 20, 400, false, 0), font);
    EXPECT_NE(WebFont::get("黑体", 20, 700, false, 0), font);
    EXPECT_EQ(font->width("中"), 20);  // a Chinese character is one em wide
    EXPECT_EQ(font->width("中文"), 40);
    // Both strings have been measured by now, so measuring one again must leave the count as it
    // is.
    size_t kept = font->cachedPieces();
    font->width("中");
    EXPECT_EQ(font->cachedPieces(), kept);
    const WebFont::Piece& piece = font->piece("中a");
    EXPECT_TRUE(piece.hasRuns);
    EXPECT_GE(piece.runs.size(), 1u);
    EXPECT_GT(font->ascent(), 0);
    EXPECT_GT(font->height(), 20);
}

TEST(WebFontTest, AFontSetMeasuresAsTheMainFontsAndServesTheNextBuildWithWhatItMeasured)
{
    auto set = WebFontSet::take();
    WebFont* own = set->get("黑体", 20, 400, false, 0);
    WebFont* main = WebFont::get("黑体", 20, 400, false, 0);
    EXPECT_NE(own, main);
    for (const char* text : {"中", "中文", "Ag中a", "，。"})
        EXPECT_EQ(own->width(text), main->width(text)) << text;
    EXPECT_EQ(own->ascent(), main->ascent());
    EXPECT_EQ(own->height(), main->height());

    // Given back when its page is gone, it is the next one taken, with its pieces.
    const WebFontSet* given = set.get();
    // Read while the set is still owned here; after the move the font may be reached only through
    // the set taken next.
    size_t measured = own->cachedPieces();
    WebFontSet::giveBack(std::move(set));
    auto again = WebFontSet::take();
    EXPECT_EQ(again.get(), given);
    EXPECT_EQ(again->get("黑体", 20, 400, false, 0)->cachedPieces(), measured);
    // The latest given back is taken first, among others given back.
    for (int i = 0; i < 3; ++i)
        WebFontSet::giveBack(std::make_unique<WebFontSet>());
    WebFontSet::giveBack(std::move(again));
    // The set taken here is a temporary that is not given back, so the next take must yield a
    // different one.
    EXPECT_EQ(WebFontSet::take().get(), given);
    EXPECT_NE(WebFontSet::take().get(), given);
}

}  // namespace
