/*
 * Cuts article markup down to a fixed set of elements, attributes, style properties and links. The
 * markup is parsed into a libxml2 tree, and a Writer walks the body, building new markup as text
 * instead of editing the tree. Elements are either written, dropped with their content, or
 * unwrapped so that just their content stays. Attribute values pass through the checks for links,
 * file names and styles, then are escaped again, because the parser has decoded them. Names are
 * lowered before they are looked up in the lists.
 */
#include "reader/ArticleFragmentFilter.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

using Names = std::initializer_list<std::string_view>;

// An exact, case-sensitive match, so callers lower the name first.
bool isOneOf(std::string_view name, Names names) { return std::find(names.begin(), names.end(), name) != names.end(); }

// The elements of an article's body, written out as they are.
bool isKept(std::string_view tag)
{
    return isOneOf(tag, {"p", "br", "b", "strong", "i", "em", "u", "s", "strike", "del", "ins", "sub", "sup",
        "small", "big", "span", "div", "font", "center", "blockquote", "q", "cite", "code", "pre", "h1", "h2", "h3",
        "h4", "h5", "h6", "hr", "ul", "ol", "li", "dl", "dt", "dd", "table", "caption", "thead", "tbody", "tfoot",
        "tr", "td", "th", "a", "img"});
}

// Elements that go with all they hold: what runs, loads, submits or hides.
bool isDropped(std::string_view tag)
{
    // Has to be asked before isKept: an element in neither list is unwrapped, which would turn a
    // script's source into visible text.
    return isOneOf(tag, {"script", "style", "iframe", "frame", "frameset", "object", "embed", "applet", "param",
        "noscript", "noembed", "noframes", "form", "input", "button", "select", "option", "textarea", "link", "meta",
        "base", "title", "head", "svg", "math", "template", "audio", "video", "source", "track", "canvas", "xml",
        "map", "area"});
}

// These are written without a closing tag, and their children are not visited.
bool isVoid(std::string_view tag) { return isOneOf(tag, {"br", "hr", "img"}); }

// Attributes that need no check of their value beyond escaping. The Writer handles style, href on
// a link and src on a picture before asking here; anything unlisted, such as onclick, ends at
// false.
bool isPlainAttribute(std::string_view tag, std::string_view attribute)
{
    if (isOneOf(attribute, {"align", "valign", "title", "id", "class", "dir", "lang"}))
        return true;
    if (tag == "a")
        return attribute == "name";
    if (tag == "img")
        return isOneOf(attribute, {"alt", "width", "height", "border"});
    if (tag == "td" || tag == "th")
        return isOneOf(attribute, {"colspan", "rowspan", "width", "height", "nowrap", "bgcolor"});
    if (tag == "table")
        return isOneOf(attribute, {"border", "cellpadding", "cellspacing", "width", "bgcolor"});
    if (tag == "font")
        return isOneOf(attribute, {"color", "size", "face"});
    if (tag == "ol" || tag == "ul" || tag == "li")
        return isOneOf(attribute, {"start", "type", "value"});
    return false;
}

// Longhand and shorthand names count separately: background-color passes, background does not.
bool isStyleProperty(std::string_view property)
{
    return isOneOf(property, {"color", "background-color", "text-align", "text-indent", "text-decoration",
        "font-weight", "font-style", "font-size", "font-family", "line-height", "letter-spacing", "vertical-align",
        "margin", "margin-top", "margin-right", "margin-bottom", "margin-left", "padding", "padding-top",
        "padding-right", "padding-bottom", "padding-left"});
}

std::string lower(std::string text)
{
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // the bytes of UTF-8 text can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trim(std::string_view text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::string nameOf(const xmlNode* node) { return lower(reinterpret_cast<const char*>(node->name)); }

std::string valueOf(const xmlAttr* attribute)
{
    // The string returned is the caller's to free, so it is copied first. An attribute without a
    // value, as in <td nowrap>, can give null, which becomes empty text.
    xmlChar* value = xmlNodeListGetString(attribute->doc, attribute->children, 1);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// Deeper than this, only the text of what is inside is kept.
constexpr int kDeepest = 100;

// Appends to out while children and write call each other down the tree. Depth counts the written
// elements around a node, not the unwrapped ones.
class Writer {
public:
    std::string out;

    void children(const xmlNode* node, int depth)
    {
        for (const xmlNode* child = node->children; child; child = child->next)
            write(child, depth);
    }

private:
    void write(const xmlNode* node, int depth)
    {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            // The parser has decoded the entities, so "a &lt; b" arrives as "a < b" and must be
            // escaped anew.
            if (node->content)
                out += ArticleFragmentFilter::escapeText(reinterpret_cast<const char*>(node->content));
            return;
        }
        if (node->type != XML_ELEMENT_NODE)
            return;  // comments, processing instructions
        std::string tag = nameOf(node);
        if (isDropped(tag))
            return;
        // With the body's children at depth 0, a hundred nested elements are written (0 to 99) and
        // the next is unwrapped. Depth stays the same here because no tag was written:
        // <section><p>x</p></section> gives <p>x</p>.
        if (!isKept(tag) || depth >= kDeepest) {
            children(node, depth);
            return;
        }
        std::string attributes;
        for (const xmlAttr* a = node->properties; a; a = a->next) {
            std::string name = lower(reinterpret_cast<const char*>(a->name));
            std::string value = valueOf(a);
            if (name == "href" && tag == "a") {
                // A refused address costs the link its href only; the element and its text stay.
                if (!ArticleFragmentFilter::isAllowedLink(value))
                    continue;
                value = trim(value);
            } else if (name == "src" && tag == "img") {
                if (!ArticleFragmentFilter::isPlainFileName(value))
                    continue;
            } else if (name == "style") {
                value = ArticleFragmentFilter::filterStyle(value);
                if (value.empty())
                    continue;
            } else if (!isPlainAttribute(tag, name)) {
                continue;
            }
            // Escaping turns quotes inside a value into &quot;, so the search for src=" below can
            // match only a real src attribute, never the text of an alt.
            attributes += " " + name + "=\"" + ArticleFragmentFilter::escapeAttribute(value) + "\"";
        }
        // A picture that may not show what it names is no picture.
        if (tag == "img" && attributes.find(" src=\"") == std::string::npos)
            return;
        out += "<" + tag + attributes + ">";
        if (isVoid(tag))
            return;
        children(node, depth + 1);
        out += "</" + tag + ">";
    }
};

}  // namespace

// Returns empty text when the input is empty, too large or cannot be parsed, so a caller cannot
// tell these from markup with nothing left in it.
std::string ArticleFragmentFilter::filter(const std::string& markup)
{
    if (markup.empty())
        return {};
    std::string page = "<html><body>" + markup + "</body></html>";
    // htmlReadMemory takes the length as an int; a larger size would not survive the cast below.
    if (page.size() > static_cast<size_t>(INT_MAX))
        return {};
    // NONET: nothing is fetched whatever the markup names.
    int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
        HTML_PARSE_NODEFDTD;
    // Owns the whole tree: root and body point into it and are valid only while doc lives.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8", options), xmlFreeDoc);
    if (!doc)
        return {};
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    const xmlNode* body = nullptr;
    for (const xmlNode* child = root ? root->children : nullptr; child && !body; child = child->next)
        if (child->type == XML_ELEMENT_NODE && nameOf(child) == "body")
            body = child;
    if (!body)
        return {};
    Writer writer;
    // Starts below body, so the wrapper added above does not reach the result.
    writer.children(body, 0);
    return writer.out;
}

// Accepts a bare name in the article's folder. Separators, a scheme's colon, the query and
// fragment marks and percent escapes (%2F would hide a slash) are refused. Blanks inside and UTF-8
// letters pass.
bool ArticleFragmentFilter::isPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f || std::strchr("/\\:%?#", c) != nullptr;
    });
}

// Expects decoded text: an "&amp;" already in it comes out as "&amp;amp;".
std::string ArticleFragmentFilter::escapeAttribute(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Quotes stay as they are, since they have no meaning between tags; use escapeAttribute for
// values.
std::string ArticleFragmentFilter::escapeText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// Rebuilds the style from the declarations that pass: "color: Red; position:fixed; margin:0"
// becomes "color:Red;margin:0".
std::string ArticleFragmentFilter::filterStyle(const std::string& style)
{
    auto plainValue = [](const std::string& value) {
        if (value.empty())
            return false;
        // Quotes, backslashes, colons and "!" are not in the set, so a quoted font name or
        // "!important" loses its whole declaration.
        bool plainCharacters = std::all_of(value.begin(), value.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || std::strchr(" #%.,()+-", c) != nullptr;
        });
        // Lowered for the word search alone; the value is kept in its own case. The search matches
        // inside words too, so the font name Curlz is refused for its "url".
        std::string v = lower(value);
        // No addresses and nothing computed from the page.
        for (const char* word : {"url", "expression", "image", "attr"})
            if (v.find(word) != std::string::npos)
                return false;
        return plainCharacters;
    };
    std::string kept;
    size_t start = 0;
    // The last piece sets start to size + 1, which ends the loop; an empty style makes one pass
    // and finds no colon.
    while (start <= style.size()) {
        size_t end = style.find(';', start);
        if (end == std::string::npos)
            end = style.size();
        std::string declaration = style.substr(start, end - start);
        start = end + 1;
        size_t colon = declaration.find(':');
        if (colon == std::string::npos)
            continue;
        std::string property = lower(trim(declaration.substr(0, colon)));
        std::string value = trim(declaration.substr(colon + 1));
        if (isStyleProperty(property) && plainValue(value))
            kept += (kept.empty() ? "" : ";") + property + ":" + value;
    }
    return kept;
}

bool ArticleFragmentFilter::isAllowedLink(const std::string& href)
{
    // As a browser reads an address: blanks and control characters anywhere do not count.
    std::string cleaned;
    // The stripped copy serves the decision only. "java script:x" is judged as "javascript:x" and
    // refused, while the Writer outputs the original, trimmed at its ends.
    for (char c : href)
        if (static_cast<unsigned char>(c) > 0x20 && c != 0x7f)
            cleaned += c;
    std::string l = lower(cleaned);
    // rfind with position 0 tests the beginning alone. Relative addresses such as "page.html"
    // match no prefix and are refused.
    return l.rfind("#", 0) == 0 || l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0 ||
        l.rfind("mailto:", 0) == 0;
}
