#include "platform/web/CookieStore.h"

#include "platform/net/Url.h"
#include "tests/platform/net/NetTestSupport.h"

#include <curl/curl.h>
#include <gmock/gmock.h>

#include <ctime>

using namespace platform;
using ::testing::IsEmpty;

namespace {

// The cookie rules, as the web views' transfers live them: every request
// goes through the store's jar to a loopback server that sets the cookies
// it is asked to and answers with the Cookie header it got. The test's host
// names all point at that server.
class CookieStoreTest : public testsupport::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        server_.http().Get(R"(/.*)", [](const httplib::Request& request, httplib::Response& response) {
            auto count = request.get_param_value_count("set");
            for (size_t i = 0; i < count; ++i)
                response.headers.emplace("Set-Cookie", request.get_param_value("set", i));
            response.set_content(request.get_header_value("Cookie"), "text/plain");
        });
        ASSERT_TRUE(server_.start());
        store_.clear();
    }

    // The Cookie header a GET of `hostAndPath` sent, and
    // a reply that sets `setCookies` (for the requests after it).
    std::string visit(const std::string& hostAndPath, const std::vector<std::string>& setCookies = {})
    {
        std::string scheme = "http://";
        std::string host = hostAndPath.substr(0, hostAndPath.find('/'));
        std::string path = hostAndPath.substr(host.size());
        std::string url = scheme + host + ":" + std::to_string(server_.port()) + path;
        for (size_t i = 0; i < setCookies.size(); ++i)
            url += (i == 0 ? "?set=" : "&set=") + formUrlEncode(setCookies[i]);
        CURL* easy = curl_easy_init();
        store_.jar()->attach(easy);
        std::string resolve = host + ":" + std::to_string(server_.port()) + ":127.0.0.1";
        curl_slist* hosts = curl_slist_append(nullptr, resolve.c_str());
        std::string body;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_RESOLVE, hosts);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t n, void* out) {
            static_cast<std::string*>(out)->append(data, size * n);
            return size * n;
        });
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        EXPECT_EQ(curl_easy_perform(easy), CURLE_OK) << url;
        curl_easy_cleanup(easy);
        curl_slist_free_all(hosts);
        return body;
    }

    std::optional<Cookie> find(const std::string& name) const
    {
        for (const auto& cookie : store_.allCookies())
            if (cookie.name == name)
                return cookie;
        return std::nullopt;
    }

    nettest::TestServer server_;
    CookieStore store_;
};

TEST_F(CookieStoreTest, CookiesGoBackToTheirHostAndPathOnly)
{
    visit("login.example.com/oauth2/authorize",
        {"sid=abc; Path=/", "lang=zh", "wide=1; Domain=.example.com", "other=x; Domain=evil.test"});
    // Without a Path the cookie belongs to the folder of the address that set it.
    EXPECT_EQ(visit("login.example.com/"), "sid=abc");
    EXPECT_EQ(visit("login.example.com/oauth2x"), "sid=abc");
    EXPECT_EQ(visit("login.example.com/oauth2/x"), "lang=zh; wide=1; sid=abc");
    EXPECT_EQ(visit("api.example.com/oauth2/x"), "wide=1");
    EXPECT_EQ(visit("evil.test/"), "");
    EXPECT_EQ(visit("example.org/"), "");
    ASSERT_TRUE(find("lang"));
    EXPECT_TRUE(find("lang")->hostOnly);
    EXPECT_FALSE(find("wide")->hostOnly);
    EXPECT_EQ(find("wide")->domain, "example.com");
    EXPECT_FALSE(find("other"));

    // A page that is not secure cannot set a secure cookie, and a secure
    // cookie the jar holds is not sent to it.
    visit("secure.example.com/", {"s=1; Secure"});
    EXPECT_FALSE(find("s"));
    {
        CURL* easy = curl_easy_init();
        store_.jar()->attach(easy);
        curl_easy_setopt(easy, CURLOPT_COOKIELIST, "secure.example.com\tFALSE\t/\tTRUE\t0\ts\t1");
        curl_easy_cleanup(easy);
    }
    ASSERT_TRUE(find("s"));
    EXPECT_TRUE(find("s")->secure);
    EXPECT_EQ(visit("secure.example.com/"), "");

    store_.clear();
    EXPECT_THAT(store_.allCookies(), IsEmpty());
    EXPECT_EQ(visit("login.example.com/"), "");
}

TEST_F(CookieStoreTest, ExpiryReplacementAndDeletion)
{
    visit("h.example/", {"a=1; Max-Age=60"});
    visit("h.example/", {"b=1"});
    visit("h.example/", {"b=2"});
    // Of cookies of the same path, the newest goes first (curl's order).
    EXPECT_EQ(visit("h.example/"), "b=2; a=1");
    ASSERT_TRUE(find("a") && find("a")->expires);
    EXPECT_NEAR(*find("a")->expires, static_cast<double>(std::time(nullptr)) + 60, 5);
    EXPECT_FALSE(find("b")->expires);  // for the session
    // A date in the past deletes the cookie, and so does a Max-Age of 0.
    visit("h.example/", {"b=gone; Expires=Thu, 01 Jan 1970 00:00:00 GMT"});
    EXPECT_EQ(visit("h.example/"), "a=1");
    visit("h.example/", {"a=0; Max-Age=0"});
    EXPECT_EQ(visit("h.example/"), "");
}

TEST_F(CookieStoreTest, EveryCookieOfAReplyCountsADatesCommaIncluded)
{
    visit("h.example/", {"a=1; Expires=Wed, 09 Jun 2100 10:18:14 GMT; Path=/", "b=2", "c=3; HttpOnly"});
    EXPECT_EQ(visit("h.example/"), "c=3; b=2; a=1");
    ASSERT_TRUE(find("a") && find("a")->expires);
    EXPECT_EQ(*find("a")->expires, 4116219494.0);  // 2100-06-09 10:18:14 GMT
    EXPECT_TRUE(find("c")->httpOnly);
}

TEST_F(CookieStoreTest, DeletingOneCookieKeepsTheOthers)
{
    visit("h.example/", {"a=1", "b=2"});
    visit("api.example.com/", {"a=3"});
    store_.deleteCookie("h.example", "/", "a");
    EXPECT_EQ(visit("h.example/"), "b=2");
    EXPECT_EQ(visit("api.example.com/"), "a=3");
}

}  // namespace
