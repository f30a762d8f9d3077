#include "storefront/WebViewController.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/web/UrlRequest.h"

WebViewController::WebViewController(const std::string& urlString)
    : string_(urlString)
{
}

WebViewController::~WebViewController()
{
    if (!web_)
        return;
    web_->setDelegate({});
    web_->stopLoading();
}

void WebViewController::connectInterface(platform::InterfaceConnections& connections)
{
    ViewController::connectInterface(connections);
    connections.outlet("web", web_);
}

void WebViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    setSubDetailViewNavigationBar(Title);

    if (web_) {
        web_->setDelegate(weakAs<WebViewController>());
        web_->setScalesPageToFit(true);
        web_->loadRequest(platform::UrlRequest::requestWithUrl(string_));
    }

    const auto& root = view();
    // The small spinner in grey: a white one would not show on the white page under it.
    activityIndicatorView_ = platform::View::create<platform::ActivityIndicatorView>(
        {0, 0, kSpinnerSide, kSpinnerSide}, platform::ActivityIndicatorView::Style::Gray);
    activityIndicatorView_->setCenter({root->bounds().midX(), root->bounds().midY()});
    activityIndicatorView_->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin
        | platform::AutoresizingFlexibleRightMargin | platform::AutoresizingFlexibleTopMargin
        | platform::AutoresizingFlexibleBottomMargin);
    root->addSubview(activityIndicatorView_);
}

void WebViewController::webViewDidStartLoad(platform::WebView&)
{
    if (activityIndicatorView_)
        activityIndicatorView_->startAnimating();
}

void WebViewController::webViewDidFinishLoad(platform::WebView&)
{
    if (activityIndicatorView_)
        activityIndicatorView_->stopAnimating();
}

void WebViewController::webViewDidFailLoadWithError(platform::WebView&, const platform::WebError&)
{
    // A page that cannot be had is not loading: the spinner stops as after a
    // finished one (a load that replaces it starts it again).
    if (activityIndicatorView_)
        activityIndicatorView_->stopAnimating();
}
