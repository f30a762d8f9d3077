/*
 * Builds litehtml elements whose text can be scaled by a percentage and whose drawing skips blocks
 * out of view. createWebElement picks the litehtml class for a tag and wraps it in SizeAdjusted,
 * which steps in when attributes are set, fonts chosen, styles parsed and children drawn. Style
 * text passes through withHashedColors on its way into litehtml, so later steps see the corrected
 * colours. The body has a class of its own, which also takes extra style and regroups inline
 * content as children are appended.
 */
#include "platform/web/WebElements.h"

#include <el_anchor.h>
#include <el_body.h>
#include <el_break.h>
#include <el_div.h>
#include <el_font.h>
#include <el_image.h>
#include <el_para.h>
#include <el_table.h>
#include <el_td.h>
#include <el_tr.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform {

// "120%" and "120 %" give 1.2. Zero, negative, not-a-number and above 1000% give 1, so the result
// is always above 0 and at most 10 and callers can divide by it.
double textSizeFactor(const char* value)
{
    if (!value)
        return 1;
    char* end = nullptr;
    double percent = std::strtod(value, &end);
    while (end && *end == ' ')
        ++end;
    if (!end || end == value || *end != '%' || !(percent > 0) || percent > 1000)
        return 1;
    return percent / 100;
}

namespace {

constexpr const char* kTextSizeAdjust = "-webkit-text-size-adjust";
constexpr const char* kAnonymousBlockTag = "pelora-block";

// The value must be longer than its unit, so "12px" passes and a bare "px" does not. The
// comparison is case-sensitive, and relative units such as em or % are not absolute.
bool isAbsoluteLength(std::string_view value)
{
    static const char* units[] = {"px", "pt", "pc", "cm", "mm", "in"};
    for (const char* unit : units) {
        size_t n = std::strlen(unit);
        if (value.size() > n && value.substr(value.size() - n) == unit)
            return true;
    }
    return false;
}

bool isAbsoluteFontSize(const char* value)
{
    if (!value)
        return false;
    std::string_view v(value);
    static const char* keywords[] = {"xx-small", "x-small", "small", "medium", "large", "x-large", "xx-large"};
    for (const char* k : keywords)
        if (v == k)
            return true;
    return isAbsoluteLength(v);
}

bool isHexDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// Colours written without their "#" (old pages, quirks mode) get it here, as
// the page's style is read: litehtml would look such a value up among the
// colour names every time it draws.
std::string withHashedColors(const std::string& style)
{
    std::string out;
    size_t start = 0;
    // Each declaration is copied out with its own semicolon, changed or not. A semicolon inside a
    // value, as in a data URL, therefore splits it only for the check and is put back in the same
    // place.
    while (start <= style.size()) {
        size_t end = style.find(';', start);
        if (end == std::string::npos)
            end = style.size();
        std::string declaration = style.substr(start, end - start);
        auto colon = declaration.find(':');
        if (colon != std::string::npos) {
            std::string name = declaration.substr(0, colon);
            name.erase(std::remove_if(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c); }), name.end());
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            size_t v = colon + 1;
            while (v < declaration.size() && std::isspace(static_cast<unsigned char>(declaration[v])))
                ++v;
            size_t e = declaration.size();
            while (e > v && std::isspace(static_cast<unsigned char>(declaration[e - 1])))
                --e;
            // v and e bound the value without its surrounding spaces. In "color: ff0000" they are
            // 7 and 13, and the result is "color: #ff0000".
            std::string_view value(declaration.data() + v, e - v);
            bool colorProperty = name == "color" || name == "background-color" ||
                (name.rfind("border", 0) == 0 && name.size() > 6 && name.compare(name.size() - 6, 6, "-color") == 0);
            // Only a value made up wholly of 3 or 6 hex digits is changed: "red" fails on its r,
            // and "#fff" has 4 characters.
            if (colorProperty && (value.size() == 3 || value.size() == 6) && isHexDigits(value))
                declaration = declaration.substr(0, v) + "#" + std::string(value) + declaration.substr(e);
        }
        out += declaration;
        if (end < style.size())
            out += ';';
        start = end + 1;
    }
    return out;
}

template <class Base>
class SizeAdjusted : public Base {
public:
    SizeAdjusted(const std::shared_ptr<litehtml::document>& document, std::string extraStyle)
        : Base(document)
        , extraStyle_(std::move(extraStyle))
    {
    }

    void set_attr(const litehtml::tchar_t* name, const litehtml::tchar_t* value) override
    {
        // The extra style goes last because a later declaration wins over an earlier one of equal
        // weight. The joining semicolon keeps it apart from a style that does not end in one; an
        // empty style merely leaves an empty declaration in front.
        if (name && std::strcmp(name, "style") == 0) {
            std::string style = value ? value : "";
            if (!extraStyle_.empty())
                style += ";" + extraStyle_;
            Base::set_attr(name, withHashedColors(style).c_str());
            return;
        }
        Base::set_attr(name, value);
    }

    // Only the blocks in view: one that is well clear of the part drawn, with
    // nothing positioned, floating or of a fixed height in it, is passed over
    // with all it holds (litehtml would visit every line of every paragraph).
    void draw_children(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip,
        litehtml::draw_flag flag, int zindex) override
    {
        // Floats, positioned children and the overflow of a fixed height can lie outside the
        // element's own box, so the box says nothing about whether they are in view. Such
        // elements, inline ones and the root are always passed to the base class.
        if (clip && this->have_parent() && this->m_positioned.empty() && this->m_floats_left.empty() &&
            this->m_floats_right.empty() && this->m_css_height.is_predefined() &&
            this->m_display != litehtml::display_inline) {
            litehtml::position box = this->m_pos;
            box.x += x;
            box.y += y;
            // m_pos covers the content only, so padding and borders are added to get the box as
            // painted.
            box += this->m_padding;
            box += this->m_borders;
            constexpr int kSlack = 64;
            // The slack leaves room for ink that reaches past the box. With the clip's top at
            // 1000, a box ending at 900 is skipped (964 is less than 1000), while one ending at
            // 950 is drawn (1014).
            if (box.bottom() + kSlack < clip->top() || box.top() - kSlack > clip->bottom())
                return;
        }
        Base::draw_children(hdc, x, y, clip, flag, zindex);
    }

    void init_font() override
    {
        // The base class must run first: it works out the m_font_size that is scaled below.
        Base::init_font();
        double factor = textSizeFactor(this->get_style_property(kTextSizeAdjust, true, nullptr));
        auto parent = this->parent();
        double parentFactor = parent ? textSizeFactor(parent->get_style_property(kTextSizeAdjust, true, nullptr)) : 1;
        // A size of its own is scaled once; a size from the parent's already
        // carries the parent's adjustment.
        const char* own = this->get_style_property("font-size", false, nullptr);
        // With 120% inherited from the parent, a font size of 1em gets 1.2 / 1.2 = 1 and stays as
        // it is, while 16px gets 1.2 and becomes 19. If only this element sets 120%, its relative
        // size gets 1.2 / 1 as well.
        double scale = !parent || isAbsoluteFontSize(own) ? factor : factor / parentFactor;
        if (scale == 1)
            return;
        auto document = this->get_document();
        if (!document)
            return;
        this->m_font_size = std::max(1, static_cast<int>(std::lround(this->m_font_size * scale)));
        const char* family =
            this->get_style_property("font-family", true, document->container()->get_default_font_name());
        const char* weight = this->get_style_property("font-weight", true, "normal");
        const char* style = this->get_style_property("font-style", true, "normal");
        const char* decoration = this->get_style_property("text-decoration", true, "none");
        // The base class has already chosen a font at the unscaled size, so the font and its
        // metrics are fetched again to match the new m_font_size.
        this->m_font =
            document->get_font(family, this->m_font_size, weight, style, decoration, &this->m_font_metrics);
    }

    void parse_styles(bool isReparse) override
    {
        Base::parse_styles(isReparse);
        double factor = textSizeFactor(this->get_style_property(kTextSizeAdjust, true, nullptr));
        if (factor == 1 || this->m_lh_predefined)
            return;
        // A height such as 20px is scaled here, to 24 at 120%. A plain number, a percentage or an
        // em height is left alone, since it follows the font size that init_font has already
        // scaled.
        const char* lineHeight = this->get_style_property("line-height", true, nullptr);
        if (lineHeight && isAbsoluteLength(lineHeight))
            this->m_line_height = static_cast<int>(std::lround(this->m_line_height * factor));
    }

private:
    std::string extraStyle_;
};

// Tags are compared exactly, in lower case. An element without a tag counts as inline.
bool isBlockTag(const char* tag)
{
    static const char* blocks[] = {"address", "article", "aside", "blockquote", "center", "dd", "details", "dialog",
        "dir", "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form", "frameset", "h1", "h2", "h3",
        "h4", "h5", "h6", "header", "hgroup", "hr", "legend", "li", "main", "menu", "nav", "ol", "p", "pre",
        "section", "summary", "table", "ul", "listing", "plaintext", "xmp"};
    if (!tag)
        return false;
    for (const char* block : blocks)
        if (std::strcmp(tag, block) == 0)
            return true;
    return false;
}

// The body puts inline content that follows one of its blocks into a block of
// its own, as an anonymous block box: its first line then takes the text
// indent, as WebKit indents it (litehtml indents only the body's first line).
class Body : public SizeAdjusted<litehtml::el_body> {
public:
    using SizeAdjusted<litehtml::el_body>::SizeAdjusted;

    // For text A, a div, a space, text B, a span and a p, A goes straight into the body and the
    // div sets afterBlock_. The space also goes into the body, B opens a run and the span joins
    // it. The p then closes the run and is itself added to the body.
    bool appendChild(const litehtml::element::ptr& element) override
    {
        using Base = SizeAdjusted<litehtml::el_body>;
        if (!element)
            return false;
        if (isBlockTag(element->get_tagName())) {
            run_.reset();
            afterBlock_ = true;
            return Base::appendChild(element);
        }
        // White space alone does not open a run, or the gaps between two blocks would each become
        // a block of their own. Inside an open run it is kept, as it separates words.
        if (!afterBlock_ || (!run_ && element->is_white_space()))
            return Base::appendChild(element);
        if (!run_) {
            auto document = get_document();
            if (!document)
                return Base::appendChild(element);
            run_ = document->create_element(kAnonymousBlockTag, litehtml::string_map());
            // The new block is attached to the body before it receives its first child.
            Base::appendChild(run_);
        }
        return run_->appendChild(element);
    }

private:
    // The block now being filled, also held by the body as its child; null while no run is open.
    litehtml::element::ptr run_;
    // Set by the first block and never cleared, so content before it stays directly in the body.
    bool afterBlock_ = false;
};

template <class T>
std::shared_ptr<litehtml::element> make(const std::shared_ptr<litehtml::document>& document, std::string extra = {})
{
    return std::make_shared<SizeAdjusted<T>>(document, std::move(extra));
}

}  // namespace

std::shared_ptr<litehtml::element> createWebElement(const char* tag, const litehtml::string_map& attributes,
    const std::shared_ptr<litehtml::document>& document, const std::string& bodyStyle)
{
    std::string_view t(tag ? tag : "");
    if (t == "style" || t == "script" || t == "link" || t == "title" || t == "base")
        return nullptr;
    if (t == "body") {
        auto body = std::make_shared<Body>(document, bodyStyle);
        // The extra style is added only when a style attribute is set. A body without one gets an
        // empty attribute here, or bodyStyle would be lost.
        if (!bodyStyle.empty() && !attributes.count("style"))
            body->set_attr("style", "");
        return body;
    }
    if (t == "p")
        return make<litehtml::el_para>(document);
    if (t == "div")
        return make<litehtml::el_div>(document);
    if (t == "a")
        return make<litehtml::el_anchor>(document);
    if (t == "img")
        return make<litehtml::el_image>(document);
    if (t == "br")
        return make<litehtml::el_break>(document);
    if (t == "table")
        return make<litehtml::el_table>(document);
    if (t == "td" || t == "th")
        return make<litehtml::el_td>(document);
    if (t == "tr")
        return make<litehtml::el_tr>(document);
    if (t == "font")
        return make<litehtml::el_font>(document);
    // Any other tag, and a null one, becomes a plain element that still has the size adjustment
    // and the drawing shortcut.
    return make<litehtml::html_tag>(document);
}

}  // namespace platform
