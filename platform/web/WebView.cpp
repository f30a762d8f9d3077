/*
 * Drives one web view from a requested address or HTML string to a laid-out page, and turns taps
 * and a small set of understood scripts into new loads or changes to the page. A load is queued by
 * begin(), shown to the delegate, fetched by send() or loadFile(), displayed by show() and ended
 * by finish() or fail(). A long page is shown in part first, while a worker builds the whole of it
 * from copied inputs, and wholeDocumentBuilt() swaps it in on the main loop. Delegate calls and
 * posted blocks can stop or replace a load, so load, pending and build ids are compared again
 * after them. Whatever changes a page's style or width ends in applyLayout(), which sets the scale
 * that tap handling divides by.
 */
#include "platform/web/WebView.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "platform/web/CookieStore.h"
#include "platform/net/Url.h"
#include "platform/web/WebDocument.h"
#include "platform/web/WebDocumentView.h"
#include "platform/web/WebElements.h"
#include "platform/web/WebFont.h"
#include "platform/web/WebScript.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace platform {

namespace {

constexpr double kDesktopLayoutWidth = 980;
// How far below the view a first part must reach, so that its last lines
// (which the rest of the page may still change) are out of sight.
constexpr double kFirstPartSlack = 50;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 can be where char is signed.
std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Works in one pass over the input, so the "&" of an entity it has just written is not escaped
// again: a<b becomes a&lt;b. Double quotes are replaced too, which lets pageFor() put the result
// inside a double-quoted attribute.
std::string escapeHtml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// The charset a reply names in its header or in its first meta element.
std::string charsetOf(const std::string& body, const std::string& contentType)
{
    // Returns the name in lower case, without quotes. For text/html; charset="GBK" the search
    // lands on "charset=", the 8 characters and the quote are skipped, and "gbk" is returned. No
    // match, or nothing after the equals sign, gives an empty string.
    auto find = [](const std::string& text) -> std::string {
        std::string l = lower(text);
        auto at = l.find("charset=");
        if (at == std::string::npos)
            return {};
        size_t start = at + 8;
        while (start < l.size() && (l[start] == '"' || l[start] == '\'' || l[start] == ' '))
            ++start;
        size_t end = start;
        while (end < l.size() && (std::isalnum(static_cast<unsigned char>(l[end])) || l[end] == '-' || l[end] == '_'))
            ++end;
        return l.substr(start, end - start);
    };
    // The header wins over the page. Only the first 1024 bytes of the body are searched, so a
    // declaration further down has no effect.
    std::string charset = find(contentType);
    if (charset.empty())
        charset = find(body.substr(0, 1024));
    return charset;
}

// The text of a reply as UTF-8 (pages in GBK and the like converted).
std::string decodeText(const std::string& body, const std::string& contentType)
{
    std::string charset = charsetOf(body, contentType);
    if (!charset.empty() && charset != "utf-8" && charset != "utf8") {
        // GB18030 contains both older character sets, so one converter serves pages labelled with
        // either name.
        if (charset == "gb2312" || charset == "gbk")
            charset = "gb18030";
        gsize written = 0;
        gchar* converted = g_convert(body.data(), static_cast<gssize>(body.size()), "UTF-8", charset.c_str(), nullptr,
            &written, nullptr);
        // g_convert returns null for an unknown charset or for bytes that do not fit it. The body
        // is then handled below as if no charset had been named.
        if (converted) {
            std::string text(converted, written);
            g_free(converted);
            return text;
        }
    }
    // Reached for UTF-8, for no charset and after a failed conversion. Bytes that are not valid
    // UTF-8 are replaced rather than the page being refused, so the result is valid UTF-8 either
    // way.
    if (g_utf8_validate(body.data(), static_cast<gssize>(body.size()), nullptr))
        return body;
    gchar* valid = g_utf8_make_valid(body.data(), static_cast<gssize>(body.size()));
    std::string text(valid);
    g_free(valid);
    return text;
}

// A page for what a reply or file holds.
std::string pageFor(const std::string& body, const std::string& contentType, const Url& url)
{
    // Parameters after the semicolon are cut off, so "Text/Plain; charset=gbk" compares as
    // "text/plain". The full contentType still goes to decodeText(), which needs the charset.
    std::string type = lower(contentType.substr(0, contentType.find(';')));
    // A picture becomes a page that refers to it by address; the bytes in body are not used for
    // it.
    if (type.rfind("image/", 0) == 0)
        return "<html><body style=\"margin:0\"><img src=\"" + escapeHtml(url.text()) + "\"></body></html>";
    if (type == "text/plain")
        return "<html><body><pre style=\"white-space:pre-wrap\">" + escapeHtml(decodeText(body, contentType)) +
            "</pre></body></html>";
    return decodeText(body, contentType);
}

std::string typeOfFile(const std::string& path)
{
    std::string p = lower(path);
    auto ends = [&p](const char* suffix) {
        std::string s(suffix);
        // The length is tested first because p.size() - s.size() is unsigned and would wrap for a
        // path shorter than the suffix.
        return p.size() >= s.size() && p.compare(p.size() - s.size(), s.size(), s) == 0;
    };
    if (ends(".png"))
        return "image/png";
    if (ends(".jpg") || ends(".jpeg"))
        return "image/jpeg";
    if (ends(".gif"))
        return "image/gif";
    if (ends(".txt"))
        return "text/plain";
    // Files with another suffix, or none, are taken as HTML.
    return "text/html";
}

WebError::Code codeOf(HttpError::Kind kind)
{
    switch (kind) {
    case HttpError::Kind::ConnectionFailure:
        return WebError::Code::ConnectionFailure;
    case HttpError::Kind::Timeout:
        return WebError::Code::Timeout;
    case HttpError::Kind::Cancelled:
        return WebError::Code::Cancelled;
    case HttpError::Kind::InvalidUrl:
        return WebError::Code::BadUrl;
    case HttpError::Kind::TooManyRedirects:
        return WebError::Code::TooManyRedirects;
    // Kinds without a counterpart in WebError end up as Other, so a new HttpError kind still gives
    // a valid code.
    default:
        return WebError::Code::Other;
    }
}

bool isValidColor(const std::string& value)
{
    std::string v = lower(value);
    if (v.empty())
        return false;
    auto hex = [](const std::string& s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
    };
    // The lengths count the "#": 4, 7 and 9 stand for 3, 6 and 8 hex digits. So #fff passes and
    // #ffff does not.
    if (v[0] == '#')
        return (v.size() == 4 || v.size() == 7 || v.size() == 9) && hex(v.substr(1));
    if ((v.size() == 3 || v.size() == 6) && hex(v))
        return true;  // without its "#"
    if (v.rfind("rgb(", 0) == 0 || v.rfind("rgba(", 0) == 0)
        return v.back() == ')';
    // A colour name is accepted by its form alone, letters only, and is not looked up in a list.
    return std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

bool isValidTextSizeAdjust(const std::string& value)
{
    std::string v = lower(value);
    // A factor of 1 is not enough to accept a value here, so the spellings that really mean 100
    // percent are named one by one.
    return v == "none" || v == "auto" || textSizeFactor(v.c_str()) != 1 || v == "100%" || v.rfind("100.", 0) == 0;
}

}  // namespace

WebView::WebView() = default;

WebView::~WebView()
{
    // The content view was created with a pointer to this view, and a shared reference elsewhere
    // can keep it alive longer than this object.
    if (contentView_)
        contentView_->detach();
    if (load_ && load_->http)
        load_->http->clearDelegatesAndCancel();
    // Unhooked before clear(), so that nothing can be reported to a view that is being destroyed.
    resources_.onArrival = nullptr;
    resources_.clear();
}

void WebView::initWithFrame(const Rect& frame)
{
    View::initWithFrame(frame);
    setClipsToBounds(true);
    setBackgroundColor(Color::whiteColor());
    scrollView_ = View::create<ScrollView>(Rect{0, 0, frame.size.width, frame.size.height});
    scrollView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    scrollView_->setBackgroundColor(Color::clearColor());
    addSubview(scrollView_);
    // The height stays 0 until placeContent() gives the view the size of a page.
    contentView_ = View::create<WebDocumentView>(Rect{0, 0, frame.size.width, 0}, this);
    scrollView_->addSubview(contentView_);
    // The view owns resources_, which holds this callback. A strong reference would make a cycle
    // and the view would never be freed. sharedAs() needs the view to be in a shared_ptr already,
    // so this cannot move to the constructor.
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    resources_.onArrival = [weak] {
        if (auto self = weak.lock())
            self->resourceArrived();
    };
}

// --- Loading -------------------------------------------------------------

void WebView::loadHTMLString(const std::string& html, const std::optional<std::string>& baseUrl)
{
    // The base address doubles as the request, so the delegate and request() see it. Because html
    // is given, begin() shows that text and fetches nothing.
    begin(UrlRequest::requestWithUrl(baseUrl.value_or("about:blank")), WebViewNavigationType::Other, html);
}

void WebView::loadRequest(const UrlRequest& request) { begin(request, WebViewNavigationType::Other, std::nullopt); }

void WebView::navigate(const std::string& url, WebViewNavigationType type)
{
    navigate(UrlRequest::requestWithUrl(url), type);
}

void WebView::navigate(UrlRequest request, WebViewNavigationType type)
{
    std::string url = request.url;
    // The prefix is 11 characters long. The rest is decoded and run on the current page; this is
    // not a load, so the delegate is not asked and a load under way goes on.
    if (lower(url.substr(0, 11)) == "javascript:") {
        evaluateScript(percentDecode(url.substr(11)));
        return;
    }
    // A page from the network does not open the device's files.
    auto target = Url::parse(url);
    // The test applies to loads that come through navigate(), such as links and forms.
    // loadRequest() calls begin() directly, so the owner can still open a file from a network
    // page.
    if (target && target->isFile() && document_ && !document_->url().isFile())
        return;
    begin(request, type, std::nullopt);
}

void WebView::begin(const UrlRequest& request, WebViewNavigationType type, std::optional<std::string> html)
{
    // Asked and started from the run loop, as the platform does: the caller
    // finishes its own work first.
    uint64_t id = nextLoadId_++;
    // Only the newest request survives. If loads 5 and 6 are asked for in one turn, pendingId_ is
    // 6 when the block of load 5 runs, and that block returns. stopLoading() sets 0, which matches
    // no id.
    pendingId_ = id;
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    RunLoop::main().post([weak, id, request, type, html = std::move(html)]() mutable {
        auto self = weak.lock();
        if (!self || self->pendingId_ != id)
            return;
        // The delegate is asked before the current load is cancelled, so a refusal leaves that
        // load running. The id is compared before clearing, because the delegate may have queued
        // another load from inside the call and that one must stay pending.
        if (!self->shouldStart(request, type)) {
            if (self->pendingId_ == id)
                self->pendingId_ = 0;
            return;
        }
        // The delegate said yes but may also have stopped or replaced this load while it was
        // asked.
        if (self->pendingId_ != id)
            return;
        self->pendingId_ = 0;
        // Ends the previous load with a Cancelled error before load_ is overwritten, so its
        // delegate hears of the end before the start of the new one.
        self->cancelLoad(true);
        // Made here and moved in: clang cannot tell, inside
        // std::optional::emplace, that the nested Load is default-constructible.
        Load load;
        load.id = id;
        load.request = request;
        self->load_ = std::move(load);
        self->loading_ = true;
        self->request_ = request;
        if (auto delegate = self->delegate())
            delegate->webViewDidStartLoad(*self);
        // webViewDidStartLoad may have called stopLoading(), which empties load_.
        if (!self->load_ || self->load_->id != id)
            return;
        auto url = Url::parse(request.url);
        // Given text comes first, whatever its base address is; one that does not parse is
        // replaced by about:blank. The tests below can therefore rely on there being no html, and
        // those after !url on a parsed address.
        if (html) {
            self->show(std::move(*html), url.value_or(*Url::parse("about:blank")));
        } else if (!url) {
            self->fail({WebError::Code::BadUrl, "bad URL", request.url});
        } else if (url->text() == "about:blank") {
            self->show("", *url);
        } else if (url->isFile()) {
            self->loadFile(request);
        } else if (url->isHttp() && url->host().empty()) {
            self->fail({WebError::Code::BadUrl, "bad URL", request.url});
        } else if (url->isHttp()) {
            self->send(request);
        } else {
            self->fail({WebError::Code::UnsupportedUrl, "unsupported URL", request.url});
        }
    });
}

bool WebView::shouldStart(const UrlRequest& request, WebViewNavigationType type)
{
    auto delegate = this->delegate();
    // Without a delegate every load is allowed.
    if (!delegate)
        return true;
    // The delegate may drop the owner's last reference to this view during the call.
    auto keep = sharedAs<WebView>();
    return delegate->webViewShouldStartLoadWithRequest(*this, request, type);
}

// Sends one hop of the load. load_ must be set, since the request is stored in it.
void WebView::send(const UrlRequest& request)
{
    auto http = HttpRequest::create(request.url);
    // Redirects come back to requestFinished() as ordinary replies, which is what lets the
    // delegate be asked about each hop.
    http->setShouldFollowRedirects(false);
    http->setTimeOutSeconds(request.timeoutInterval);
    std::string contentType;
    for (const auto& [name, value] : request.headers) {
        // The content type is held back from the other headers and handed over together with the
        // body. GET and HEAD send no body, so for them it is dropped.
        if (lower(name) == "content-type")
            contentType = value;
        else
            http->addRequestHeader(name, value);
    }
    http->setCookieJar(CookieStore::shared().jar());
    std::string method = request.httpMethod.empty() ? "GET" : request.httpMethod;
    if (method != "GET" && method != "HEAD") {
        http->setPostBody(request.httpBody, contentType.empty() ? "application/x-www-form-urlencoded" : contentType);
        http->setRequestMethod(method);
    }
    // The view itself, through the base it keeps to itself.
    auto self = sharedAs<WebView>();
    http->setDelegate(std::shared_ptr<HttpRequestDelegate>(self, static_cast<HttpRequestDelegate*>(this)));
    // Stored before the start, because requestFinished() and requestFailed() ignore a request that
    // is not the one in load_.
    load_->http = http;
    http->startAsynchronous();
}

void WebView::loadFile(const UrlRequest& request)
{
    auto url = Url::parse(request.url);
    std::string path = url->filePath();
    // A folder is treated like a file that cannot be read and ends the load with FileNotFound.
    auto bytes = files::isDirectory(path) ? std::nullopt : files::readFile(path);
    if (!bytes) {
        fail({WebError::Code::FileNotFound, "no such file", request.url});
        return;
    }
    show(pageFor(*bytes, typeOfFile(path), *url), *url);
}

void WebView::requestFinished(HttpRequest& http)
{
    // A reply from a request that has since been replaced or cancelled is ignored.
    if (!load_ || load_->http.get() != &http)
        return;
    auto keep = sharedAs<WebView>();
    uint64_t id = load_->id;
    auto url = Url::parse(load_->request.url);
    int status = http.responseStatusCode();
    auto location = http.responseHeader("Location");
    // Needs both a redirect status and a Location header. Any other reply, a 404 with a body for
    // example, is shown as a page.
    bool redirect = (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) && location;
    if (!redirect) {
        std::string body = http.responseData();
        std::string type = http.responseHeader("Content-Type").value_or("text/html");
        load_->http.reset();
        show(pageFor(body, type, *url), *url);
        return;
    }
    // Let go of here, so that fail() below does not try to cancel a request that has already
    // finished.
    load_->http.reset();
    // Counted before the comparison: with a limit of 10, the tenth redirect is followed and the
    // eleventh fails.
    if (++load_->redirects > kMaxRedirects) {
        fail({WebError::Code::TooManyRedirects, "too many redirects", load_->request.url});
        return;
    }
    // Location may be relative, so it is resolved against the address of the hop that sent it.
    auto next = url ? url->resolve(*location) : std::nullopt;
    if (!next) {
        fail({WebError::Code::BadUrl, "bad redirect address", *location});
        return;
    }
    UrlRequest hop = load_->request;
    hop.url = next->text();
    bool keepsMethod = status == 307 || status == 308;
    // After a 301, 302 or 303 a POST goes on as a GET without its body; 307 and 308 repeat the
    // method and body unchanged.
    if (!keepsMethod && hop.httpMethod != "GET" && hop.httpMethod != "HEAD") {
        hop.httpMethod = "GET";
        hop.httpBody.clear();
        hop.headers.erase("Content-Type");
    }
    // Each hop is the delegate's to allow, before it is followed.
    if (!shouldStart(hop, WebViewNavigationType::Other)) {
        if (load_ && load_->id == id)
            fail({WebError::Code::FrameLoadInterrupted, "frame load interrupted", hop.url});
        return;
    }
    // The delegate allowed the hop but may have stopped the load during the call, and load_ is
    // used right below.
    if (!load_ || load_->id != id)
        return;
    // Both copies move on together: load_ is the base for the next hop, and request_ is what
    // request() and reload() use.
    load_->request = hop;
    request_ = hop;
    // Only HTTP addresses are followed, so a redirect to a file address ends the load here.
    if (!next->isHttp()) {
        fail({WebError::Code::UnsupportedUrl, "unsupported URL", hop.url});
        return;
    }
    if (next->host().empty()) {
        fail({WebError::Code::BadUrl, "bad URL", hop.url});
        return;
    }
    send(hop);
}

void WebView::requestFailed(HttpRequest& http)
{
    if (!load_ || load_->http.get() != &http)
        return;
    load_->http.reset();
    const auto& error = http.error();
    fail({error ? codeOf(error->kind) : WebError::Code::Other, error ? error->message : "", load_->request.url});
}

void WebView::show(std::string html, const Url& url)
{
    // Done while the old document still exists, since the focused field belongs to it.
    if (contentView_->isFirstResponder())
        contentView_->resignFirstResponder();
    resources_.clear();
    bodyStyle_.clear();
    bridges_.clear();
    viewport_.reset();
    // Clearing these two makes wholeDocumentBuilt() drop a build of the previous page that is
    // still on the worker.
    pendingHtml_.reset();
    wholeBuild_ = 0;
    // Forgets the owner's content width, so placeContent() takes the new page's own width first.
    placedContentWidth_.reset();
    setContentOffset({0, -contentInsetTop()});
    // A long page: its first part on screen at once, the whole page built
    // on a worker meanwhile.
    if (auto cut = WebDocument::firstPartEnd(html, kFirstPartBytes)) {
        document_ = std::make_unique<WebDocument>(html.substr(0, *cut), url, resources_);
        layoutDocument();
        // The first part is used only if it fills the view with room to spare. With a view 460
        // high and a header of 60, shown is 400 and the part must be at least 500 points high.
        double shown = bounds().size.height - contentInsetTop();
        if (contentSize().height >= shown + 2 * kFirstPartSlack) {
            // The first part was a copy made by substr(), so html is still the whole text. From
            // here until the swap, pendingHtml_ keeps checkFinished() from ending the load.
            pendingHtml_ = std::move(html);
            if (load_)
                load_->documentShown = true;
            // Draws the first part now, before the preparations for the whole page begin.
            if (Window* w = window())
                w->displayIfNeeded();
            buildWholeDocument();
            return;
        }
    }
    // Also reached when a first part was laid out but proved too short; that document is replaced
    // here.
    document_ = std::make_unique<WebDocument>(std::move(html), url, resources_);
    layoutDocument();
    if (load_)
        load_->documentShown = true;
    checkFinished();
}

void WebView::buildWholeDocument()
{
    // With nothing pending this does nothing, so rebuildDocument() can call it for short pages
    // too.
    if (!pendingHtml_ || !document_)
        return;
    // The first part has the page's head, so it is laid out as the whole will be.
    struct Build {
        uint64_t id;
        LayoutPlan plan;
        std::string html;
        Url url;
        std::string style;
        WebResourceSnapshot resources;
        std::unique_ptr<WebFontSet> fonts;
    };
    // Everything the worker needs is copied or moved into Build on the main thread, so the worker
    // does not touch the view. A restart can use pendingHtml_ again because it is copied, not
    // moved.
    auto build = std::make_shared<Build>(Build{nextBuildId_++, layoutPlan(*document_), *pendingHtml_, document_->url(),
        scriptedBodyStyle(), resources_.snapshot(), WebFontSet::take()});
    // A newer build takes over this number, which makes the result of an older one stale.
    wholeBuild_ = build->id;
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    globalQueue().async([weak, build] {
        // The shared holder lets the posted block be copied although the document has a single
        // owner. The id and plan of build are not moved from, because the main thread reads them
        // afterwards.
        auto whole = std::make_shared<std::unique_ptr<WebDocument>>(std::make_unique<WebDocument>(
            std::move(build->html), std::move(build->url), std::move(build->resources), std::move(build->fonts),
            std::move(build->style)));
        (*whole)->layout(build->plan.width, build->plan.view);
        // From here on the page is the main thread's, shown or dropped there.
        RunLoop::main().post([weak, build, whole = std::move(whole)] {
            // Taken out of the holder on the main thread, so that the document is also destroyed
            // there if the view is gone.
            auto document = std::move(*whole);
            if (auto self = weak.lock())
                self->wholeDocumentBuilt(build->id, build->plan, std::move(document));
        });
    });
}

void WebView::wholeDocumentBuilt(uint64_t build, const LayoutPlan& plan, std::unique_ptr<WebDocument> whole)
{
    // A result is dropped if another build has overtaken it or if a new page has been shown since.
    if (build != wholeBuild_ || !pendingHtml_ || !document_)
        return;
    wholeBuild_ = 0;
    // The view or its viewport changed while it was built: build it again.
    if (!(layoutPlan(*whole) == plan)) {
        buildWholeDocument();
        return;
    }
    // Read before attach() links the document to the live resources. It is the arrival count at
    // the time of the build, compared with the current one below.
    uint64_t arrivalsThen = whole->snapshot()->arrivals;
    whole->attach(resources_);
    whole->takeFieldValues(*document_);
    // Restored after applyLayout() has set the new content size, so the reader stays at the same
    // place in the page.
    Point offset = contentOffset();
    document_ = std::move(whole);
    // Must be cleared before settleResources(), whose rebuild would otherwise start another whole
    // build, and before checkFinished(), which does not finish while it is set.
    pendingHtml_.reset();
    applyLayout(plan);
    setContentOffset(offset);
    // Pictures or style sheets that arrived meanwhile were not in its build.
    if (resources_.arrivals() != arrivalsThen)
        settleResources();
    checkFinished();
}

void WebView::checkFinished()
{
    // A load ends when its page is shown, no whole page is still being built and no resource is
    // pending. Each of these can come last, so this is called after every one of them.
    if (!load_ || !load_->documentShown || pendingHtml_ || resources_.hasPending())
        return;
    finish();
}

void WebView::finish()
{
    auto keep = sharedAs<WebView>();
    // State is cleared before the delegate is told, so a delegate that starts another load from
    // the call does not have it wiped out afterwards.
    load_.reset();
    loading_ = false;
    if (auto delegate = this->delegate())
        delegate->webViewDidFinishLoad(*this);
}

void WebView::fail(WebError error)
{
    auto keep = sharedAs<WebView>();
    // The request loses its delegate before it is cancelled, so the cancelling does not come back
    // through requestFailed() as a second error.
    if (load_ && load_->http)
        load_->http->clearDelegatesAndCancel();
    load_.reset();
    loading_ = false;
    if (auto delegate = this->delegate())
        delegate->webViewDidFailLoadWithError(*this, error);
}

void WebView::cancelLoad(bool report)
{
    if (!load_)
        return;
    std::string url = load_->request.url;
    if (report)
        fail({WebError::Code::Cancelled, "cancelled", url});
    else {
        if (load_->http)
            load_->http->clearDelegatesAndCancel();
        load_.reset();
        loading_ = false;
    }
}

void WebView::stopLoading()
{
    // A load still waiting on the run loop has not been announced, so it vanishes silently. A load
    // already started is reported as Cancelled.
    pendingId_ = 0;
    cancelLoad(true);
}

void WebView::reload()
{
    // After redirects request_ holds the last hop, so reloading goes straight to that address.
    if (request_)
        begin(*request_, WebViewNavigationType::Reload, std::nullopt);
}

void WebView::resourceArrived()
{
    // Gathers arrivals: ten pictures that come in before the posted block runs cause one layout,
    // not ten.
    if (relayoutPosted_)
        return;
    relayoutPosted_ = true;
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    RunLoop::main().post([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // Cleared before the work, so a resource that arrives during it posts a new round.
        self->relayoutPosted_ = false;
        self->settleResources();
        self->checkFinished();
    });
}

void WebView::settleResources()
{
    if (!document_)
        return;
    // A style sheet that has come in needs the page built again.
    bool sheetArrived = false;
    for (const Url& sheet : document_->missingStyleSheets())
        if (resources_.state(sheet.withoutFragment()) != WebResources::State::Pending)
            sheetArrived = true;
    // A rebuild includes the layout. For pictures alone the existing document is kept and only
    // laid out again.
    if (sheetArrived)
        rebuildDocument();
    else
        layoutDocument();
}

// --- Scripts ---------------------------------------------------------------

WebScriptResult WebView::evaluateScript(const std::string& script)
{
    // The script is parsed as a whole first, so one that is not understood changes nothing.
    auto commands = WebScript::parse(script);
    if (!commands)
        return {false, {}};
    // The work is noted and done once after the loop, however many commands the script has. A
    // rebuild also lays out, so it covers both flags.
    bool restyle = false;
    bool relayout = false;
    for (const WebScriptCommand& command : *commands) {
        switch (command.kind) {
        case WebScriptCommand::Kind::SetBodyStyle: {
            // A value the page's style would not take leaves the style as it is.
            bool valid = command.property == "color" ? isValidColor(command.value)
                                                     : isValidTextSizeAdjust(command.value);
            if (valid) {
                // The last value for a property wins, and it is applied again at each rebuild
                // until show() starts a new page.
                bodyStyle_[command.property] = command.value;
                restyle = true;
            }
            break;
        }
        case WebScriptCommand::Kind::DefineBridge:
            // The stored prefix is put before the target's address when the page's call is tapped,
            // see tapAt().
            bridges_[command.objectName][command.memberName] = command.prefix;
            break;
        case WebScriptCommand::Kind::SetViewport:
            // Without an element named viewport the page's own script would
            // stop at the missing element and change nothing.
            if (document_ && document_->viewportContent()) {
                // Takes the place of the page's own viewport in layoutPlan() and applyLayout().
                viewport_ = command.value;
                relayout = true;
            }
            break;
        }
    }
    if (restyle)
        rebuildDocument();
    else if (relayout)
        layoutDocument();
    return {true, WebScript::resultOf(*commands)};
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script)
{
    return evaluateScript(script).value;
}

std::string WebView::scriptedBodyStyle() const
{
    std::string style;
    // A color of red gives "color:red;", and an empty map gives an empty string.
    for (const auto& [property, value] : bodyStyle_)
        style += property + ":" + value + ";";
    return style;
}

void WebView::rebuildDocument()
{
    if (!document_)
        return;
    // While the whole page is being built, what shows (its first part) is
    // built again here, and the whole page again away from the main loop.
    auto rebuilt = std::make_unique<WebDocument>(document_->html(), document_->url(), resources_, scriptedBodyStyle());
    // What the user typed or ticked is carried over before the old document is destroyed.
    rebuilt->takeFieldValues(*document_);
    Point offset = contentOffset();
    document_ = std::move(rebuilt);
    layoutDocument();
    setContentOffset(offset);
    // If a whole page was being built, that build has the old style. Starting another gives
    // wholeBuild_ a new number, so the old result is dropped.
    buildWholeDocument();
}

// --- Layout and scale ------------------------------------------------------

void WebView::setScalesPageToFit(bool fit)
{
    if (scalesPageToFit_ == fit)
        return;
    scalesPageToFit_ = fit;
    // Only the document on show is laid out here. A whole page still on the worker is checked
    // against the new plan when it comes back.
    layoutDocument();
}

WebView::LayoutPlan WebView::layoutPlan(const WebDocument& document) const
{
    Size view = bounds().size;
    // At least 1, so a view without a width yet gives a usable layout width and a scale above
    // zero.
    double viewWidth = std::max(1.0, view.width);
    // A viewport set by a script comes before the one in the page, and an absent one is parsed as
    // empty text. The first rule that applies sets the width. In a view 320 wide, a width of 640
    // gives 640, and an initial scale of 0.5 alone gives 320 / 0.5 = 640.
    WebViewport viewport = WebViewport::parse(viewport_ ? *viewport_ : document.viewportContent().value_or(""));
    double layoutWidth = viewWidth;
    if (viewport.deviceWidth)
        layoutWidth = viewWidth;
    else if (viewport.width)
        layoutWidth = *viewport.width;
    else if (viewport.initialScale)
        layoutWidth = viewWidth / *viewport.initialScale;
    else if (scalesPageToFit_)
        layoutWidth = kDesktopLayoutWidth;
    // With a scale as well, the layout fills the view at that scale.
    if (viewport.initialScale)
        layoutWidth = std::max(layoutWidth, viewWidth / *viewport.initialScale);
    // The document takes whole pixels while the scale is worked out from the exact width: 320 /
    // 0.75 is laid out at 427 and kept as 426.67.
    return {static_cast<int>(std::lround(layoutWidth)), layoutWidth, view};
}

void WebView::layoutDocument()
{
    if (!document_)
        return;
    LayoutPlan plan = layoutPlan(*document_);
    document_->layout(plan.width, plan.view);
    applyLayout(plan);
}

void WebView::applyLayout(const LayoutPlan& plan)
{
    Size view = plan.view;
    double viewWidth = std::max(1.0, view.width);
    double layoutWidth = plan.exactWidth;
    WebViewport viewport = WebViewport::parse(viewport_ ? *viewport_ : document_->viewportContent().value_or(""));
    // Remembered so that layoutSubviews() lays out again only when the width has changed.
    lastViewWidth_ = view.width;
    Size content = document_->contentSize();
    // Without a viewport or fitting the scale stays 1. When fitting, the wider of layout and
    // content counts: a view of 320 over 980 gives about 0.33, and content 1280 wide gives 0.25.
    double scale = 1;
    if (viewport.initialScale)
        scale = *viewport.initialScale;
    else if (scalesPageToFit_ || (viewport.width && !viewport.deviceWidth))
        scale = viewWidth / std::max(layoutWidth, content.width);
    // The maximum is applied after the minimum, so it wins if the two contradict each other.
    if (viewport.minimumScale)
        scale = std::max(scale, *viewport.minimumScale);
    if (viewport.maximumScale)
        scale = std::min(scale, *viewport.maximumScale);
    // The lower bound also keeps pageScale_ above zero, which pagePointFromView() needs for its
    // division.
    pageScale_ = std::clamp(scale, 0.05, 10.0);
    placeContent();
}

void WebView::placeContent()
{
    Size content = document_ ? document_->contentSize() : Size{};
    // Rounded up, so that a fraction of a point at the right or bottom edge is not cut off.
    Size size{std::ceil(content.width * pageScale_), std::ceil(content.height * pageScale_)};
    contentView_->setFrame({0, 0, size.width, size.height});
    contentView_->setNeedsDisplay();
    Size scrolled = size;
    // A width that differs from the last one placed here was set by the owner. If 640 was placed
    // and the owner made it 320, 320 is kept; placedContentWidth_ stays 640, so later layouts keep
    // it as well.
    if (placedContentWidth_ && scrollView_->contentSize().width != *placedContentWidth_)
        scrolled.width = scrollView_->contentSize().width;  // the owner's width for this page
    else
        placedContentWidth_ = size.width;
    scrollView_->setContentSize(scrolled);
}

// Read from the content view, not the scroll view, so a content width set by the owner does not
// change it. Before initWithFrame() the size is zero.
Size WebView::contentSize() const { return contentView_ ? contentView_->frame().size : Size{}; }

Point WebView::contentOffset() const { return scrollView_ ? scrollView_->contentOffset() : Point{}; }

void WebView::setContentOffset(Point offset) { scrollView_->setContentOffset(offset); }

double WebView::contentInsetTop() const { return scrollView_->contentInset().top; }

void WebView::setHeaderView(std::shared_ptr<View> header)
{
    if (header_)
        header_->removeFromSuperview();
    header_ = std::move(header);
    EdgeInsets insets = scrollView_->contentInset();
    // A null header thus leaves a top inset of 0 and an offset of 0, while the other insets
    // survive.
    insets.top = 0;
    if (header_) {
        Rect f = header_->frame();
        f.origin.y = -f.size.height;
        header_->setFrame(f);
        insets.top = f.size.height;
        scrollView_->addSubview(header_);
    }
    scrollView_->setContentInset(insets);
    scrollView_->setContentOffset({0, -insets.top});
}

void WebView::setFrame(const Rect& frame)
{
    View::setFrame(frame);
    // The page is laid out later, in layoutSubviews(), and only if the width has changed.
    setNeedsLayout();
}

void WebView::layoutSubviews()
{
    // The page follows the view's width.
    if (document_ && scrollView_ && bounds().size.width != lastViewWidth_)
        layoutDocument();
}

// --- Taps and forms --------------------------------------------------------

Point WebView::pagePointFromView(Point p) const
{
    Point inContent = contentView_->convertPointFromView(p, this);
    // At a scale of 0.5, a point 100 into the content view is 200 on the page.
    return {inContent.x / pageScale_, inContent.y / pageScale_};
}

Point WebView::viewPointFromPage(Point p) const
{
    return contentView_->convertPointToView({p.x * pageScale_, p.y * pageScale_}, this);
}

void WebView::tapAt(Point p)
{
    if (!document_)
        return;
    // Delegate calls and scripts below may release the last outside reference to the view.
    auto keep = sharedAs<WebView>();
    WebTapTarget target = document_->targetAt(pagePointFromView(p));
    auto& fields = document_->fields();
    // A tap outside the form's text fields ends typing, while a tap on another field keeps the
    // focus in the content view.
    if (target.kind != WebTapTarget::Kind::Field && contentView_->isFirstResponder())
        contentView_->resignFirstResponder();
    switch (target.kind) {
    case WebTapTarget::Kind::None:
        return;
    case WebTapTarget::Kind::Link: {
        auto url = Url::parse(target.url);
        // Same page means that the link has a fragment and the addresses are equal without theirs.
        // The delegate is still asked, but the view only scrolls: no load starts and no finish is
        // reported.
        bool samePage = url && url->fragment() && url->withoutFragment() == document_->url().withoutFragment();
        if (samePage) {
            UrlRequest request = UrlRequest::requestWithUrl(target.url);
            if (!shouldStart(request, WebViewNavigationType::LinkClicked) || !document_)
                return;
            // Anchor positions are in page pixels, so they are scaled to points. An unknown anchor
            // leaves the offset alone.
            if (auto y = document_->anchorY(*url->fragment()))
                setContentOffset({contentOffset().x, *y * pageScale_});
            return;
        }
        navigate(target.url, WebViewNavigationType::LinkClicked);
        return;
    }
    case WebTapTarget::Kind::BridgeCall: {
        auto object = bridges_.find(target.call.objectName);
        if (object == bridges_.end())
            return;  // not defined (yet): the page's call goes nowhere
        auto member = object->second.find(target.call.memberName);
        if (member == object->second.end())
            return;
        // With a prefix of "x:" and a target of "1.html" this navigates to "x:1.html", which the
        // delegate sees like any other load.
        navigate(member->second + target.url, WebViewNavigationType::Other);
        return;
    }
    case WebTapTarget::Kind::Submit:
        submit(target.field);
        return;
    case WebTapTarget::Kind::Field: {
        document_->setFocusedField(target.field);
        contentView_->becomeFirstResponder();
        contentView_->setNeedsDisplay();
        // The field stays in sight above the keyboard.
        Window* w = window();
        if (!w)
            return;
        Rect field = WebDocument::frameOf(fields[static_cast<size_t>(target.field)].element);
        Point bottom = convertPointToView(viewPointFromPage({field.minX(), field.maxY()}), nullptr);
        double keyboardTop = w->bounds().size.height - Keyboard::kHeight;
        constexpr double kMargin = 8;
        // Scrolls by just the overlap. If the keyboard's top is at 264 and the field ends at 300,
        // the offset grows by 300 + 8 - 264 = 44.
        if (bottom.y + kMargin > keyboardTop)
            scrollView_->setContentOffset({contentOffset().x, contentOffset().y + bottom.y + kMargin - keyboardTop}, true);
        return;
    }
    case WebTapTarget::Kind::Toggle: {
        WebFormField& field = fields[static_cast<size_t>(target.field)];
        if (field.type == "radio") {
            // Radio buttons form a group when both name and form match, so equal names in two
            // forms do not disturb each other. The tapped one is set after the loop has cleared
            // the group, so tapping it again leaves it checked.
            auto form = WebDocument::formOf(field.element);
            for (WebFormField& other : fields)
                if (other.type == "radio" && other.name == field.name && WebDocument::formOf(other.element) == form)
                    other.checked = false;
            field.checked = true;
        } else {
            field.checked = !field.checked;
        }
        contentView_->setNeedsDisplay();
        return;
    }
    }
}

// Here field is an index into the document's fields and must be in range.
void WebView::submit(int field)
{
    if (!document_)
        return;
    const auto& fields = document_->fields();
    int submitter = field;
    // Return in a text field submits through the form's first submit button.
    if (fields[static_cast<size_t>(field)].isTextEntry()) {
        auto form = WebDocument::formOf(fields[static_cast<size_t>(field)].element);
        for (size_t i = 0; i < fields.size(); ++i)
            if ((fields[i].type == "submit" || fields[i].type == "image") && form &&
                WebDocument::formOf(fields[i].element) == form) {
                // The first match in field order is taken. Without one, or outside a form, the
                // text field itself stays the submitter.
                submitter = static_cast<int>(i);
                break;
            }
    }
    // No request means there is nothing to submit, and the page stays as it is.
    auto request = document_->formSubmission(submitter);
    if (request)
        navigate(*request, WebViewNavigationType::FormSubmitted);
}

std::string WebView::pageTitle() const { return document_ ? document_->title() : std::string(); }

void WebView::connectInterface(InterfaceConnections& c)
{
    View::connectInterface(c);
    // Both connections go through the ordinary setters, so a value from an interface file behaves
    // like one set in code.
    c.outlet<WebViewDelegate>("delegate", [this](const std::shared_ptr<WebViewDelegate>& d) { setDelegate(d); });
    c.property<bool>("scalesPageToFit", [this](bool v) { setScalesPageToFit(v); });
}

// Every view sends with this same store, so clearing it affects them all.
void WebView::clearCookies() { CookieStore::shared().clear(); }

}  // namespace platform
