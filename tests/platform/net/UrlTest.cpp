/*
 * Checks address parsing, resolving a reference against a base, and the percent and form
 * encodings. The first test takes each table row through parse, resolve and a comparison of the
 * full text, then tries inputs that must be refused. The second looks at one address part by part
 * and at the file address helpers, which must give back the path they were made from.
 */
#include "platform/net/Url.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(UrlTest, ReferencesResolveLikeABrowserDoes)
{
    struct Case {
        const char* base;
        const char* reference;
        const char* expected;
    };
    // In the first row the base path /a/b loses its last segment to become /a/, ".." climbs to /,
    // and the result is /d; the base's own query goes. An empty reference keeps the base's query
    // but drops its fragment.
    const Case cases[] = {
        {"http://h:8080/a/b?c", "../d?e#f", "http://h:8080/d?e#f"},
        {"http://h:8080/a/b?c", "d", "http://h:8080/a/d"},
        {"http://h:8080/a/b?c", "/x/./y/../z", "http://h:8080/x/z"},
        {"http://h:8080/a/b?c", "?q=1", "http://h:8080/a/b?q=1"},
        {"http://h:8080/a/b?c", "#top", "http://h:8080/a/b?c#top"},
        {"http://h:8080/a/b?c", "//other/x", "http://other/x"},
        {"http://h/", "p ic.jpg", "http://h/p%20ic.jpg"},
        {"http://h/", "/中", "http://h/%E4%B8%AD"},
        {"file:///data/issue%207/articlemisc/120/", "a1b2c3d4.jpg", "file:///data/issue%207/articlemisc/120/a1b2c3d4.jpg"},
        // Other schemes are kept as they are written: a page script's own addresses.
        {"file:///x/", "image++file:///x/y.jpg", "image++file:///x/y.jpg"},
        {"file:///x/", "jsbridge://call?x=1", "jsbridge://call?x=1"},
        {"http://h/a", "image++file:///a b/中.jpg", "image++file:///a b/中.jpg"},
        // A web address without a host is kept as written: the sign-in's redirect to "http://" carries the code.
        {"http://h/a", "http://?code=abc&x=1", "http://?code=abc&x=1"},
        {"http://h/a?q#f", "", "http://h/a?q"},
        {"http://h/a b/c", "#x y", "http://h/a%20b/c#x y"},
        {"http://h/a", "HTTP://H/P", "http://H/P"},
        {"http://h/a", "mailto:someone@example.com", "mailto:someone@example.com"},
    };
    for (const Case& c : cases) {
        // An ASSERT below leaves the whole test, not just the row, so the trace has to name the
        // row that stopped it.
        SCOPED_TRACE(std::string(c.base) + " + " + c.reference);
        auto base = Url::parse(c.base);
        ASSERT_TRUE(base);
        auto resolved = base->resolve(c.reference);
        ASSERT_TRUE(resolved);
        EXPECT_EQ(resolved->text(), c.expected);
    }
    // Nothing is relative to an address without a hierarchy, but a place in it.
    EXPECT_FALSE(Url::parse("about:blank")->resolve("x.html"));
    EXPECT_EQ(Url::parse("about:blank")->resolve("#top")->text(), "about:blank#top");
    // Control characters make no web address (they would be sent raw).
    EXPECT_FALSE(Url::parse("http://h/a\x01" "b"));
    EXPECT_FALSE(Url::parse("http://h/a\nb"));
    EXPECT_FALSE(Url::parse("no scheme"));
}

TEST(UrlTest, PartsFileAddressesAndFormEncoding)
{
    auto url = Url::parse("http://User@Example.COM:8080/p/q?x=1#f");
    ASSERT_TRUE(url);
    // The host is answered in lower case, while the text keeps the spelling it was given.
    EXPECT_EQ(url->host(), "example.com");
    EXPECT_EQ(url->port(), 8080);
    EXPECT_EQ(url->path(), "/p/q");
    EXPECT_EQ(url->query(), "x=1");
    EXPECT_EQ(url->fragment(), "f");
    EXPECT_EQ(url->withoutFragment(), "http://User@Example.COM:8080/p/q?x=1");
    EXPECT_EQ(url->withQuery("a=b").text(), "http://User@Example.COM:8080/p/q?a=b");

    // The second argument marks a folder and adds the closing slash; without it, resolving a name
    // would replace the last segment instead of going inside.
    Url folder = Url::fileUrl("/home/me/Application Data/7/articlemisc/12", true);
    EXPECT_EQ(folder.text(), "file:///home/me/Application%20Data/7/articlemisc/12/");
    // Raw, the ? would start a query and the # a fragment, so both are escaped, and so is the %
    // itself.
    EXPECT_EQ(Url::fileUrl("/a/100%?#.jpg").text(), "file:///a/100%25%3F%23.jpg");
    EXPECT_EQ(Url::fileUrl("/a/100%?#.jpg").filePath(), "/a/100%?#.jpg");

    EXPECT_EQ(formUrlEncode("a b&c=d/中*-._~"), "a+b%26c%3Dd%2F%E4%B8%AD*-._%7E");
    // %zz and the cut-off %4 are not whole escapes, so they stay as they are.
    EXPECT_EQ(percentDecode("a%20b%zz%4"), "a b%zz%4");
}

}  // namespace
