#pragma once

#include "platform/web/WebView.h"
#include "share/MBOverlayView.h"
#include "share/MBRequest.h"

#include <memory>
#include <string>

namespace platform {
class ActivityIndicatorView;
class Button;
}  // namespace platform

class MBAuthorizeWebView;

// Told what the sign-in dialog's redirect carried, on the main run loop.
class MBAuthorizeWebViewDelegate {
public:
    virtual ~MBAuthorizeWebViewDelegate() = default;
    // The redirect carried this authorisation code (percent-decoded).
    virtual void authorizeWebViewDidReceiveAuthorizeCode(MBAuthorizeWebView& webView, const std::string& code) = 0;
    // The redirect carried an error answer (code 100, its parameters as the
    // user info, the refusal by the user included), a state that is not ours
    // (101, "204"), or neither code nor error (101, "205").
    virtual void authorizeWebViewDidFailWithError(MBAuthorizeWebView&, const MBError&) {}
};

// The sign-in dialog: a dark panel over the window holding a web view with
// the service's pages, a close button and an activity indicator. Every load
// the web view is about to make is looked at first: one that goes to the
// redirect address is cancelled and its query read for the answer; every
// other load goes on. Made with create(), held by its run and, while shown,
// by the window.
class MBAuthorizeWebView : public MBOverlayView, public platform::WebViewDelegate {
public:
    // The viewport a loaded page is given: the web view's width and a fixed scale.
    static constexpr double PageWidth = 280;
    static constexpr double LoadTimeOutSeconds = 60;

    // The dialog for the application frame (the screen without the status bar).
    static std::shared_ptr<MBAuthorizeWebView> create();

    void initWithFrame(const platform::Rect& frame) override;
    ~MBAuthorizeWebView() override;

    std::shared_ptr<MBAuthorizeWebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MBAuthorizeWebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    // Where the service sends its answer, and the state value it must carry back.
    void setRedirectURI(std::string uri) { redirectURI_ = std::move(uri); }
    const std::string& redirectURI() const { return redirectURI_; }
    void setState(std::string state) { state_ = std::move(state); }

    const std::shared_ptr<platform::View>& containerView() const { return containerView_; }
    const std::shared_ptr<platform::ActivityIndicatorView>& indicatorView() const { return indicatorView_; }
    const std::shared_ptr<platform::WebView>& webView() const { return webView_; }
    const std::shared_ptr<platform::Button>& cancelButton() const { return cancelButton_; }

    // Loads an address afresh, with a 60 s time-out.
    void loadRequestWithURL(const std::string& url);
    // Lays the dialog out for the status bar's orientation and adds it on
    // top of the key window (or the first window); animated, the panel
    // bounces in.
    void show(bool animated);
    // Fades out in 0.3 s (or at once) and leaves the window.
    void hide(bool animated);
    // The close button: fades out and leaves; nobody is told.
    void cancelAction();
    bool isClosed() const { return closed_; }

    // Hiding steps.
    void hideAndCleanUp() override;
    void viewAnimationHide();
    void removeSuperviewFrowWindow();

    void sizeToFitOrientation(Orientation orientation);

    // What a load to `url` means for the sign-in, given the redirect
    // address and the state sent: nothing (not the redirect address: the
    // load goes on), a code, or an error.
    struct Answer {
        enum class Kind { NotRedirect, Code, Error };
        Kind kind = Kind::NotRedirect;
        std::string code;
        MBError error;
    };
    static Answer answerForURL(const std::string& url, const std::string& redirectURI, const std::string& state);
    // The address goes to the redirect address (scheme, host, port and path
    // alike; the query and fragment are not compared).
    static bool isRedirectURL(const std::string& url, const std::string& redirectURI);

    // WebViewDelegate
    bool webViewShouldStartLoadWithRequest(platform::WebView& webView, const platform::UrlRequest& request,
        platform::WebViewNavigationType type) override;
    void webViewDidStartLoad(platform::WebView& webView) override;
    void webViewDidFinishLoad(platform::WebView& webView) override;
    void webViewDidFailLoadWithError(platform::WebView& webView, const platform::WebError& error) override;

private:
    void leaveWindow();

    std::shared_ptr<platform::View> containerView_;
    std::shared_ptr<platform::ActivityIndicatorView> indicatorView_;
    std::shared_ptr<platform::WebView> webView_;
    std::shared_ptr<platform::Button> cancelButton_;
    std::weak_ptr<MBAuthorizeWebViewDelegate> delegate_;
    std::string redirectURI_;
    std::string state_;
    bool hiding_ = false;
    bool closed_ = false;
};
