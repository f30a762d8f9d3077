#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/net/Url.h"

#include <cairo.h>
#include <litehtml.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class DrawingContext;
class WebFontSet;
class WebResources;
struct WebResourceSnapshot;

// litehtml's window on our drawing: fonts and text through pango (Chinese
// broken into lines by the Unicode rules, widths kept per font), boxes,
// borders and pictures through cairo, pictures and style sheets from the
// page's resources. Drawing calls get the DrawingContext as their hdc.
class WebContainer final : public litehtml::document_container {
public:
    WebContainer(WebResources& resources, Url baseUrl);
    // For a page built away from the main loop: its fonts from `fonts`, its
    // resources from `snapshot` (files read here) until attach().
    WebContainer(WebResourceSnapshot& snapshot, WebFontSet& fonts, Url baseUrl);
    // Back on the main thread: resources from the web view's own.
    void attach(WebResources& resources);

    const Url& baseUrl() const { return baseUrl_; }
    // The page title, from its <title>.
    const std::string& title() const { return title_; }
    // Style sheets the page named that were not there yet when it was built.
    const std::vector<Url>& missingStyleSheets() const { return missingStyleSheets_; }

    // What the page is laid out for: its layout width, the view's size.
    void setViewport(int layoutWidth, Size viewSize) { layoutWidth_ = layoutWidth; viewSize_ = viewSize; }
    // The part of the page in view, in page pixels (fixed boxes and media).
    void setVisibleRect(const litehtml::position& rect) { visible_ = rect; }
    // Appended to the body's own style (style set by scripts).
    std::string bodyStyle;

    std::optional<Url> resolve(const char* src, const char* baseurl) const;
    // Pictures and style sheets come over http(s), and from files only into
    // a page that is a file itself.
    bool mayLoad(const Url& url) const;

    // Brackets litehtml's drawing into `context`.
    void beginDrawing(DrawingContext& context) { drawing_ = &context; }
    void endDrawing();

    // --- document_container ---
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
        litehtml::font_style italic, unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr font) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
        litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
        bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool valid_x,
        bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
        const litehtml::string_map& attributes, const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;
    litehtml::tstring resolve_color(const litehtml::tstring& color) const override;
    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
        const std::function<void(const litehtml::tchar_t*)>& on_space) override;

private:
    // The file bytes of a local resource, read once per build.
    const std::optional<std::string>& detachedFile(const Url& url);

    WebResources* resources_ = nullptr;
    WebResourceSnapshot* detached_ = nullptr;
    WebFontSet* fonts_ = nullptr;
    Url baseUrl_;
    bool local_;
    std::string title_;
    std::vector<Url> missingStyleSheets_;
    int layoutWidth_ = 320;
    Size viewSize_{320, 480};
    litehtml::position visible_{0, 0, 320, 480};
    // Glyphs of one face and colour waiting to be drawn together.
    void flushGlyphs();

    // The context being drawn into, for the clip calls (which get no hdc).
    DrawingContext* drawing_ = nullptr;
    int clipDepth_ = 0;
    cairo_scaled_font_t* batchFont_ = nullptr;
    litehtml::web_color batchColor_;
    std::vector<cairo_glyph_t> batch_;
};

}  // namespace platform
