/*
 * Drives a `WebView` against a local HTTP server and checks redirects, errors, links, forms,
 * cookies, encodings and pictures. Each test registers its handlers, starts the server, loads an
 * address and runs the loop until the delegate log shows the end of the load; only then does it
 * read the page. Taps go through window coordinates worked out from the page's layout. Handlers
 * run on the server's threads, so what they share with the test is atomic or guarded by a mutex.
 * The last test loads its page from a string and needs no server.
 */
#include "platform/core/Files.h"
#include "platform/web/CookieStore.h"
#include "platform/net/Url.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/web/WebDocument.h"
#include "platform/web/WebInterfaceClasses.h"
#include "tests/platform/net/NetTestSupport.h"
#include "tests/platform/web/WebTestSupport.h"

#include <glib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

using namespace platform;
using namespace webtest;
using nettest::TestServer;

namespace {

class WebViewLoadTest : public WebViewTest {
protected:
    // Empty as long as no page has been shown, so it may be called before the first load ends.
    std::string pageText() const { return web_->document() ? WebDocument::textOf(web_->document()->body()) : ""; }

    // The window point of an element of the page.
    Point windowPointOf(const litehtml::element::ptr& element) const
    {
        Rect frame = WebDocument::frameOf(element);
        // Goes from page to view and then from view to window, because `input_` taps in window
        // coordinates. The result holds only for the current scroll position and scale, so scroll
        // first and ask for the point afterwards.
        return web_->convertPointToView(web_->viewPointFromPage(frame.center()), nullptr);
    }

    litehtml::element::ptr find(const std::string& selector) const
    {
        // Needs a loaded page, as the document is used without a check. The result is null when
        // nothing matches.
        return web_->document()->root()->select_one(selector);
    }
};

TEST_F(WebViewLoadTest, EveryRedirectHopIsShownToTheDelegateAndCanBeRefused)
{
    TestServer server;
    // Counted on the server's threads and read by the test, hence atomic.
    std::atomic<int> hopHits{0};
    std::atomic<int> finalHits{0};
    server.http().Get("/start", [](const httplib::Request&, httplib::Response& response) {
        response.status = 302;
        response.set_header("Location", "/hop/1");
    });
    server.http().Get("/hop/1", [&](const httplib::Request&, httplib::Response& response) {
        ++hopHits;
        response.status = 301;
        // An absolute address, where `/start` sends a relative one; both forms must resolve. The
        // port is read when the request arrives, by which time the server is running.
        response.set_header("Location", "http://127.0.0.1:" + std::to_string(server.port()) + "/final?x=1");
    });
    server.http().Get("/final", [&](const httplib::Request&, httplib::Response& response) {
        ++finalHits;
        response.set_content("<html><body><p>到达</p></body></html>", "text/html; charset=utf-8");
    });
    server.http().Get("/loop", [](const httplib::Request&, httplib::Response& response) {
        response.status = 302;
        response.set_header("Location", "/loop");
    });
    server.start();

    auto web = makeWebView();
    web->loadRequest(UrlRequest::requestWithUrl(server.url("/start")));
    EXPECT_TRUE(web->isLoading());
    ASSERT_TRUE(waitForLoads());
    EXPECT_EQ(log_->askedUrls(),
        (std::vector<std::string>{server.url("/start"), server.url("/hop/1"), server.url("/final?x=1")}));
    // The hops are part of one load: three questions, but a single start and a single finish.
    EXPECT_EQ(log_->events, (std::vector<std::string>{"ask", "start", "ask", "ask", "finish"}));
    EXPECT_EQ(web->request()->url, server.url("/final?x=1"));
    EXPECT_EQ(pageText(), "到达");
    EXPECT_FALSE(web->isLoading());

    // Refusing a hop stops the load before it is followed.
    log_ = std::make_shared<DelegateLog>();
    // A fresh log sets the counts back to zero, so the plain `waitForLoads()` below waits for this
    // load and not the earlier one.
    web->setDelegate(log_);
    log_->allow = [](const UrlRequest& r) { return r.url.find("/hop/") == std::string::npos; };
    hopHits = 0;
    finalHits = 0;
    web->loadRequest(UrlRequest::requestWithUrl(server.url("/start")));
    ASSERT_TRUE(waitForLoads());
    EXPECT_EQ(log_->events, (std::vector<std::string>{"ask", "start", "ask", "fail"}));
    ASSERT_EQ(log_->errors.size(), 1u);
    EXPECT_EQ(log_->errors[0].code, WebError::Code::FrameLoadInterrupted);
    EXPECT_EQ(log_->errors[0].failingUrl, server.url("/hop/1"));
    // No hits at all show that the delegate is asked before the hop is fetched, not after.
    EXPECT_EQ(hopHits, 0);
    EXPECT_EQ(finalHits, 0);
    EXPECT_EQ(pageText(), "到达");  // the page shown before stays

    // A loop ends after the bound.
    log_ = std::make_shared<DelegateLog>();
    web->setDelegate(log_);
    web->loadRequest(UrlRequest::requestWithUrl(server.url("/loop")));
    ASSERT_TRUE(waitForLoads());
    ASSERT_EQ(log_->errors.size(), 1u);
    EXPECT_EQ(log_->errors[0].code, WebError::Code::TooManyRedirects);
    // One question for the first address and one for each redirect followed. The redirect that
    // goes over the bound fails without a question.
    EXPECT_EQ(log_->count("ask"), 1 + WebView::kMaxRedirects);
}

TEST_F(WebViewLoadTest, ARefusedConnectionFails)
{
    // A port that was free a moment ago, closed again: nothing listens there.
    int port = 0;
    {
        // The port in the zeroed address is 0, which lets the system choose a free one;
        // `getsockname` then tells which it was.
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        close(fd);
    }
    auto web = makeWebView();
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    web->loadRequest(UrlRequest::requestWithUrl(url));
    ASSERT_TRUE(waitForLoads());
    EXPECT_EQ(log_->events, (std::vector<std::string>{"ask", "start", "fail"}));
    ASSERT_EQ(log_->errors.size(), 1u);
    EXPECT_EQ(log_->errors[0].code, WebError::Code::ConnectionFailure);
    EXPECT_EQ(log_->errors[0].failingUrl, url);
    EXPECT_FALSE(web->isLoading());

    // Addresses the view cannot load fail too; a refused one is not even started.
    log_->events.clear();
    // Clearing the events restarts the count for `waitForLoads()`. The errors are kept, which is
    // why the newest is read with `back()`.
    web->loadRequest(UrlRequest::requestWithUrl("ftp://127.0.0.1/x"));
    ASSERT_TRUE(waitForLoads());
    EXPECT_EQ(log_->errors.back().code, WebError::Code::UnsupportedUrl);
    log_->events.clear();
    log_->allow = [](const UrlRequest&) { return false; };
    web->loadRequest(UrlRequest::requestWithUrl(url));
    // The condition is never true, so this simply runs the loop for 0.05 seconds, giving an
    // unwanted start or failure time to show up in the log.
    runUntil([] { return false; }, 0.05);
    EXPECT_EQ(log_->events, (std::vector<std::string>{"ask"}));
    EXPECT_FALSE(web->isLoading());
}

TEST_F(WebViewLoadTest, ATapOnALinkNavigates)
{
    TestServer server;
    server.http().Get("/first", [](const httplib::Request&, httplib::Response& response) {
        // `second?from=1` is relative and must resolve against `/first` to `/second?from=1`. The
        // 600px margin puts the other link below the visible 460 points.
        response.set_content("<html><head><title>第一页</title></head><body>"
                             "<p>看下去：<a id='go' href='second?from=1'>下一页</a></p>"
                             "<p style='margin-top:600px'><a id='back' href='#go'>回到上面</a></p></body></html>",
            "text/html");
    });
    server.http().Get("/second", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content("<p>第二页 " + request.get_param_value("from") + "</p>", "text/html");
    });
    server.start();

    auto web = makeWebView();
    web->loadRequest(UrlRequest::requestWithUrl(server.url("/first")));
    ASSERT_TRUE(waitForLoads());
    EXPECT_EQ(web->pageTitle(), "第一页");

    // A link further down to an anchor of the page scrolls there.
    auto back = find("#back");
    ASSERT_TRUE(back);
    // Brings the lower link into view before its window point is worked out; a tap outside the
    // view would not reach it.
    web->setContentOffset({0, 520});
    input_->tap(windowPointOf(back));
    // Waits for the position rather than for a load, since a jump within the page reports neither
    // `finish` nor `fail`.
    runUntil([&] { return web->contentOffset().y < 100; }, 1);
    EXPECT_LT(web->contentOffset().y, 100);
    EXPECT_EQ(log_->asked.back().type, WebViewNavigationType::LinkClicked);

    auto link = find("#go");
    ASSERT_TRUE(link);
    input_->tap(windowPointOf(link));
    // Two in all: the first page and this one. The anchor tap was asked about but added nothing to
    // this count.
    ASSERT_TRUE(waitForLoads(2));
    EXPECT_EQ(log_->asked.back().request.url, server.url("/second?from=1"));
    EXPECT_EQ(log_->asked.back().type, WebViewNavigationType::LinkClicked);
    EXPECT_EQ(log_->events.back(), "finish");
    EXPECT_EQ(pageText(), "第二页 1");
}

TEST_F(WebViewLoadTest, AFormSentByGetPutsItsFieldsInTheAddress)
{
    TestServer server;
    std::mutex mutex;
    std::string query;
    server.http().Get("/find", [](const httplib::Request&, httplib::Response& response) {
        // The hidden value holds a space and an ampersand, which must be encoded to survive in an
        // address. The submit button has no name, so it must add no field.
        response.set_content("<form action='/search#results'><input type='hidden' name='k' value='中 文&amp;'>"
                             "<input type='text' name='n' value='7'><input type='submit' id='go'></form>",
            "text/html");
    });
    server.http().Get("/search", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        query = request.get_param_value("k") + "|" + request.get_param_value("n");
        response.set_content("<p>结果</p>", "text/html");
    });
    server.start();

    auto web = makeWebView();
    web->loadRequest(UrlRequest::requestWithUrl(server.url("/find?old=1")));
    ASSERT_TRUE(waitForLoads());
    auto button = find("#go");
    ASSERT_TRUE(button);
    EXPECT_EQ(WebDocument::textOf(button), "提交");  // a submit button without a value
    input_->tap(windowPointOf(button));
    ASSERT_TRUE(waitForLoads(2));
    // The form's fields replace everything after the path: `old=1` from the page's address and
    // `#results` from the action are both gone. The space becomes `+`, the ampersand `%26`, and
    // the Chinese characters their UTF-8 bytes.
    EXPECT_EQ(log_->asked.back().request.url, server.url("/search?k=%E4%B8%AD+%E6%96%87%26&n=7"));
    EXPECT_EQ(log_->asked.back().request.httpMethod, "GET");
    EXPECT_EQ(log_->asked.back().type, WebViewNavigationType::FormSubmitted);
    std::lock_guard lock(mutex);
    // The server decodes the address back to exactly what the form held.
    EXPECT_EQ(query, "中 文&|7");
}

TEST_F(WebViewLoadTest, APageFromTheNetworkReachesNoFileOfTheDevice)
{
    testsupport::TempDir folder;
    writeJpeg(folder.file("secret.jpg"), 40, 40, 200, 0, 0);
    files::writeFileAtomically(folder.file("secret.html"), "<p>secret</p>");
    std::string picture = Url::fileUrl(folder.file("secret.jpg")).text();
    std::string page = Url::fileUrl(folder.file("secret.html")).text();
    TestServer server;
    server.http().Get("/page", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content("<img id='pic' src='" + picture + "'><a id='link' href='" + page + "'>本地</a>",
            "text/html");
    });
    server.http().Get("/moved", [&](const httplib::Request&, httplib::Response& response) {
        response.status = 302;
        response.set_header("Location", page);
    });
    server.start();

    auto web = makeWebView();
    web->loadRequest(UrlRequest::requestWithUrl(server.url("/page")));
    ASSERT_TRUE(waitForLoads());
    // No state at all, not even a failed one: the picture's address was never taken up as a
    // resource.
    EXPECT_FALSE(web->resources().state(picture));
    input_->tap(windowPointOf(find("#link")));
    // A refused tap produces no event to wait for, so the loop runs for a moment before the counts
    // are checked.
    runUntil([] { return false; }, 0.1);
    // Still only the question for the page itself; the link to the file does not get as far as the
    // delegate.
    EXPECT_EQ(log_->count("ask"), 1);
    EXPECT_EQ(pageText(), "本地");

    web->loadRequest(UrlRequest::requestWithUrl(server.url("/moved")));
    ASSERT_TRUE(waitForLoads(2));
    // A redirect must not open the way that a link is denied, so the hop to a file address ends
    // the load with an error.
    EXPECT_EQ(log_->errors.back().code, WebError::Code::UnsupportedUrl);
    EXPECT_NE(pageText(), "secret");

    // The app's own file pages may use files.
    web->loadRequest(UrlRequest::requestWithUrl(page));
    ASSERT_TRUE(waitForLoads(3));
    EXPECT_EQ(pageText(), "secret");
    // The folder is the base address, against which the bare name resolves to the same address as
    // `picture`. This time it does load.
    web->loadHTMLString("<img src='secret.jpg'>", Url::fileUrl(folder.path(), true).text());
    ASSERT_TRUE(waitForLoads(4));
    EXPECT_EQ(web->resources().state(picture), WebResources::State::Loaded);
}

TEST_F(WebViewLoadTest, TheOwnerMayDropTheViewInsideItsCallbacks)
{
    TestServer server;
    server.http().Get("/start", [](const httplib::Request&, httplib::Response& response) {
        response.status = 302;
        response.set_header("Location", "/end");
    });
    server.http().Get("/end", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<img src='/none.jpg'><p>end</p>", "text/html");
    });
    server.start();

    // Dropped when the load starts, when a hop is asked about, when it ends.
    for (int when = 0; when < 3; ++when) {
        SCOPED_TRACE(when);
        log_ = std::make_shared<DelegateLog>();
        // Only a weak pointer is kept here, so that the test does not keep alive the view whose
        // end it wants to see.
        std::weak_ptr<WebView> weak = makeWebView();
        // Both owners have to let go, the window and the fixture. The check makes a second call
        // harmless.
        auto drop = [this] {
            if (web_) {
                web_->removeFromSuperview();
                web_.reset();
            }
        };
        if (when == 0)
            log_->onStart = drop;
        if (when == 1)
            log_->allow = [&](const UrlRequest& r) {
                // Only the hop is meant: the question for `/start` comes first and must leave the
                // view alone. The answer is still yes, so the view has gone although the load was
                // allowed.
                if (r.url.find("/end") != std::string::npos)
                    drop();
                return true;
            };
        if (when == 2)
            log_->onFinish = drop;
        web_->loadRequest(UrlRequest::requestWithUrl(server.url("/start")));
        // The view must really be destroyed; if a pending load kept a strong reference, this would
        // time out.
        ASSERT_TRUE(runUntil([&] { return weak.expired(); }));
        // Leaves time for replies still under way to arrive after the view has gone. They must do
        // no harm and report no failure to the delegate.
        runUntil([] { return false; }, 0.2);
        EXPECT_EQ(log_->count("fail"), 0);
    }
}

TEST_F(WebViewLoadTest, PagesInGbkAreReadAsChinese)
{
    // Takes the length from `written` rather than from a terminator, and frees the buffer GLib
    // allocated after copying it.
    auto gbk = [](const std::string& utf8) {
        gsize written = 0;
        gchar* converted = g_convert(utf8.c_str(), -1, "GBK", "UTF-8", nullptr, &written, nullptr);
        std::string bytes(converted, written);
        g_free(converted);
        return bytes;
    };
    TestServer server;
    server.http().Get("/header", [&](const httplib::Request&, httplib::Response& response) {
        // Here only the response header names the encoding; in the next page only the `meta` tag
        // inside the bytes does.
        response.set_content(gbk("<p>杂志阅读</p>"), "text/html; charset=GBK");
    });
    server.http().Get("/meta", [&](const httplib::Request&, httplib::Response& response) {
        // The tag says gb2312 while the bytes are GBK. GBK extends GB2312, so reading such a page
        // as GBK loses nothing.
        response.set_content(
            gbk("<html><head><meta http-equiv='Content-Type' content='text/html; charset=gb2312'></head>"
                "<body><p>中国国家地理</p></body></html>"),
            "text/html");
    });
    server.http().Get("/broken", [&](const httplib::Request&, httplib::Response& response) {
        // Neither 0xFF nor 0xFE can occur in UTF-8, and no encoding is declared.
        response.set_content(std::string("<p>ok \xff\xfe end</p>"), "text/html");
    });
    server.start();

    auto web = makeWebView();
    web->loadRequest(UrlRequest::requestWithUrl(server.url("/header")));
    ASSERT_TRUE(waitForLoads());
    EXPECT_EQ(pageText(), "杂志阅读");
    web->loadRequest(UrlRequest::requestWithUrl(server.url("/meta")));
    ASSERT_TRUE(waitForLoads(2));
    EXPECT_EQ(pageText(), "中国国家地理");
    // Bytes that are no text at all still give a page.
    web->loadRequest(UrlRequest::requestWithUrl(server.url("/broken")));
    ASSERT_TRUE(waitForLoads(3));
    // Only the start is compared, as the text that stands for the bad bytes is left open. It must
    // be valid UTF-8 all the same.
    EXPECT_EQ(pageText().substr(0, 3), "ok ");
    EXPECT_TRUE(g_utf8_validate(pageText().c_str(), -1, nullptr));
}

TEST_F(WebViewLoadTest, PicturesOverHttpArriveLaterAndThePageIsLaidOutAgain)
{
    TestServer server;
    testsupport::TempDir folder;
    writeJpeg(folder.file("p.jpg"), 200, 150, 30, 160, 60);
    std::string jpeg = *files::readFile(folder.file("p.jpg"));
    // Holds back the picture's reply, so that the test can look at the page while the picture is
    // still missing.
    std::atomic<bool> release{false};
    server.http().Get("/page", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<body style='margin:0'><img id='pic' src='/p.jpg'><p id='after'>图片下面</p></body>",
            "text/html");
    });
    server.http().Get("/p.jpg", [&](const httplib::Request&, httplib::Response& response) {
        server.waitUntil([&] { return release.load(); });
        response.set_content(jpeg, "image/jpeg");
    });
    server.start();

    auto web = makeWebView();
    web->loadRequest(UrlRequest::requestWithUrl(server.url("/page")));
    // Waits for the document and not for `finish`, which cannot come before the picture is
    // released.
    ASSERT_TRUE(runUntil([&] { return web->document() != nullptr; }));
    // The page shows at once; the load goes on until its picture is in.
    EXPECT_TRUE(web->isLoading());
    EXPECT_EQ(log_->count("finish"), 0);
    double before = WebDocument::frameOf(find("#after")).origin.y;
    // No space is kept for a picture of unknown size, so the paragraph is still near the top.
    EXPECT_LT(before, 50);

    release = true;
    // The flag has to be set first: waking makes the waiting handler look at it again.
    server.wake();
    ASSERT_TRUE(waitForLoads());
    EXPECT_EQ(log_->events.back(), "finish");
    // The tag gives no size, so the picture takes its own 200 x 150 and pushes the paragraph to
    // 150 or below.
    EXPECT_EQ(WebDocument::frameOf(find("#pic")).size.width, 200);
    EXPECT_GE(WebDocument::frameOf(find("#after")).origin.y, 150);
    render();
    // The view starts 20 points down and the page has no margin, so window (150, 40) is the
    // picture's (150, 20). In that row the band is centred on 20 * 200 / 150 = 26 and reaches less
    // than 20 to each side, far from 150. The colour there is close to the full 30, 160, 60.
    uint32_t p = pixel(150, 20 + 20);  // off the picture's dark band
    EXPECT_GT(testsupport::green(p), 120);
    EXPECT_LT(testsupport::red(p), 80);
}

TEST_F(WebViewLoadTest, CookiesGoBackToTheSiteUntilCleared)
{
    TestServer server;
    server.http().Get("/set", [](const httplib::Request&, httplib::Response& response) {
        // The cookie comes with the redirect itself, not with a page that is shown.
        response.set_header("Set-Cookie", "session=s1; Path=/");
        response.status = 302;
        response.set_header("Location", "/show");
    });
    server.http().Get("/show", [](const httplib::Request& request, httplib::Response& response) {
        // The page repeats the Cookie header it was sent, so its text tells which cookies the view
        // returned.
        response.set_content("<p>" + request.get_header_value("Cookie") + "</p>", "text/html");
    });
    server.start();

    auto web = makeWebView();
    // The cookie set by a redirect hop goes with the next hop already.
    web->loadRequest(UrlRequest::requestWithUrl(server.url("/set")));
    ASSERT_TRUE(waitForLoads());
    EXPECT_EQ(pageText(), "session=s1");

    WebView::clearCookies();
    web->loadRequest(UrlRequest::requestWithUrl(server.url("/show")));
    ASSERT_TRUE(waitForLoads(2));
    // Without a cookie the header is missing and the paragraph is empty.
    EXPECT_EQ(pageText(), "");
}

// A stand-in for the microblog service's sign-in page.
struct SignInService {
    TestServer server;
    // Guards `posted`, `contentType` and `cookie`, which the POST handler writes on a server
    // thread and the tests read.
    std::mutex mutex;
    httplib::Params posted;
    std::string contentType;
    std::string cookie;
    // Each test sets this before the form is sent; the POST handler answers with it as the
    // Location.
    std::string redirect;

    SignInService()
    {
        server.http().Get("/oauth2/authorize", [](const httplib::Request&, httplib::Response& response) {
            // The path covers the address the form is posted to, so the cookie has to come back
            // with the POST.
            response.set_header("Set-Cookie", "csrf=t0k3n; Path=/oauth2");
            // Two submit buttons share the name `action`, which shows whether only the pressed one
            // is sent. The checkbox starts unchecked, and would then be left out of the form's
            // data.
            response.set_content(R"(<html><head>
<meta name="viewport" content="width=device-width, initial-scale=1.0">
<title>授权</title></head><body>
<form action="/oauth2/authorize" method="post">
<input type="hidden" name="client_id" value="4141">
<input type="hidden" name="redirect_uri" value="http://">
<p>帐号 <input type="text" name="userId" id="user" placeholder="邮箱/手机号"></p>
<p>密码 <input type="password" name="passwd" id="pass"></p>
<p><label><input type="checkbox" name="remember" id="remember" value="1">记住我</label></p>
<p><input type="submit" id="ok" name="action" value="登录"> <input type="submit" name="action" value="取消"></p>
</form></body></html>)",
                "text/html; charset=utf-8");
        });
        server.http().Post("/oauth2/authorize", [this](const httplib::Request& request, httplib::Response& response) {
            {
                // The inner block releases the lock before the reply is put together.
                std::lock_guard lock(mutex);
                posted = request.params;
                contentType = request.get_header_value("Content-Type");
                cookie = request.get_header_value("Cookie");
            }
            response.status = 302;
            response.set_header("Location", redirect);
        });
        server.http().Get("/callback", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<p>ok</p>", "text/html");
        });
        server.start();
    }
};

TEST_F(WebViewLoadTest, TheSignInFormIsPostedWithWhatWasTyped)
{
    SignInService service;
    service.redirect = service.server.url("/callback?code=5a6b7c&state=x");
    // The width of 280 matches the width in the script below, and the layout width is derived from
    // it.
    auto web = makeWebView({10, 40, 280, 400});
    web->loadRequest(UrlRequest::requestWithUrl(service.server.url("/oauth2/authorize?client_id=4141")));
    ASSERT_TRUE(waitForLoads());
    // The dialog's script once the page is in.
    auto result = web->evaluateScript(
        "document.getElementsByName(\"viewport\")[0].content = \"width=280.000000, initial-scale=0.85, "
        "minimum-scale=0.85, maximum-scale=0.85, user-scalable=no\"");
    // `supported` tells that the script was recognised; a script that is not understood would
    // leave the viewport as it was.
    EXPECT_TRUE(result.supported);
    EXPECT_DOUBLE_EQ(web->pageScale(), 0.85);
    // 280 / 0.85 is 329.4, of which the whole 329 are used.
    EXPECT_EQ(web->document()->layoutWidth(), 329);  // the view's 280 points at 0.85
    render();
    keepPng("sign-in-page");

    // The tap gives the field the focus; what is typed afterwards goes there until another field
    // is tapped.
    input_->tap(windowPointOf(find("#user")));
    input_->typeText("reader@例子.cn");
    input_->tap(windowPointOf(find("#pass")));
    // The ampersand, space, plus and percent sign each have a meaning in form encoding, so a
    // missed escape would change the password. Backspace takes the final `x` away again.
    input_->typeText("p&ss w0rd+%x");
    input_->press(Key::Backspace);
    input_->tap(windowPointOf(find("#remember")));
    render();
    keepPng("sign-in-typed");
    input_->tap(windowPointOf(find("#ok")));
    ASSERT_TRUE(waitForLoads(2));

    std::lock_guard lock(service.mutex);
    auto value = [&](const std::string& name) {
        // A missing field reads as `(none)`, which keeps it apart from one sent empty.
        auto found = service.posted.find(name);
        return found == service.posted.end() ? std::string("(none)") : found->second;
    };
    EXPECT_EQ(value("client_id"), "4141");
    EXPECT_EQ(value("redirect_uri"), "http://");
    EXPECT_EQ(value("userId"), "reader@例子.cn");
    EXPECT_EQ(value("passwd"), "p&ss w0rd+%");
    EXPECT_EQ(value("remember"), "1");
    EXPECT_EQ(value("action"), "登录");  // the button pressed, not the other
    EXPECT_EQ(service.posted.count("action"), 1u);
    EXPECT_EQ(service.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(service.cookie, "csrf=t0k3n");

    // The form submission, then the redirect to the address with the code.
    ASSERT_GE(log_->asked.size(), 3u);
    // Submission and redirect are the last two of at least three questions, so the submission is
    // the one before the last.
    const auto& submitted = log_->asked[log_->asked.size() - 2];
    EXPECT_EQ(submitted.type, WebViewNavigationType::FormSubmitted);
    EXPECT_EQ(submitted.request.httpMethod, "POST");
    EXPECT_EQ(log_->asked.back().request.url, service.redirect);
    // A redirect that follows a form counts as neither a submission nor a click.
    EXPECT_EQ(log_->asked.back().type, WebViewNavigationType::Other);
    EXPECT_EQ(log_->events.back(), "finish");
}

TEST_F(WebViewLoadTest, TheRedirectToTheBareRedirectAddressIsShownThenFails)
{
    SignInService service;
    // There is a query but no host, so nothing can be connected to, yet the query holds what the
    // app needs to read.
    service.redirect = "http://?code=21330";
    auto web = makeWebView();
    web->loadRequest(UrlRequest::requestWithUrl(service.server.url("/oauth2/authorize")));
    ASSERT_TRUE(waitForLoads());
    input_->tap(windowPointOf(find("#user")));
    input_->typeText("u");
    // Return in a field submits the form through its first button.
    input_->press(Key::Return);
    // The second end is a failure this time; `waitForLoads` counts both kinds.
    ASSERT_TRUE(waitForLoads(2));
    // The delegate is given the address unchanged before the load fails, so it can still read the
    // code from it.
    EXPECT_EQ(log_->asked.back().request.url, "http://?code=21330");
    ASSERT_EQ(log_->errors.size(), 1u);
    EXPECT_EQ(log_->errors[0].code, WebError::Code::BadUrl);
    std::lock_guard lock(service.mutex);
    EXPECT_EQ(service.posted.find("action")->second, "登录");
}

TEST_F(WebViewLoadTest, InterfaceFilesMayNameTheWebView)
{
    // Called twice on purpose: registering the classes again must do no harm.
    registerWebInterfaceClasses();
    registerWebInterfaceClasses();
    addInterfaceFile("PageScreen", R"({"objects": [{"class": "View", "frame": [0, 0, 320, 460], "subviews": [
        {"class": "WebView", "id": "web", "frame": [0, 44, 320, 416], "scalesPageToFit": true}]}]})");
    auto loaded = InterfaceFile::load("PageScreen", nullptr);
    ASSERT_TRUE(loaded) << loaded.error();
    auto root = loaded.first<View>();
    ASSERT_TRUE(root);
    ASSERT_EQ(root->subviews().size(), 1u);
    // The file's `WebView` must come out as the real class and not as a plain `View`.
    auto web = std::dynamic_pointer_cast<WebView>(root->subviews()[0]);
    ASSERT_TRUE(web);
    EXPECT_EQ(web->frame(), (Rect{0, 44, 320, 416}));
    // This view comes from the file and not from `makeWebView`, so its delegate is set by hand and
    // `web_` stays null. For the same reason `pageText()` is of no use here and the body is read
    // directly.
    web->setDelegate(log_);
    window_->addSubview(root);
    web->loadHTMLString("<p>界面文件里的网页</p>", "");
    ASSERT_TRUE(waitForLoads());
    EXPECT_EQ(WebDocument::textOf(web->document()->body()), "界面文件里的网页");
    // The file's scalesPageToFit: a page without a viewport is laid out 980 wide and shown at the view's width.
    EXPECT_TRUE(web->scalesPageToFit());
    // 320 / 980 is about 0.327; the tolerance leaves room for rounding.
    EXPECT_NEAR(web->pageScale(), 320.0 / 980, 0.01);
}

}  // namespace
