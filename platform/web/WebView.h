#pragma once

#include "platform/net/HttpRequest.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/web/UrlRequest.h"
#include "platform/web/WebResources.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class TapGestureRecognizer;
class WebDocument;
class WebDocumentView;
class WebView;

// Why the web view is asked to load something.
enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// Why a load failed.
struct WebError {
    enum class Code {
        Cancelled,             // stopped, or replaced by another load
        FrameLoadInterrupted,  // the delegate refused a redirect
        UnsupportedUrl,        // a scheme the view cannot load
        BadUrl,
        ConnectionFailure,
        Timeout,
        TooManyRedirects,
        FileNotFound,
        Other,
    };
    Code code = Code::Other;
    std::string message;
    std::string failingUrl;
};

// What the web view tells its owner, on the main run loop. Every load the
// view is about to make is shown to webViewShouldStartLoadWithRequest first:
// pages, links, form submissions, page scripts' navigations and each
// redirect hop; answering false stops it there.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequest(WebView&, const UrlRequest&, WebViewNavigationType) { return true; }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoadWithError(WebView&, const WebError&) {}
};

// What a script gave back, and whether the view understood it (see WebScript).
struct WebScriptResult {
    bool supported = false;
    std::string value;
};

// A view that shows web pages: HTML text with a base address, or pages
// loaded over HTTP (redirects followed here, hop by hop, each one shown to
// the delegate; cookies kept by curl in CookieStore::shared()). Pages are laid out
// by litehtml and drawn with cairo and pango; only the part in view is
// drawn. A long page shows its first part at once while the whole page is
// built and laid out on a worker thread, so that the main loop never waits
// for it; the load finishes when the whole page is shown. Page scripts are not run: the few the system uses are understood
// (evaluateScript). Taps follow links, call the page's script bridges and
// use forms (text fields take typed text). A page from the network reaches
// no file of the device: not by a link, a form, a redirect or a picture.
class WebView : public View, private HttpRequestDelegate {
public:
    WebView();
    ~WebView() override;
    void initWithFrame(const Rect& frame) override;

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

    // --- Loading --------------------------------------------------------
    // `baseUrl` resolves the page's relative addresses (a folder's file URL
    // for pictures beside an article); none means "about:blank".
    void loadHTMLString(const std::string& html, const std::optional<std::string>& baseUrl);
    void loadRequest(const UrlRequest& request);
    void stopLoading();
    void reload();
    bool isLoading() const { return loading_ || pendingId_ != 0; }
    // The request of the page shown or being loaded (after redirects).
    const std::optional<UrlRequest>& request() const { return request_; }
    // At most this many redirects per load.
    static constexpr int kMaxRedirects = 10;
    // A page longer than twice this shows its first part (past this many
    // bytes) in a frame of its own while the whole page is built away from
    // the main loop.
    static constexpr size_t kFirstPartBytes = 2500;
    // The whole of a long page is being built (its first part shows).
    bool isBuildingWholePage() const { return pendingHtml_.has_value(); }

    // --- Scripts --------------------------------------------------------
    WebScriptResult evaluateScript(const std::string& script);
    // The platform's form: the value, "" for a script it does not understand.
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);

    // --- Scale and scrolling --------------------------------------------
    // The scroll view the page lies in (its delegate is the owner's to set).
    // A content width the owner gives it stays while the page is laid out
    // again (a reader that pins it to the view's width keeps the page from
    // scrolling sideways); the next page takes its own width.
    const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }
    // Pages without a viewport of their own are laid out 980 pixels wide and
    // scaled to the view's width; off, they are laid out at the view's width.
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool fit);
    // Points per page pixel.
    double pageScale() const { return pageScale_; }
    // The page's size in points, at the page scale.
    Size contentSize() const;
    Point contentOffset() const;
    void setContentOffset(Point offset);
    // A view above the page that scrolls with it: placed in the scroll view
    // at y = -its height, the scroll view's top inset that height (other
    // insets kept), the offset (0, -its height).
    void setHeaderView(std::shared_ptr<View> header);
    const std::shared_ptr<View>& headerView() const { return header_; }
    double contentInsetTop() const;

    // --- What is shown --------------------------------------------------
    WebDocument* document() const { return document_.get(); }
    std::string pageTitle() const;
    const WebResources& resources() const { return resources_; }
    // The page point under a point of this view, and the reverse.
    Point pagePointFromView(Point p) const;
    Point viewPointFromPage(Point p) const;
    // Acts on a tap at a point of this view (what a finger's tap does).
    void tapAt(Point p);

    void setFrame(const Rect& frame) override;
    void layoutSubviews() override;
    // Interface files: the outlet "delegate" and the property "scalesPageToFit".
    void connectInterface(InterfaceConnections& connections) override;

    // Forgets every cookie of the web views.
    static void clearCookies();

private:
    friend class WebDocumentView;
    struct Load {
        uint64_t id = 0;
        UrlRequest request;
        int redirects = 0;
        std::shared_ptr<HttpRequest> http;
        bool documentShown = false;
    };

    void begin(const UrlRequest& request, WebViewNavigationType type, std::optional<std::string> html);
    bool shouldStart(const UrlRequest& request, WebViewNavigationType type);
    void send(const UrlRequest& request);
    void loadFile(const UrlRequest& request);
    // How the page is laid out in the view as it is now.
    struct LayoutPlan {
        int width = 0;  // layout width, CSS pixels
        double exactWidth = 0;
        Size view;
        bool operator==(const LayoutPlan& other) const { return width == other.width && view == other.view; }
    };
    LayoutPlan layoutPlan(const WebDocument& document) const;
    // Scale and content size for a document laid out to `plan`.
    void applyLayout(const LayoutPlan& plan);
    void show(std::string html, const Url& url);
    void buildWholeDocument();
    void wholeDocumentBuilt(uint64_t build, const LayoutPlan& plan, std::unique_ptr<WebDocument> document);
    // Lays out again for resources that have arrived (a style sheet: built again).
    void settleResources();
    std::string scriptedBodyStyle() const;
    void checkFinished();
    void finish();
    void fail(WebError error);
    void cancelLoad(bool report);
    void navigate(const std::string& url, WebViewNavigationType type);
    void navigate(UrlRequest request, WebViewNavigationType type);
    void resourceArrived();
    void rebuildDocument();
    void layoutDocument();
    void placeContent();
    void submit(int field);

    // HttpRequestDelegate
    void requestFinished(HttpRequest& request) override;
    void requestFailed(HttpRequest& request) override;

    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<WebDocumentView> contentView_;
    std::shared_ptr<View> header_;

    WebResources resources_;
    std::unique_ptr<WebDocument> document_;
    // The whole page while only its first part is shown.
    std::optional<std::string> pendingHtml_;
    // The build of the whole page under way, 0 when none; builds that were
    // overtaken are dropped when they come back.
    uint64_t wholeBuild_ = 0;
    uint64_t nextBuildId_ = 1;
    // The content width this view last gave its scroll view.
    std::optional<double> placedContentWidth_;
    std::optional<UrlRequest> request_;
    std::optional<Load> load_;
    uint64_t nextLoadId_ = 1;
    uint64_t pendingId_ = 0;  // a load waiting for its turn on the run loop
    bool loading_ = false;
    bool relayoutPosted_ = false;

    // Page state set by scripts; a new page starts without it.
    std::map<std::string, std::string> bodyStyle_;
    std::map<std::string, std::map<std::string, std::string>> bridges_;
    std::optional<std::string> viewport_;

    bool scalesPageToFit_ = false;
    double pageScale_ = 1;
    double lastViewWidth_ = -1;
};

}  // namespace platform
