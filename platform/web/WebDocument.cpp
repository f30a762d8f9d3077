/*
 * Turns a page's HTML text into a litehtml element tree and answers layout, drawing, tap and form
 * questions from it. Both constructors end in build(), which parses the text and then walks the
 * tree once to record the form fields, the body and the viewport text. Fields are known by their
 * index in fields_, which focus, tap targets and form submission share, so that order has to stay
 * put once built. layout() has to run before drawing, hit testing or asking for frames, since
 * positions come from the last render. User input lives in fields_ and not in the tree, so draw()
 * paints the page first and the field contents over it.
 */
#include "platform/web/WebDocument.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/web/HtmlCounts.h"
#include "platform/web/WebFont.h"
#include "platform/web/WebResources.h"
#include "platform/web/WebStyleSheet.h"

#include <el_text.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>

namespace platform {

namespace {

// The static is set up once even if two threads arrive together, which matters because pages can
// be built off the main thread. The context is not deleted, so it stays valid while other statics
// are torn down at exit.
litehtml::context& webContext()
{
    static auto* context = [] {
        auto* c = new litehtml::context();
        c->load_master_stylesheet(webDefaultStyleSheet());
        return c;
    }();
    return *context;
}

// Works byte by byte, so the result has the same length as the input; firstPartEnd() relies on
// this when it uses an offset found in a lowered copy on the original text. The cast to unsigned
// char is needed because std::tolower is undefined for negative values, which UTF-8 bytes can be.
std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Text that is all whitespace gives an empty string: b runs up to e and the second loop does not
// start.
std::string trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// A missing attribute and an empty one both come back as "", and so does a null element. Callers
// that must tell them apart ask hasAttr().
std::string attr(const litehtml::element::ptr& element, const char* name)
{
    const char* value = element ? element->get_attr(name) : nullptr;
    return value ? value : "";
}

bool hasAttr(const litehtml::element::ptr& element, const char* name)
{
    return element && element->get_attr(name) != nullptr;
}

std::string tagOf(const litehtml::element::ptr& element)
{
    const char* tag = element ? element->get_tagName() : nullptr;
    return tag ? lower(tag) : "";
}

// Visits a parent before its children, in document order, which is what makes fields_ follow the
// source and lets "first match" rules work. The visitor cannot stop the walk; it has to ignore
// what comes after its match.
void walk(const litehtml::element::ptr& element, const std::function<void(const litehtml::element::ptr&)>& visit)
{
    if (!element)
        return;
    visit(element);
    for (size_t i = 0; i < element->get_children_count(); ++i)
        walk(element->get_child(static_cast<int>(i)), visit);
}

bool isButtonType(const std::string& type)
{
    return type == "submit" || type == "button" || type == "reset" || type == "image";
}

// Reads the longest numeric start and ignores the rest, so "320px" gives 320, while "abc" or an
// empty string gives nothing.
std::optional<double> number(const std::string& s)
{
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str())
        return std::nullopt;
    return v;
}

}  // namespace

// For "width=device-width, initial-scale=1.0" the first item ends at the comma at 18, the next
// starts at 19, and trimming drops its leading space; the result has deviceWidth set and
// initialScale 1.0. A repeated scale key overwrites the earlier value if the new one is usable.
WebViewport WebViewport::parse(const std::string& content)
{
    WebViewport viewport;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find_first_of(",;", start);
        // The last item has no separator after it. Its end becomes the text's size, so start then
        // passes the size and the loop stops.
        if (end == std::string::npos)
            end = content.size();
        std::string item = content.substr(start, end - start);
        start = end + 1;
        auto eq = item.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = lower(trim(item.substr(0, eq)));
        std::string value = lower(trim(item.substr(eq + 1)));
        if (key == "width") {
            // Zero, negative or unreadable widths leave the field unset instead of being clamped;
            // a small positive one such as 0.5 is raised to 1.
            if (value == "device-width")
                viewport.deviceWidth = true;
            else if (auto v = number(value); v && *v > 0)
                viewport.width = std::clamp(*v, 1.0, 10000.0);
        } else if (key == "initial-scale") {
            if (auto v = number(value); v && *v > 0)
                viewport.initialScale = std::clamp(*v, 0.1, 10.0);
        } else if (key == "minimum-scale") {
            if (auto v = number(value); v && *v > 0)
                viewport.minimumScale = std::clamp(*v, 0.1, 10.0);
        } else if (key == "maximum-scale") {
            if (auto v = number(value); v && *v > 0)
                viewport.maximumScale = std::clamp(*v, 0.1, 10.0);
        } else if (key == "user-scalable") {
            // Anything but "no" or "0" counts as scalable, an empty value included.
            viewport.userScalable = !(value == "no" || value == "0");
        }
    }
    return viewport;
}

// Compares exact lower-case names, which collectFields() provides. A type outside the list, such
// as "hidden" or "date", is not editable as text.
bool WebFormField::isTextEntry() const
{
    return type == "text" || type == "password" || type == "textarea" || type == "email" || type == "search" ||
        type == "tel" || type == "url" || type == "number";
}

WebDocument::WebDocument(std::string html, Url url, WebResources& resources, std::string bodyStyle)
    : html_(boundHtmlCounts(std::move(html)))
    , url_(std::move(url))
    , resources_(&resources)
    , container_(resources, url_)
{
    // Set before build() so that it is in place while litehtml creates the tree through the
    // container.
    container_.bodyStyle = std::move(bodyStyle);
    build();
}

// resources_ stays null here, which is how isAttached() tells a detached page. The snapshot is
// moved to the heap first because the container is given a reference to it; fonts_ and snapshot_
// are declared before container_, so both are ready when it is constructed.
WebDocument::WebDocument(std::string html, Url url, WebResourceSnapshot snapshot, std::unique_ptr<WebFontSet> fonts,
    std::string bodyStyle)
    : html_(std::move(html))
    , url_(std::move(url))
    , fonts_(std::move(fonts))
    , snapshot_(std::make_unique<WebResourceSnapshot>(std::move(snapshot)))
    , container_(*snapshot_, *fonts_, url_)
{
    container_.bodyStyle = std::move(bodyStyle);
    build();
}

// The order matters: the resources take over the snapshot's contents, the container is switched to
// them, and then the snapshot it was built on is freed. A second call does nothing. The page keeps
// its own fonts, as its elements still name them.
void WebDocument::attach(WebResources& resources)
{
    if (resources_)
        return;
    resources_ = &resources;
    resources.adopt(std::move(*snapshot_));
    container_.attach(resources);
    snapshot_.reset();
}

WebDocument::~WebDocument()
{
    // A page made straight from the web view's resources has no font set to return, so ordinary
    // member destruction is enough.
    if (!fonts_)
        return;
    // Its elements name its fonts: they go first, then the fonts serve another build.
    fields_.clear();
    body_.reset();
    document_.reset();
    WebFontSet::giveBack(std::move(fonts_));
}

void WebDocument::build()
{
    document_ = litehtml::document::createFromUTF8(html_.c_str(), &container_, &webContext());
    collectFields();
}

void WebDocument::collectFields()
{
    // Fields hold pointers into the element tree, so this has to run after the document is
    // created.
    fields_.clear();
    walk(root(), [this](const litehtml::element::ptr& element) {
        std::string tag = tagOf(element);
        // The first body element in document order is kept; later ones are ignored.
        if (tag == "body" && !body_)
            body_ = element;
        // The first viewport meta wins even if it has no content: viewport_ then holds an empty
        // string, which still counts as set.
        if (tag == "meta" && !viewport_ && lower(attr(element, "name")) == "viewport")
            viewport_ = attr(element, "content");
        if (tag != "input" && tag != "textarea" && tag != "select" && tag != "button")
            return;
        WebFormField field;
        field.element = element;
        field.name = attr(element, "name");
        if (tag == "input") {
            field.type = lower(attr(element, "type"));
            if (field.type.empty())
                field.type = "text";
            field.value = attr(element, "value");
            field.checked = hasAttr(element, "checked");
            // A box without a value attribute submits "on"; one written with value="" keeps its
            // empty value.
            if ((field.type == "checkbox" || field.type == "radio") && !hasAttr(element, "value"))
                field.value = "on";
        } else if (tag == "textarea") {
            field.type = "textarea";
            field.value = textOf(element);
        } else if (tag == "button") {
            field.type = lower(attr(element, "type"));
            if (field.type.empty())
                field.type = "submit";
            field.value = attr(element, "value");
        } else {
            field.type = "select";
            litehtml::element::ptr chosen;
            // Takes the first option until one marked selected turns up, and then holds on to
            // that. With A, B selected and C selected, A is taken first, B replaces it, and C is
            // refused because B is already a selected one.
            walk(element, [&](const litehtml::element::ptr& option) {
                if (tagOf(option) == "option" && (!chosen || hasAttr(option, "selected")))
                    if (!chosen || !hasAttr(chosen, "selected"))
                        chosen = option;
            });
            // An option without a value attribute stands for its trimmed text. A select with no
            // options keeps an empty value.
            if (chosen)
                field.value = hasAttr(chosen, "value") ? attr(chosen, "value") : trim(textOf(chosen));
        }
        fields_.push_back(std::move(field));
    });
    // A button shows its value, as the page's own text would.
    for (const WebFormField& field : fields_) {
        // Labels are added in a second pass so that the tree does not grow while walk() is going
        // through it. Button elements are left out because their own content is their label.
        if (tagOf(field.element) != "input" || !isButtonType(field.type) || field.type == "image")
            continue;
        std::string label = field.value;
        // The default label is for a missing attribute; value="" means a button without text.
        // field.value is not changed, so the default label is not submitted.
        if (!hasAttr(field.element, "value"))
            label = field.type == "reset" ? "重置" : field.type == "submit" ? "提交" : "";
        if (label.empty())
            continue;
        auto text = std::make_shared<litehtml::el_text>(label.c_str(), document_);
        field.element->appendChild(text);
        // The document's styles were worked out when it was created, so a node added afterwards
        // has to do this for itself.
        text->parse_styles(false);
    }
}

// Compares the shared leading fields before copying anything, so a mismatch leaves this page
// untouched. With 3 fields here and 5 in the other, the first 3 must agree in type and name, and
// then all 3 are copied.
void WebDocument::takeFieldValues(const WebDocument& other)
{
    size_t common = std::min(fields_.size(), other.fields_.size());
    for (size_t i = 0; i < common; ++i) {
        if (fields_[i].type != other.fields_[i].type || fields_[i].name != other.fields_[i].name)
            return;
    }
    for (size_t i = 0; i < common; ++i) {
        fields_[i].value = other.fields_[i].value;
        fields_[i].checked = other.fields_[i].checked;
    }
    // A focus beyond the shared fields is not taken over. An index of -1 passes the test, so
    // "nothing focused" carries over too.
    if (other.focused_ < static_cast<int>(common))
        focused_ = other.focused_;
}

// Scans the tags once, counting how many elements are open inside the body, and cuts at the first
// point past atLeast where none is. For "<body><div><p>a</p></div>" the depth goes 1, 2, 1, 0, so
// the cut may fall right after "</div>". Whenever the markup is unclear it gives up, and the page
// is then not split.
std::optional<size_t> WebDocument::firstPartEnd(const std::string& html, size_t atLeast)
{
    // Both parts must reach atLeast bytes, so a page shorter than twice that cannot qualify.
    if (html.size() < 2 * atLeast)
        return std::nullopt;
    static const char* voids[] = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
        "param", "source", "track", "wbr"};
    static const char* raws[] = {"script", "style", "textarea", "title", "xmp", "noscript", "iframe", "plaintext"};
    auto isOneOf = [](const std::string& name, const auto& list) {
        for (const char* n : list)
            if (name == n)
                return true;
        return false;
    };
    bool inBody = false;
    int depth = 0;
    std::optional<size_t> cut;
    size_t i = 0;
    while (i < html.size() && !cut) {
        if (html[i] != '<') {
            ++i;
            continue;
        }
        // Comments are jumped whole so that tags inside them are not counted.
        if (html.compare(i, 4, "<!--") == 0) {
            size_t end = html.find("-->", i + 4);
            if (end == std::string::npos)
                return std::nullopt;
            i = end + 3;
            continue;
        }
        // A tag: its name, then up to its ">" outside quotes.
        bool closing = i + 1 < html.size() && html[i + 1] == '/';
        size_t n = i + (closing ? 2 : 1);
        size_t nameStart = n;
        while (n < html.size() && (std::isalnum(static_cast<unsigned char>(html[n])) || html[n] == '-'))
            ++n;
        std::string name = lower(html.substr(nameStart, n - nameStart));
        // A "<" not followed by a name, as in "a < b" or a doctype, is not treated as a tag; the
        // scan moves on by one character.
        if (name.empty()) {
            ++i;
            continue;
        }
        // A ">" inside a quoted attribute does not end the tag, so title="a>b" is read through to
        // the real end.
        char quote = 0;
        while (n < html.size() && (quote || html[n] != '>')) {
            if (quote && html[n] == quote)
                quote = 0;
            else if (!quote && (html[n] == '"' || html[n] == '\''))
                quote = html[n];
            ++n;
        }
        if (n >= html.size())
            return std::nullopt;
        bool selfClosing = html[n - 1] == '/';
        size_t end = n + 1;
        // Content of these elements may hold "<" that is not markup, so it is skipped. The end is
        // put at the start of the closing tag, not after it, so that the next round reads that tag
        // and takes back the depth the opening one added.
        if (!closing && isOneOf(name, raws)) {
            size_t close = lower(html.substr(end)).find("</" + name);
            if (close == std::string::npos)
                return std::nullopt;
            end += close;
        }
        if (name == "body" && !closing) {
            inBody = true;
        } else if (inBody) {
            // Reaching the end of the body without a cut means there is no place to split.
            if (closing) {
                if (name == "body" || name == "html")
                    return std::nullopt;
                if (--depth < 0)
                    return std::nullopt;  // an end the simple count cannot follow
            } else if (!selfClosing && !isOneOf(name, voids)) {
                ++depth;
            }
            // Cuts come after a closing tag or a void element, not in the middle of text lying
            // directly in the body.
            if (depth == 0 && end >= atLeast && (closing || isOneOf(name, voids)))
                cut = end;
        }
        i = end;
    }
    // A first part that is nearly all of the page saves nothing.
    if (!cut || html.size() - *cut < atLeast)
        return std::nullopt;
    // A plain substring search over the lowered remainder: even the word "position" in visible
    // text refuses the split. That costs a split but avoids a first part that would later shift.
    std::string rest = lower(html.substr(*cut));
    for (const char* risky : {"<style", "<link", "<base", "<meta", "position", "<body"})
        if (rest.find(risky) != std::string::npos)
            return std::nullopt;
    return cut;
}

std::optional<std::string> WebDocument::viewportContent() const { return viewport_; }

// The viewport is set first because media_changed() evaluates media queries against the
// container's sizes, and render() then lays out with the styles that result. The visible rectangle
// starts at the top of the page until draw() replaces it.
void WebDocument::layout(int width, Size viewSize)
{
    if (!document_)
        return;
    layoutWidth_ = std::max(1, width);
    container_.setViewport(layoutWidth_, viewSize);
    container_.setVisibleRect(litehtml::position(0, 0, layoutWidth_, static_cast<int>(viewSize.height)));
    document_->media_changed();
    document_->render(layoutWidth_);
}

Size WebDocument::contentSize() const
{
    if (!document_)
        return {};
    // Content narrower than the layout still reports the full layout width: 300 laid out at 360
    // gives 360, while 500 gives 500.
    return {static_cast<double>(std::max(document_->width(), layoutWidth_)), static_cast<double>(document_->height())};
}

void WebDocument::draw(DrawingContext& context, const Rect& visible)
{
    if (!document_)
        return;
    // The extra pixel makes up for rounding the origin down. An origin of 0.9 with a width of 100
    // reaches 100.9; starting at 0, a width of 100 would stop short, and 101 covers it.
    litehtml::position clip(static_cast<int>(std::floor(visible.origin.x)), static_cast<int>(std::floor(visible.origin.y)),
        static_cast<int>(std::ceil(visible.size.width)) + 1, static_cast<int>(std::ceil(visible.size.height)) + 1);
    container_.setVisibleRect(clip);
    container_.beginDrawing(context);
    document_->draw(reinterpret_cast<litehtml::uint_ptr>(&context), 0, 0, &clip);
    container_.endDrawing();
    // Comes after the page so that typed text lies over the fields' backgrounds.
    drawFields(context, visible);
}

litehtml::element::ptr WebDocument::body() const { return body_; }

litehtml::element::ptr WebDocument::elementAt(Point point) const
{
    if (!document_)
        return nullptr;
    // Rounds down and not toward zero, so a point at -0.5 becomes -1 and stays outside the page.
    int x = static_cast<int>(std::floor(point.x));
    int y = static_cast<int>(std::floor(point.y));
    return document_->root()->get_element_by_point(x, y, x, y);
}

Rect WebDocument::frameOf(const litehtml::element::ptr& element)
{
    if (!element)
        return {};
    litehtml::position p = element->get_placement();
    if (element->get_display() == litehtml::display_inline) {
        // An inline element is the line boxes it takes, from its own origin.
        litehtml::position::vector boxes;
        element->get_inline_boxes(boxes);
        if (!boxes.empty()) {
            Rect all;
            // The first box starts the union; joining onto a default Rect could stretch the result
            // toward the page origin.
            for (size_t i = 0; i < boxes.size(); ++i) {
                Rect r{double(p.x + boxes[i].x), double(p.y + boxes[i].y), double(boxes[i].width),
                    double(boxes[i].height)};
                all = i == 0 ? r : all.unionWith(r);
            }
            return all;
        }
    }
    // The placement is the content box, so padding and borders are added outward: content at 10,10
    // sized 100x20 with padding 5 and border 1 becomes 4,4 sized 112x32. An inline element without
    // line boxes ends up here as well.
    p += element->get_paddings();
    p += element->get_borders();
    return {double(p.x), double(p.y), double(p.width), double(p.height)};
}

std::string WebDocument::textOf(const litehtml::element::ptr& element)
{
    std::string text;
    if (element)
        element->get_text(text);
    return text;
}

// A missing src or href gives an empty string and is not resolved to the base address. One that
// cannot be resolved comes back as written.
std::string WebDocument::propertyOf(const litehtml::element::ptr& element, const std::string& name) const
{
    std::string value = attr(element, name.c_str());
    if (name == "src" || name == "href") {
        if (!hasAttr(element, name.c_str()))
            return {};
        if (auto url = container_.resolve(value.c_str(), nullptr))
            return url->text();
    }
    return value;
}

std::optional<double> WebDocument::anchorY(const std::string& name) const
{
    std::optional<double> y;
    walk(root(), [&](const litehtml::element::ptr& element) {
        // Keeps the first match in document order, as the walk itself runs on to the end.
        if (y)
            return;
        if (attr(element, "id") == name || (tagOf(element) == "a" && attr(element, "name") == name))
            y = element->get_placement().y;
    });
    return y;
}

// Climbs from the deepest element toward the root, and the nearest one that decides ends the
// search. An onclick that is not a bridge call is passed over, so a link around it can still be
// found.
WebTapTarget WebDocument::targetAt(Point point) const
{
    WebTapTarget target;
    for (auto element = elementAt(point); element; element = element->parent()) {
        if (const char* onclick = element->get_attr("onclick")) {
            if (auto call = WebScript::parseBridgeCall(onclick)) {
                target.kind = WebTapTarget::Kind::BridgeCall;
                target.call = *call;
                // A call that passes one of its element's properties reads it from the element
                // carrying the onclick, not from the deeper one that was hit.
                target.url = call->thisProperty ? propertyOf(element, *call->thisProperty) : call->literal;
                return target;
            }
        }
        std::string tag = tagOf(element);
        if (tag == "input" || tag == "textarea" || tag == "select" || tag == "button") {
            for (size_t i = 0; i < fields_.size(); ++i) {
                if (fields_[i].element != element)
                    continue;
                const WebFormField& field = fields_[i];
                // A disabled field ends the climb with Kind::None, so a link or handler around it
                // does not get the tap.
                if (hasAttr(element, "disabled"))
                    return target;
                // Set ahead of the type checks and taken back to -1 for types with no tap action
                // here, such as "select" or "reset".
                target.field = static_cast<int>(i);
                if (field.type == "submit" || field.type == "image")
                    target.kind = WebTapTarget::Kind::Submit;
                else if (field.type == "checkbox" || field.type == "radio")
                    target.kind = WebTapTarget::Kind::Toggle;
                else if (field.isTextEntry())
                    target.kind = WebTapTarget::Kind::Field;
                else
                    target.field = -1;
                return target;
            }
        }
        if (tag == "a" && hasAttr(element, "href")) {
            std::string href = attr(element, "href");
            // Such an address is kept as written apart from trimming, not resolved. The test is on
            // a lowered copy, so "JavaScript:" matches too, while the script keeps its letter
            // case.
            if (lower(trim(href)).rfind("javascript:", 0) == 0) {
                target.kind = WebTapTarget::Kind::Link;
                target.url = trim(href);
                return target;
            }
            if (auto url = container_.resolve(href.c_str(), nullptr)) {
                target.kind = WebTapTarget::Kind::Link;
                target.url = url->text();
            }
            // A link whose address cannot be resolved still ends the climb, with Kind::None.
            return target;
        }
    }
    return target;
}

// Starts with the element itself, so a form is its own form; otherwise the nearest form around it
// is returned.
litehtml::element::ptr WebDocument::formOf(const litehtml::element::ptr& element)
{
    for (auto e = element; e; e = e->parent())
        if (tagOf(e) == "form")
            return e;
    return nullptr;
}

std::optional<UrlRequest> WebDocument::formSubmission(int index) const
{
    if (index < 0 || index >= static_cast<int>(fields_.size()))
        return std::nullopt;
    auto form = formOf(fields_[static_cast<size_t>(index)].element);
    if (!form)
        return std::nullopt;
    const WebFormField& submitter = fields_[static_cast<size_t>(index)];
    // When the index names some other field, such as a text field, no button contributes a pair.
    bool bySubmitter = submitter.type == "submit" || submitter.type == "image";

    std::vector<std::pair<std::string, std::string>> pairs;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const WebFormField& field = fields_[i];
        // Forms are compared by element identity, which keeps fields of other forms on the page
        // out. Fields without a name are not sent.
        if (formOf(field.element) != form || field.name.empty() || hasAttr(field.element, "disabled"))
            continue;
        if (field.type == "submit" || field.type == "image" || field.type == "button" || field.type == "reset") {
            if (!bySubmitter || static_cast<int>(i) != index)
                continue;
            // An image button sends a pair of coordinates in place of its value; they are fixed at
            // 0 here.
            if (field.type == "image") {
                pairs.emplace_back(field.name + ".x", "0");
                pairs.emplace_back(field.name + ".y", "0");
                continue;
            }
        }
        if ((field.type == "checkbox" || field.type == "radio") && !field.checked)
            continue;
        pairs.emplace_back(field.name, field.value);
    }

    std::string action = attr(form, "action");
    // A blank action submits to the page's own address, not to the base address that other
    // relative addresses resolve against.
    std::optional<Url> target = trim(action).empty() ? std::optional<Url>(url_) : container_.resolve(action.c_str(), nullptr);
    if (!target)
        return std::nullopt;
    std::string method = lower(attr(form, "method"));
    std::string enctype = lower(attr(form, "enctype"));
    UrlRequest request;
    if (method == "post") {
        request.url = target->withoutFragment();
        request.httpMethod = "POST";
        if (enctype == "multipart/form-data") {
            const std::string boundary = "----PeloraFormBoundary7d3a9c";
            for (const auto& [name, value] : pairs)
                request.httpBody += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name +
                    "\"\r\n\r\n" + value + "\r\n";
            request.httpBody += "--" + boundary + "--\r\n";
            request.headers["Content-Type"] = "multipart/form-data; boundary=" + boundary;
        } else {
            // Pairs keep field order and repeated names stay separate: a=1 and b=2 give "a=1&b=2".
            for (const auto& [name, value] : pairs)
                request.httpBody += (request.httpBody.empty() ? "" : "&") + formUrlEncode(name) + "=" + formUrlEncode(value);
            request.headers["Content-Type"] = "application/x-www-form-urlencoded";
        }
    } else {
        // Any method other than "post", a missing one included, sends the pairs in the address.
        std::string query;
        for (const auto& [name, value] : pairs)
            query += (query.empty() ? "" : "&") + formUrlEncode(name) + "=" + formUrlEncode(value);
        request.url = target->withQuery(query).text();
    }
    return request;
}

// Paints what litehtml does not know: checked marks, typed text, placeholders and the caret. Each
// path after cairo_save() has to reach cairo_restore(), the early continues included, or the clip
// of one field would carry over to the next.
void WebDocument::drawFields(DrawingContext& context, const Rect& visible)
{
    cairo_t* cr = context.cairo();
    for (size_t i = 0; i < fields_.size(); ++i) {
        const WebFormField& field = fields_[i];
        bool box = field.type == "checkbox" || field.type == "radio";
        if (!field.isTextEntry() && !box && field.type != "select")
            continue;
        litehtml::position content = field.element->get_placement();
        if (content.width <= 0 || content.height <= 0)
            continue;
        Rect r{double(content.x), double(content.y), double(content.width), double(content.height)};
        // Fields wholly above or below the visible part are skipped; horizontal position is not
        // tested.
        if (r.maxY() < visible.minY() || r.minY() > visible.maxY())
            continue;
        litehtml::web_color color = field.element->get_color("color", true, litehtml::web_color(0, 0, 0));
        Color ink = Color::rgb255(color.red, color.green, color.blue, color.alpha / 255.0);
        cairo_save(cr);
        if (box) {
            if (field.checked) {
                context.setSourceColor(ink);
                if (field.type == "radio") {
                    // The dot's radius is a quarter of the shorter side: 4 in a 16x16 box.
                    cairo_arc(cr, r.midX(), r.midY(), std::min(r.size.width, r.size.height) / 4, 0, 2 * M_PI);
                    cairo_fill(cr);
                } else {
                    cairo_set_line_width(cr, 2);
                    // In a 20x20 box at the origin the mark runs from 4,10 down to 8.4,15.6 and up
                    // to 16.4,4.
                    cairo_move_to(cr, r.minX() + r.size.width * 0.2, r.midY());
                    cairo_line_to(cr, r.minX() + r.size.width * 0.42, r.maxY() - r.size.height * 0.22);
                    cairo_line_to(cr, r.maxX() - r.size.width * 0.18, r.minY() + r.size.height * 0.2);
                    cairo_stroke(cr);
                }
            }
            cairo_restore(cr);
            continue;
        }
        auto* font = reinterpret_cast<WebFont*>(field.element->get_font());
        if (!font) {
            cairo_restore(cr);
            continue;
        }
        bool focused = static_cast<int>(i) == focused_;
        std::string shown = field.value;
        Color textColor = ink;
        if (field.type == "password") {
            // One bullet per UTF-8 character, not per byte: "né" is three bytes and shows two
            // bullets.
            shown.clear();
            for (const char* p = field.value.c_str(); *p; p = g_utf8_next_char(p))
                shown += "\xe2\x80\xa2";  // •
        }
        // The placeholder gives way as soon as the field has focus, even while it is empty.
        if (shown.empty() && !focused && hasAttr(field.element, "placeholder")) {
            shown = attr(field.element, "placeholder");
            textColor = Color::white(0.6);
        }
        if (field.type == "select")
            shown += " \xe2\x96\xbe";  // ▾
        // The clip reaches 2 pixels above and below the content box but not sideways, so long text
        // is cut at the field's edges.
        cairo_rectangle(cr, r.minX(), r.minY() - 2, r.size.width, r.size.height + 4);
        cairo_clip(cr);
        // Empty text is measured as a space so there is still a piece to work with; its width is
        // then taken as 0, which puts the caret at the left edge.
        const WebFont::Piece& piece = font->piece(shown.empty() ? std::string(" ") : shown);
        // With a field 100 wide and text 130 wide, x moves left by 32, so the text ends at 98 and
        // the caret fits from 98.5 to 99.5. Text that fits is not moved.
        int width = shown.empty() ? 0 : piece.width;
        // The end of what is typed stays in view.
        double x = r.minX() - std::max(0.0, width + 2 - r.size.width);
        // A textarea starts at the top; other fields are centred, so a font height of 20 in a box
        // of 30 starts 5 down.
        double top = field.type == "textarea" ? r.minY() : r.minY() + (r.size.height - font->height()) / 2;
        if (!shown.empty()) {
            context.setSourceColor(textColor);
            // Pango draws a layout from its top-left corner, so the piece's own baseline is
            // subtracted to land the text on the font's baseline, even if the piece's is at a
            // different height.
            cairo_move_to(cr, x, top + font->ascent() - piece.baseline);
            pango_cairo_show_layout(cr, piece.layout);
        }
        if (focused) {
            context.setSourceColor(ink);
            cairo_rectangle(cr, x + width + 0.5, top, 1, font->height());
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
}

}  // namespace platform
