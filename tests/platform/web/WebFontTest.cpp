#include "platform/web/WebFont.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

using namespace platform;

namespace {

// The face pango picks for the first character of a piece.
std::string faceOf(WebFont& font, const std::string& text)
{
    PangoLayout* layout = font.piece(text).layout;
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
    PangoFontDescription* d = pango_font_describe(run->item->analysis.font);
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
    EXPECT_EQ(faceOf(*sans, "中"), "Noto Sans CJK SC");
}

TEST(WebFontTest, FontsAndTheirWidthsAreKept)
{
    WebFont* font = WebFont::get("黑体", 20, 400, false, 0);
    EXPECT_EQ(WebFont::get("黑体", 20, 400, false, 0), font);
    EXPECT_NE(WebFont::get("黑体", 20, 700, false, 0), font);
    EXPECT_EQ(font->width("中"), 20);  // a Chinese character is one em wide
    EXPECT_EQ(font->width("中文"), 40);
    size_t kept = font->cachedPieces();
    font->width("中");
    EXPECT_EQ(font->cachedPieces(), kept);
    const WebFont::Piece& piece = font->piece("中a");
    EXPECT_TRUE(piece.hasRuns);
    EXPECT_GE(piece.runs.size(), 1u);
    EXPECT_GT(font->ascent(), 0);
    EXPECT_GT(font->height(), 20);
}

}  // namespace
