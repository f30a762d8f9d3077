/*
 * Finds or builds font records and measures their line metrics with Pango. systemFont(),
 * boldSystemFont(), named() and withSize() all end in make(), which keeps one Data per combination
 * of families, name, size and weight, so fonts asked for alike share a record and compare equal.
 * The metrics are measured on first use and stored in that record.
 */
#include "platform/graphics/Font.h"

#include "platform/graphics/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace platform {

// Helvetica's and Arial's metric twins first for Latin text, then the
// Chinese face, whose Latin letters serve when the first is missing.
constexpr const char* kCjkFamily = "Noto Sans CJK SC";
constexpr const char* kSystemFamilies = "Nimbus Sans,Liberation Sans,Noto Sans CJK SC,DejaVu Sans,sans-serif";

struct Font::Data {
    std::string name;
    double size = 0;
    bool bold = false;
    std::string families;
    PangoFontDescription* description = nullptr;
    // Negative until measured; lineHeight() then fills all three. They are mutable because Font
    // holds its Data as const.
    mutable double lineHeight = -1;
    mutable double ascender = 0;
    mutable double descender = 0;
};

namespace {

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

using Key = std::tuple<std::string, double, bool>;

std::map<Key, std::shared_ptr<Font::Data>>& fontCache()
{
    // Fonts live for the process: their descriptions are shared by every layout.
    static auto* cache = new std::map<Key, std::shared_ptr<Font::Data>>();
    return *cache;
}

}  // namespace

Font Font::make(const std::string& name, const std::string& families, double size, bool bold)
{
    // Sizes below 1 become 1 before the key is built, so asking for 0 and for 1 gives the same
    // font.
    size = std::max(size, 1.0);
    Key key{families + "|" + name, size, bold};
    auto& cache = fontCache();
    auto found = cache.find(key);
    if (found != cache.end())
        return Font(found->second);
    auto data = std::make_shared<Data>();
    data->name = name;
    data->size = size;
    data->bold = bold;
    data->families = families;
    data->description = pango_font_description_new();
    pango_font_description_set_family(data->description, families.c_str());
    // An absolute size is in device units, so Pango applies no resolution to it: 12 stays 12
    // units.
    pango_font_description_set_absolute_size(data->description, size * PANGO_SCALE);
    pango_font_description_set_weight(data->description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    cache.emplace(key, data);
    return Font(data);
}

Font Font::systemFont(double size) { return make(".System", kSystemFamilies, size, false); }

Font Font::boldSystemFont(double size) { return make(".System-Bold", kSystemFamilies, size, true); }

Font Font::named(const std::string& name, double size)
{
    // "Family-Style" as the phone names faces: the style only tells the weight.
    std::string family = name;
    std::string style;
    // "Arial-BoldMT" gives the family "Arial" and the style "boldmt", which counts as bold. Other
    // styles, such as italic, are dropped.
    if (auto dash = name.find('-'); dash != std::string::npos) {
        family = name.substr(0, dash);
        style = lower(name.substr(dash + 1));
    }
    bool bold = style.find("bold") != std::string::npos || style.find("heavy") != std::string::npos ||
        style.find("black") != std::string::npos;
    // The key is for comparing only: without case and spaces, "Times New Roman" matches
    // "timesnewroman".
    std::string key = lower(family);
    key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
    // A name with no family part, such as "-Bold", also ends up here with the system families.
    if (key.empty() || key == "helvetica" || key == "helveticaneue" || key == ".system" || key == "system")
        return make(name, kSystemFamilies, size, bold);
    std::string families = family;
    if (key == "arial" || key == "arialmt")
        families = "Arial,Liberation Sans,Nimbus Sans";
    else if (key == "georgia" || key == "timesnewroman" || key == "times")
        families = family + ",Liberation Serif,Nimbus Roman,Noto Serif CJK SC";
    else if (key == "courier" || key == "couriernew")
        families = family + ",Liberation Mono,Nimbus Mono PS,Noto Sans Mono CJK SC";
    // Pango tries the list from left to right, so the Chinese face and the general fallbacks come
    // last.
    families += std::string(",") + kCjkFamily + ",DejaVu Sans,sans-serif";
    return make(name, families, size, bold);
}

const std::string& Font::name() const { return data_->name; }
double Font::pointSize() const { return data_->size; }
bool Font::isBold() const { return data_->bold; }

// Reuses the stored families and weight rather than reading the name again.
Font Font::withSize(double size) const { return make(data_->name, data_->families, size, data_->bold); }

const PangoFontDescription* Font::description() const { return data_->description; }

namespace {

void measureMetrics(const Font& font, double& lineHeight, double& ascender, double& descender)
{
    // Measured on Latin and Chinese text together, since a line holds both faces.
    PangoLayout* layout = pango_layout_new(TextLayout::pangoContext());
    pango_layout_set_font_description(layout, font.description());
    pango_layout_set_text(layout, "Ag\xe4\xb8\xad", -1);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    lineHeight = static_cast<double>(logical.height) / PANGO_SCALE;
    // The baseline is counted down from the top of the line, so the descender comes out negative:
    // a height of 20 with an ascender of 15 gives -5.
    ascender = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    descender = ascender - lineHeight;
    g_object_unref(layout);
}

}  // namespace

double Font::lineHeight() const
{
    if (data_->lineHeight < 0)
        measureMetrics(*this, data_->lineHeight, data_->ascender, data_->descender);
    return data_->lineHeight;
}

double Font::ascender() const
{
    // Called for its effect: it fills the record on first use.
    lineHeight();
    return data_->ascender;
}

double Font::descender() const
{
    lineHeight();
    return data_->descender;
}

}  // namespace platform
