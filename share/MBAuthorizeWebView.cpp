/*
 * Shows the service's sign-in page in a dialog and reads the sign-in's answer from the redirect
 * without loading it. Building the dialog makes it the web view's delegate, so a load about to
 * start is compared with redirectURI_ first, and a match is searched for an error, the state and
 * the code, in that order. Both values must therefore be set before the page is loaded. The close
 * button and hide() both set closed_, after which a redirect is still cancelled but told to
 * nobody, while hiding_ keeps a second fade from starting over a running one.
 */
#include "share/MBAuthorizeWebView.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "platform/web/Url.h"

#include <cctype>
#include <cstdio>
#include <string_view>
#include <vector>

using platform::AffineTransform;
using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

constexpr double kPanelAlpha = 0.55;
constexpr double kBorderAlpha = 0.7;
constexpr double kCornerRadius = 10;
constexpr double kCloseButtonSize = 35;

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char holding a non-ASCII byte can have.
std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The parts of an address that say where it goes, as written (the redirect
// address may be as bare as "http://", which URL parsers refuse).
struct Target {
    std::string scheme;
    bool hasAuthority = false;
    std::string host;
    // Empty when the address names no port or names the default one of http or https.
    std::string port;
    std::string path;
    std::optional<std::string> query;
};

std::optional<Target> targetOf(std::string_view url)
{
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    Target target;
    target.scheme = lower(url.substr(0, colon));
    for (char c : target.scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
    std::string_view rest = url.substr(colon + 1);
    // The fragment goes first, so a '?' behind the '#' is not taken for the start of a query.
    if (size_t hash = rest.find('#'); hash != std::string_view::npos)
        rest = rest.substr(0, hash);
    // The query is cut before the search for the path's slash: in "//host?next=/a" the slash
    // belongs to the query, and the host must still come out as "host".
    if (size_t question = rest.find('?'); question != std::string_view::npos) {
        target.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (rest.substr(0, 2) == "//") {
        target.hasAuthority = true;
        rest.remove_prefix(2);
        size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        // The last '@' ends the user information, so an '@' inside that part does not end up in
        // the host.
        if (size_t at = authority.rfind('@'); at != std::string_view::npos)
            authority.remove_prefix(at + 1);
        // A colon counts as the port's only when no ']' follows it. In "[::1]" the last colon is
        // part of the address, so there is no port; in "[::1]:80" it comes after the bracket and
        // the port is "80".
        size_t portColon = authority.rfind(':');
        if (portColon != std::string_view::npos && authority.find(']', portColon) == std::string_view::npos) {
            target.port = std::string(authority.substr(portColon + 1));
            authority = authority.substr(0, portColon);
        }
        target.host = lower(authority);
    }
    target.path = std::string(rest);
    if (target.hasAuthority && target.path.empty())
        target.path.assign(1, '/');  // not "= \"/\"": GCC 12 warns falsely of overlap there
    if ((target.scheme == "http" && target.port == "80") || (target.scheme == "https" && target.port == "443"))
        target.port.clear();
    return target;
}

// application/x-www-form-urlencoded pairs, decoded.
std::vector<std::pair<std::string, std::string>> queryPairs(const std::string& query)
{
    // Pluses become spaces before the percent-decoding, not after it, or an encoded plus would be
    // lost as well: "a+b%2Bc" must give "a b+c".
    auto decode = [](std::string_view text) {
        std::string plus(text);
        for (char& c : plus)
            if (c == '+')
                c = ' ';
        return platform::percentDecode(plus);
    };
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    // The last piece ends at query.size(), which moves start one past it and ends the loop. Empty
    // pieces are skipped: "a=1&&b" gives ("a", "1") and ("b", ""), and an empty query gives no
    // pairs.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        std::string_view pair(query.data() + start, end - start);
        if (!pair.empty()) {
            // Only the first '=' divides name from value, so "code=a=b" keeps "a=b" as its value.
            size_t equals = pair.find('=');
            if (equals == std::string_view::npos)
                pairs.emplace_back(decode(pair), std::string());
            else
                pairs.emplace_back(decode(pair.substr(0, equals)), decode(pair.substr(equals + 1)));
        }
        start = end + 1;
    }
    return pairs;
}

// The first pair of that name wins. The pointer leads into `pairs`, so it holds only while that
// vector lives unchanged; null means absent, which differs from present but empty.
const std::string* valueOf(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& name)
{
    for (const auto& [key, value] : pairs)
        if (key == name)
            return &value;
    return nullptr;
}

}  // namespace

// --- Building ------------------------------------------------------------------

std::shared_ptr<MBAuthorizeWebView> MBAuthorizeWebView::create()
{
    return View::create<MBAuthorizeWebView>(initialFrame());
}

// The web view can outlive the dialog if someone else holds it, so it is detached and its load
// stopped here.
MBAuthorizeWebView::~MBAuthorizeWebView()
{
    if (webView_) {
        webView_->setDelegate({});
        webView_->stopLoading();
    }
}

// Nests the web view and close button in the container, the container in the panel, and puts the
// indicator above the panel.
void MBAuthorizeWebView::initWithFrame(const Rect& frame)
{
    View::initWithFrame(frame);
    double w = frame.width();
    double h = frame.height();
    setBackgroundColor(Color::clearColor());
    setOpaque(false);
    setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);

    panelView_ = View::create({10, 30, 300, h - 20});
    panelView_->setBackgroundColor(Color::white(0, kPanelAlpha));
    panelView_->layer().setCornerRadius(kCornerRadius);
    // Children may reach over the rounded panel's edges without being clipped.
    panelView_->layer().setMasksToBounds(false);
    addSubview(panelView_);

    containerView_ = View::create({10, 10, 280, h - 40});
    containerView_->layer().setBorderWidth(1);
    containerView_->layer().setBorderColor(Color::white(0, kBorderAlpha));
    panelView_->addSubview(containerView_);

    webView_ = View::create<platform::WebView>({0, 0, 280, h - 70});
    webView_->setDelegate(sharedAs<MBAuthorizeWebView>());
    containerView_->addSubview(webView_);

    // Added after the web view so that it lies on top of it. With a 320 wide frame it spans 250 to
    // 285, five points past the container's right edge, and five above its top.
    cancelButton_ = platform::Button::withType(platform::Button::Type::Custom,
        {w - 70, -5, kCloseButtonSize, kCloseButtonSize});
    cancelButton_->setImage(platform::Image::named("login_close.png"));
    cancelButton_->setImage(platform::Image::named("login_close_selected.png"), platform::ControlStateHighlighted);
    cancelButton_->addTarget(sharedAs<MBAuthorizeWebView>(), &MBAuthorizeWebView::cancelAction,
        platform::ControlEventTouchUpInside);
    containerView_->addSubview(cancelButton_);

    indicatorView_ = platform::ActivityIndicatorView::withStyle(platform::ActivityIndicatorView::Style::Gray);
    // 160 is the middle of the panel, which runs from 10 to 310.
    indicatorView_->setCenter({160, h / 2});
    addSubview(indicatorView_);
}

// --- Loading -------------------------------------------------------------------

void MBAuthorizeWebView::loadRequestWithURL(const std::string& url)
{
    auto request = platform::UrlRequest::requestWithUrl(url);
    request.cachePolicy = platform::UrlRequest::CachePolicy::ReloadIgnoringLocalCacheData;
    request.timeoutInterval = LoadTimeOutSeconds;
    webView_->loadRequest(request);
}

// All parts must be equal; it is no prefix test, so "/cb/more" does not match "/cb". If either
// address cannot be split the result is false, and the load goes on like that of an ordinary page.
bool MBAuthorizeWebView::isRedirectURL(const std::string& url, const std::string& redirectURI)
{
    auto target = targetOf(url);
    auto redirect = targetOf(redirectURI);
    if (!target || !redirect)
        return false;
    return target->scheme == redirect->scheme && target->hasAuthority == redirect->hasAuthority
        && target->host == redirect->host && target->port == redirect->port && target->path == redirect->path;
}

MBAuthorizeWebView::Answer MBAuthorizeWebView::answerForURL(const std::string& url, const std::string& redirectURI,
    const std::string& state)
{
    Answer answer;
    if (!isRedirectURL(url, redirectURI))
        return answer;
    // From here on the load is the redirect, so each early return below reports an error; only the
    // end of the method turns the kind into Code.
    answer.kind = Answer::Kind::Error;
    // The dereference holds because isRedirectURL has just split the same address successfully.
    auto pairs = queryPairs(targetOf(url)->query.value_or(""));
    // Looked at before the state, so a refusal is reported with the service's own parameters even
    // when no state came back with it.
    if (valueOf(pairs, "error") || valueOf(pairs, "error_code")) {
        nlohmann::json info = nlohmann::json::object();
        // A repeated name keeps its first value, as valueOf does.
        for (const auto& [key, value] : pairs)
            if (!info.contains(key))
                info[key] = value;
        answer.error = MBError::withCode(MBErrorCodeServiceError, std::move(info));
        return answer;
    }
    const std::string* sentBack = valueOf(pairs, "state");
    // An empty state on our side matches nothing, so a dialog whose state was not set accepts no
    // code.
    if (!sentBack || state.empty() || *sentBack != state) {
        answer.error = MBError::unusableAnswer(MBSignInStateMismatch);
        return answer;
    }
    const std::string* code = valueOf(pairs, "code");
    if (!code || code->empty()) {
        answer.error = MBError::unusableAnswer(MBSignInRedirectWithoutCode);
        return answer;
    }
    answer.kind = Answer::Kind::Code;
    answer.code = *code;
    return answer;
}

// Returning false cancels the load.
bool MBAuthorizeWebView::webViewShouldStartLoadWithRequest(platform::WebView&, const platform::UrlRequest& request,
    platform::WebViewNavigationType)
{
    Answer answer = answerForURL(request.url, redirectURI_, state_);
    if (answer.kind == Answer::Kind::NotRedirect)
        return true;
    // The redirect address is only a carrier of the answer: it is never loaded.
    if (closed_)
        return false;
    // The delegate may hide the dialog or let go of it during the call; this reference keeps it
    // alive until the method returns.
    auto keep = sharedAs<MBAuthorizeWebView>();
    if (auto delegate = delegate_.lock()) {
        if (answer.kind == Answer::Kind::Code)
            delegate->authorizeWebViewDidReceiveAuthorizeCode(*this, answer.code);
        else
            delegate->authorizeWebViewDidFailWithError(*this, answer.error);
    }
    return false;
}

void MBAuthorizeWebView::webViewDidStartLoad(platform::WebView&) { indicatorView_->startAnimating(); }

// Sets the page's own viewport element, so a page without one is not rescaled. The text holds no
// quote, which would end the script's string early.
void MBAuthorizeWebView::webViewDidFinishLoad(platform::WebView& webView)
{
    char viewport[160];
    std::snprintf(viewport, sizeof viewport,
        "width=%f, initial-scale=0.85, minimum-scale=0.85, maximum-scale=0.85, user-scalable=no", PageWidth);
    webView.stringByEvaluatingJavaScriptFromString(
        std::string("document.getElementsByName('viewport')[0].content = '") + viewport + "'");
    indicatorView_->stopAnimating();
}

// The delegate is not told of a failed load: the dialog stays up, and the sign-in run goes on
// until it is closed.
void MBAuthorizeWebView::webViewDidFailLoadWithError(platform::WebView&, const platform::WebError&)
{
    indicatorView_->stopAnimating();
}

// --- Layout --------------------------------------------------------------------

void MBAuthorizeWebView::sizeToFitOrientation(Orientation orientation)
{
    // A frame is only meaningful under the identity transform, so the old rotation is taken off
    // before the frames are set and the new one is put on last.
    setTransform(AffineTransform::identity());
    Rect app = applicationFrame();
    double w = app.width();
    double h = app.height();
    setFrame(app);
    if (isLandscape(orientation)) {
        panelView_->setFrame({10, 30, w, 280});
        containerView_->setFrame({10, 10, w - 20, 260});
        webView_->setFrame({0, 0, w - 20, 260});
        indicatorView_->setCenter({h / 2, 160});
    } else {
        panelView_->setFrame({10, 30, 300, h - 20});
        containerView_->setFrame({10, 10, 280, h - 40});
        webView_->setFrame({0, 0, 280, h - 40});
        indicatorView_->setCenter({160, h / 2});
    }
    setCenter({160, h / 2});
    setTransform(transformForOrientation(orientation));
    previousOrientation_ = orientation;
}

// --- Showing and hiding ------------------------------------------------------------

void MBAuthorizeWebView::show(bool animated)
{
    sizeToFitOrientation(currentOrientation());
    platform::Window* window = hostWindow();
    if (!window)
        return;
    // Undoes what an earlier hide left behind, the alpha of 0 included, so the same dialog can be
    // shown again. Without a window none of this is reached.
    hiding_ = false;
    closed_ = false;
    setAlpha(1);
    window->addSubview(sharedAs<MBAuthorizeWebView>());
    if (animated)
        bounceIn();
    else
        settlePanel();
}

void MBAuthorizeWebView::hide(bool animated)
{
    // Set before the early return, so that a redirect is ignored even when the dialog is not in a
    // window or is already fading.
    closed_ = true;
    if (!superview() || hiding_)
        return;
    if (!animated) {
        hideAndCleanUp();
        return;
    }
    hiding_ = true;
    fadeOut();
}

void MBAuthorizeWebView::hideAndCleanUp() { leaveWindow(); }

void MBAuthorizeWebView::cancelAction() { viewAnimationHide(); }

void MBAuthorizeWebView::viewAnimationHide()
{
    closed_ = true;
    if (!superview() || hiding_)
        return;
    hiding_ = true;
    // The end of the fade may come after the dialog is gone, so the completion holds it weakly and
    // then does nothing.
    std::weak_ptr<MBAuthorizeWebView> weak = sharedAs<MBAuthorizeWebView>();
    View::animate(FadeSeconds, 0, platform::AnimationOptionCurveLinear, [this] { setAlpha(0); }, [weak](bool) {
        if (auto self = weak.lock())
            self->removeSuperviewFrowWindow();
    });
}

void MBAuthorizeWebView::removeSuperviewFrowWindow() { leaveWindow(); }

void MBAuthorizeWebView::leaveWindow()
{
    // The window may hold the last reference, and removeFromSuperview would then destroy the
    // dialog while this method is still running.
    auto keep = sharedAs<MBAuthorizeWebView>();
    hiding_ = false;
    closed_ = true;
    // A closed dialog loads nothing more, so no late redirect signs anyone in.
    webView_->stopLoading();
    removeFromSuperview();
}
