#pragma once

#include "platform/ui/ViewController.h"
#include "platform/web/WebView.h"
#include "storefront/CustomNavigationItemBar.h"

#include <memory>
#include <string>

namespace platform {
class ActivityIndicatorView;
}

// A web page inside the app, under the bar "活动": the link of a slide that
// is not an issue. The spinner turns while a page loads. The screen keeps
// its own copy of the address.
// Made with ViewController::create<WebViewController>("WebViewController", urlString).
class WebViewController : public platform::ViewController,
                          public CustomNavigationItemBar,
                          public platform::WebViewDelegate {
public:
    static constexpr const char* Title = "活动";
    static constexpr double kSpinnerSide = 32;

    explicit WebViewController(const std::string& urlString = {});
    // Stops the load; nothing of it reaches the screen afterwards.
    ~WebViewController() override;

    void connectInterface(platform::InterfaceConnections& connections) override;
    void viewDidLoad() override;

    void webViewDidStartLoad(platform::WebView& webView) override;
    void webViewDidFinishLoad(platform::WebView& webView) override;
    void webViewDidFailLoadWithError(platform::WebView& webView, const platform::WebError& error) override;

    const std::string& urlString() const { return string_; }
    const std::shared_ptr<platform::WebView>& web() const { return web_; }
    const std::shared_ptr<platform::ActivityIndicatorView>& activityIndicatorView() const { return activityIndicatorView_; }

private:
    std::shared_ptr<platform::WebView> web_;
    std::string string_;
    std::shared_ptr<platform::ActivityIndicatorView> activityIndicatorView_;
};
