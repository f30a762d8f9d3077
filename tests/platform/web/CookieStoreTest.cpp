#include "platform/web/CookieStore.h"

#include "platform/core/Clock.h"
#include "tests/support/TestSupport.h"

using namespace platform;

namespace {

class CookieStoreTest : public testsupport::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        clock_ = useVirtualTime();
        store_.clear();
    }
    std::shared_ptr<ManualClock> clock_;
    CookieStore store_;
};

Url url(const char* text) { return *Url::parse(text); }

TEST_F(CookieStoreTest, JoinedHeadersAreSplitAtCookiesNotDates)
{
    auto parts = splitSetCookieHeader("a=1; Expires=Wed, 09 Jun 2100 10:18:14 GMT; Path=/, b=2, c=3; HttpOnly");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], "a=1; Expires=Wed, 09 Jun 2100 10:18:14 GMT; Path=/");
    EXPECT_EQ(parts[1], "b=2");
    EXPECT_EQ(parts[2], "c=3; HttpOnly");
}

TEST_F(CookieStoreTest, CookiesGoBackToTheirHostAndPathOnly)
{
    store_.setCookiesFromHeader(url("http://login.example.com/oauth2/authorize"),
        "sid=abc; Path=/, lang=zh, wide=1; Domain=.example.com, other=x; Domain=evil.test");
    // Without a Path the cookie belongs to the folder of the address that set it.
    EXPECT_EQ(store_.cookieHeaderForUrl(url("http://login.example.com/")), "sid=abc");
    EXPECT_EQ(store_.cookieHeaderForUrl(url("http://login.example.com/oauth2x")), "sid=abc");
    EXPECT_EQ(store_.cookieHeaderForUrl(url("http://login.example.com/oauth2/x")), "lang=zh; wide=1; sid=abc");
    EXPECT_EQ(store_.cookieHeaderForUrl(url("http://api.example.com/oauth2/x")), "wide=1");
    EXPECT_FALSE(store_.cookieHeaderForUrl(url("http://evil.test/")));
    EXPECT_FALSE(store_.cookieHeaderForUrl(url("http://example.org/")));

    store_.setCookiesFromHeader(url("https://secure.example.com/"), "s=1; Secure");
    EXPECT_FALSE(store_.cookieHeaderForUrl(url("http://secure.example.com/")));
    EXPECT_EQ(store_.cookieHeaderForUrl(url("https://secure.example.com/")), "s=1");

    store_.clear();
    EXPECT_TRUE(store_.allCookies().empty());
    EXPECT_FALSE(store_.cookieHeaderForUrl(url("http://login.example.com/")));
}

TEST_F(CookieStoreTest, ExpiryReplacementAndDeletion)
{
    Url site = url("http://h.example/");
    store_.setCookiesFromHeader(site, "a=1; Max-Age=60");
    store_.setCookiesFromHeader(site, "b=1");
    store_.setCookiesFromHeader(site, "b=2");
    EXPECT_EQ(store_.cookieHeaderForUrl(site), "a=1; b=2");
    clock_->advance(61);
    EXPECT_EQ(store_.cookieHeaderForUrl(site), "b=2");
    // A date in the past deletes the cookie.
    store_.setCookiesFromHeader(site, "b=gone; Expires=Thu, 01 Jan 1970 00:00:00 GMT");
    EXPECT_FALSE(store_.cookieHeaderForUrl(site));
}

}  // namespace
