/*
 * Runs the web page screen inside the whole app against the sample server. Each test launches the
 * app and pushes the screen through open(), which moves virtual time only, so a delayed page is
 * still on its way when it returns. waitFor() then spends real time until loading ends. The cases
 * cover a page that arrives, addresses that fail and a screen left in mid-load.
 */
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/web/WebView.h"
#include "storefront/WebViewController.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;

namespace {

class WebViewControllerTest : public testsupport::AppTest {
protected:
    std::shared_ptr<WebViewController> open(const std::string& url)
    {
        auto screen = ViewController::create<WebViewController>("WebViewController", url);
        navigation().pushViewController(screen, true);
        advance(0.5);
        return screen;
    }
    std::string page(const std::string& name) const { return server_->baseUrl() + "/pages/" + name + ".html"; }
};

TEST_F(WebViewControllerTest, ShowsTheLinkUnderItsBarWithTheSpinnerTurningWhileItLoads)
{
    launch();
    // Set before open() sends the request, so that the checks below meet the page still loading.
    server_->switches().setDelay(0.4, "/pages/");
    auto screen = open(page("summer-reading"));
    ASSERT_EQ(topViewController(), screen);
    // The message is evaluated only when the check fails, so the error is dereferenced only when
    // there is one.
    EXPECT_FALSE(screen->viewLoadError()) << *screen->viewLoadError();
    ASSERT_TRUE(screen->web());
    EXPECT_TRUE(screen->web()->scalesPageToFit());
    EXPECT_TRUE(views::withText(*navigation().view(), "活动"));

    const auto& spinner = screen->activityIndicatorView();
    ASSERT_TRUE(spinner);
    EXPECT_EQ(spinner->style(), ActivityIndicatorView::Style::Gray);
    EXPECT_EQ(spinner->bounds().size, (Size{32, 32}));
    EXPECT_EQ(spinner->center(), screen->view()->bounds().center());
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_TRUE(views::isVisible(*spinner));
    render();
    keepPng("web-page-loading");
    // It shows on the white page: some of its spokes are dark.
    int darkest = 255;
    Point centre = spinner->convertPointToView(spinner->bounds().center(), nullptr);
    // Half-point steps are single pixels at scale 2. One sample with green below 160 is enough, as
    // pure white gives 255.
    for (double dx = -10; dx <= 10; dx += 0.5)
        for (double dy = -10; dy <= 10; dy += 0.5)
            darkest = std::min(darkest, testsupport::green(pixel(centre.x + dx, centre.y + dy)));
    EXPECT_LT(darkest, 160);

    ASSERT_TRUE(waitFor([&] { return !screen->web()->isLoading(); }));
    advance(0.1);
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_FALSE(views::isVisible(*spinner));
    EXPECT_NE(screen->web()->pageTitle(), "");
    render();
    keepPng("web-page");

    // The back button pops it.
    tap(22, 42);
    EXPECT_EQ(navigation().viewControllers().size(), 1u);
}

TEST_F(WebViewControllerTest, TheSpinnerStopsWhenThePageCannotBeHad)
{
    launch();
    for (const std::string& url : {std::string("http://127.0.0.1:1/closed.html"), std::string("not a link")}) {
        SCOPED_TRACE(url);
        auto screen = open(url);
        const auto& spinner = screen->activityIndicatorView();
        ASSERT_TRUE(waitFor([&] { return !screen->web()->isLoading(); }));
        advance(0.1);
        EXPECT_FALSE(spinner->isAnimating());
        EXPECT_FALSE(views::isVisible(*spinner));
        // Back to the root without animation, so the second address starts from the same stack.
        navigation().popViewControllerAnimated(false);
        advance(0.5);
    }
}

TEST_F(WebViewControllerTest, LeftWhileLoadingItStopsTheLoadAndHearsNothingMore)
{
    launch();
    server_->switches().setDelay(0.5, "/pages/");
    auto screen = open(page("tech-expo"));
    // Keeps the web view alive past its controller, so it can still be questioned afterwards.
    std::shared_ptr<WebView> web = screen->web();
    ASSERT_TRUE(web->isLoading());
    std::weak_ptr<WebViewController> weak = screen;
    // With the test's own reference gone, weak can expire once the pop has finished.
    screen.reset();
    navigation().popViewControllerAnimated(true);
    advance(0.5);
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(web->delegate());
    EXPECT_FALSE(web->isLoading());
    // 0.8 s of real time outlasts the 0.5 s delay, so a late answer would show below.
    settle(0.8);
    advance(0.5);
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->pageTitle(), "");
}

}  // namespace
