#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/web/UrlRequest.h"
#include "platform/net/Url.h"
#include "platform/web/WebContainer.h"
#include "platform/web/WebScript.h"

#include <litehtml.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class DrawingContext;
class WebFontSet;
class WebResources;
struct WebResourceSnapshot;

// What a page's viewport meta element (or a script) asks for.
struct WebViewport {
    std::optional<double> width;  // CSS pixels; device-width is the view's width
    bool deviceWidth = false;
    std::optional<double> initialScale;
    std::optional<double> minimumScale;
    std::optional<double> maximumScale;
    bool userScalable = true;

    static WebViewport parse(const std::string& content);
    bool isEmpty() const { return !width && !deviceWidth && !initialScale; }
};

// A form field of the page, with what the user typed into it.
struct WebFormField {
    litehtml::element::ptr element;
    std::string type;  // "text", "password", "hidden", "submit", "checkbox", "textarea", "select"...
    std::string name;
    std::string value;
    bool checked = false;
    bool isTextEntry() const;
};

// What a tap on the page asks for.
struct WebTapTarget {
    enum class Kind { None, Link, BridgeCall, Submit, Field, Toggle };
    Kind kind = Kind::None;
    std::string url;       // Link: the resolved address; BridgeCall: the call's argument
    WebBridgeCall call;    // BridgeCall
    int field = -1;        // Submit (the button), Field, Toggle
};

// One page: its HTML text laid out by litehtml at a width and drawn through
// WebContainer, with its form fields. Pictures and style sheets come from
// the web view's resources, which outlive a rebuild.
//
// A long page can be built and laid out away from the main loop: made with
// a snapshot of the resources and fonts of its own, it touches nothing the
// main thread uses; back on the main thread, attach() gives it the web
// view's resources, and from then on it is used there only.
class WebDocument {
public:
    // `bodyStyle` is style given to the body by scripts.
    WebDocument(std::string html, Url url, WebResources& resources, std::string bodyStyle = {});
    // Any thread: a page not yet shown, with the resources in `snapshot`.
    WebDocument(std::string html, Url url, WebResourceSnapshot snapshot, std::unique_ptr<WebFontSet> fonts,
        std::string bodyStyle = {});
    // Main thread: the resources from now on; they take over the files the
    // build read and ask for what the page named.
    void attach(WebResources& resources);
    bool isAttached() const { return resources_ != nullptr; }
    // The snapshot a detached page was built with (none once attached).
    const WebResourceSnapshot* snapshot() const { return snapshot_.get(); }
    ~WebDocument();
    WebDocument(const WebDocument&) = delete;
    WebDocument& operator=(const WebDocument&) = delete;

    // The page as litehtml read it: its table spans bounded.
    const std::string& html() const { return html_; }
    const Url& url() const { return url_; }
    const Url& baseUrl() const { return container_.baseUrl(); }
    const std::string& title() const { return container_.title(); }
    const std::string& bodyStyle() const { return container_.bodyStyle; }
    const std::vector<Url>& missingStyleSheets() const { return container_.missingStyleSheets(); }
    // The content of the page's viewport meta element.
    std::optional<std::string> viewportContent() const;

    // Lays the page out for a layout width; `viewSize` is the view's.
    void layout(int width, Size viewSize);
    int layoutWidth() const { return layoutWidth_; }
    // The laid-out page, in CSS pixels.
    Size contentSize() const;

    // Draws the part of the page within `visible` (page pixels), in the
    // context's current coordinates (one unit per CSS pixel).
    void draw(DrawingContext& context, const Rect& visible);

    // --- Queries --------------------------------------------------------
    litehtml::element::ptr root() const { return document_ ? document_->root() : nullptr; }
    litehtml::element::ptr body() const;
    // The deepest element at a point of the page.
    litehtml::element::ptr elementAt(Point point) const;
    // The element's border box in page pixels (an inline element's: its line boxes together).
    static Rect frameOf(const litehtml::element::ptr& element);
    // The element's text, whitespace as in the source.
    static std::string textOf(const litehtml::element::ptr& element);
    // The value of an element's property as the page reads it: "src" and
    // "href" resolved against the base address, others as the attribute.
    std::string propertyOf(const litehtml::element::ptr& element, const std::string& name) const;
    // The y of an anchor (id or a name), for fragment links.
    std::optional<double> anchorY(const std::string& name) const;

    // What a tap at a point of the page asks for.
    WebTapTarget targetAt(Point point) const;

    // --- Forms ----------------------------------------------------------
    std::vector<WebFormField>& fields() { return fields_; }
    const std::vector<WebFormField>& fields() const { return fields_; }
    int focusedField() const { return focused_; }
    void setFocusedField(int index) { focused_ = index; }
    // The request that submits the field's form (the field may be the
    // submitting button or any field of the form); none outside a form.
    std::optional<UrlRequest> formSubmission(int field) const;
    // Typed values of another build of the same page (or of its first part).
    void takeFieldValues(const WebDocument& other);

    // Where a first part of a long page may end so that it lays out as the
    // start of the whole page: after an element of the body closes, past
    // `atLeast` bytes, with nothing after it that could change what comes
    // before (style sheets, positioned boxes). None for a page that is short
    // or not plain enough to tell.
    static std::optional<size_t> firstPartEnd(const std::string& html, size_t atLeast);
    // The form an element is in, if any.
    static litehtml::element::ptr formOf(const litehtml::element::ptr& element);

private:
    void build();
    // Finds the fields, the body and the viewport element in one walk.
    void collectFields();
    void drawFields(DrawingContext& context, const Rect& visible);

    std::string html_;
    Url url_;
    WebResources* resources_ = nullptr;
    // Of a page built away from the main loop; declared before the
    // document, whose elements name the fonts, so that they outlive it.
    std::unique_ptr<WebFontSet> fonts_;
    std::unique_ptr<WebResourceSnapshot> snapshot_;
    WebContainer container_;
    std::shared_ptr<litehtml::document> document_;
    int layoutWidth_ = 0;
    std::vector<WebFormField> fields_;
    int focused_ = -1;
    litehtml::element::ptr body_;
    std::optional<std::string> viewport_;
};

}  // namespace platform
