#pragma once

#include "platform/web/WebView.h"
#include "tests/support/UiTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace webtest {

// Writes a JPEG of w x h pixels: a colour with a darker diagonal band.
void writeJpeg(const std::string& path, int w, int h, int r, int g, int b);

// One block of an article file: a picture marker's file name, or HTML.
struct ArticleBlock {
    std::string picture;  // 12 characters, e.g. "a1b2c3d4.jpg"
    std::string html;
};

// The article page as the article view builds it: the body tag with the
// text colour and size adjustment, then the blocks (pictures as <img> with
// the picture bridge, "<br />" becoming "</p> <p>"); no closing tags.
std::string articleHtml(const std::vector<ArticleBlock>& blocks, const std::string& textColor, int fontSize);

// The bridge script the article view runs when a page has loaded.
extern const char* const kBridgeScript;

// Everything the delegate was told, in order.
struct DelegateLog : platform::WebViewDelegate {
    struct Asked {
        platform::UrlRequest request;
        platform::WebViewNavigationType type;
    };
    std::vector<std::string> events;
    std::vector<Asked> asked;
    std::vector<platform::WebError> errors;
    std::function<bool(const platform::UrlRequest&)> allow;
    std::function<void()> onFinish;
    std::function<void()> onStart;

    bool webViewShouldStartLoadWithRequest(platform::WebView&, const platform::UrlRequest& request,
        platform::WebViewNavigationType type) override;
    void webViewDidStartLoad(platform::WebView&) override
    {
        events.push_back("start");
        if (onStart)
            onStart();
    }
    void webViewDidFinishLoad(platform::WebView&) override
    {
        events.push_back("finish");
        if (onFinish)
            onFinish();
    }
    void webViewDidFailLoadWithError(platform::WebView&, const platform::WebError& error) override
    {
        events.push_back("fail");
        errors.push_back(error);
    }
    int count(const std::string& event) const;
    std::vector<std::string> askedUrls() const;
};

class WebViewTest : public testsupport::UiTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A web view filling the window below the status bar, with `log_` as delegate.
    std::shared_ptr<platform::WebView> makeWebView(platform::Rect frame = {0, 20, 320, 460});
    // Runs the loop until the delegate has heard `finish` or `fail` `n` times in all.
    bool waitForLoads(int n = 1, double seconds = 20);

    std::shared_ptr<DelegateLog> log_;
    std::shared_ptr<platform::WebView> web_;
};

// The text pieces that start each line of the page, top to bottom.
std::vector<std::string> lineStarts(const platform::WebView& web);

}  // namespace webtest
