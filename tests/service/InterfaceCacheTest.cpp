/*
 * Drives InterfaceCache directly, without a server: reply() and unsent() build the facts of a
 * request at different stages, and the results are checked through the look-ups and in the files
 * on disk. A stored reply is a pair of files named by the key of its URL, a body and a
 * .cachedheaders list, in PermanentStore or SessionStore. Tests damage, clear or race over these
 * files and expect a whole pair or nothing, with no temporary file left in the folder beside the
 * root. SetUp() must give the cache its storage path first, since a new cache has none.
 */
#include "service/InterfaceCache.h"

#include "platform/core/Files.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "service/BaseInteerface.h"
#include "tests/platform/core/StuckGate.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <thread>

using platform::PlistValue;
namespace files = platform::files;

namespace {

constexpr int catalogueCachePolicy = BaseInteerface::CatalogueCachePolicy;
constexpr const char* slidesURL = "http://127.0.0.1:8080/index/slide?phpsessid=S1&page-no=1";

class InterfaceCacheTest : public testsupport::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Time moves only when a test advances this clock, so expiry dates can be compared
        // exactly.
        clock_ = useVirtualTime();
        root_ = files::join(platform::Sandbox::cachesDirectory(), "ResponseCache");
        ASSERT_TRUE(cache_.setStoragePath(root_));
        // Offline is the starting point because the catalogue policy uses a stored reply before
        // sending only then. Tests that need the other answer call online() themselves.
        offline();
    }

    static void offline() { platform::Settings::shared().set("reachability", "offline"); }
    static void online() { platform::Settings::shared().set("reachability", "online"); }

    // A reply read in full from the server.
    static InterfaceCache::RequestFacts reply(const std::string& url, int status, std::string_view body,
                                              platform::HeaderMap headers = {{"result", "success"}})
    {
        // Describes a finished transfer: complete, with headers, and not marked as failed. Tests
        // change single fields of the result to get a reply that must be refused.
        InterfaceCache::RequestFacts facts;
        facts.url = url;
        facts.cachePolicy = catalogueCachePolicy;
        facts.storagePolicy = platform::CachePermanentlyCacheStoragePolicy;
        facts.statusCode = status;
        facts.headers = std::move(headers);
        facts.hasHeaders = true;
        facts.complete = true;
        facts.body = body;
        return facts;
    }

    // A request about to be sent.
    static InterfaceCache::RequestFacts unsent(const std::string& url, int policy = catalogueCachePolicy)
    {
        // Status, headers and completion keep their defaults, which is how the cache tells a
        // request not yet sent from one that has an answer.
        InterfaceCache::RequestFacts facts;
        facts.url = url;
        facts.cachePolicy = policy;
        facts.storagePolicy = platform::CachePermanentlyCacheStoragePolicy;
        return facts;
    }

    std::string store(const char* name) const { return files::join(root_, name); }
    std::string permanent(const std::string& file) const { return files::join(store("PermanentStore"), file); }
    std::string session(const std::string& file) const { return files::join(store("SessionStore"), file); }
    // A URL without a key gives "none", which matches no stored file, so a comparison fails
    // plainly instead of reading an empty optional.
    static std::string key(const std::string& url) { return InterfaceCache::keyForURL(url).value_or("none"); }

    std::shared_ptr<platform::ManualClock> clock_;
    std::string root_;
    InterfaceCache cache_;
};

TEST_F(InterfaceCacheTest, KeyIgnoresSessionIdItsLetterCaseAndOneTrailingSlash)
{
    const std::string base = "http://127.0.0.1/index/slide?phpsessid=";
    // The session id is dropped with its value whatever the letter case of its name, while the
    // case of the path counts. One trailing slash goes: /a/b/ is the same as /a/b, but /a/b//
    // still has a slash left and is not.
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {base + "S1&page-no=2", base + "S2&page-no=2", true},
        {base + "S1&page-no=2", base + "(null)&page-no=2", true},
        {base + "S1&page-no=2", "http://127.0.0.1/index/slide?PHPSESSID=S1&page-no=2", true},
        {base + "S1&page-no=2", "http://127.0.0.1/index/slide?PhpSessId=&page-no=2", true},
        {"http://127.0.0.1/a/b", "http://127.0.0.1/a/b/", true},
        {"http://127.0.0.1/a/b?phpsessid=S1", "http://127.0.0.1/a/b?phpsessid=S2", true},
        {base + "S1&page-no=2", base + "S1&page-no=3", false},
        {"http://127.0.0.1/a/b", "http://127.0.0.1/a/b//", false},
        {"http://127.0.0.1/a/b", "http://127.0.0.1/A/B", false},
    };
    for (const auto& c : cases) {
        auto a = InterfaceCache::keyForURL(c.a);
        auto b = InterfaceCache::keyForURL(c.b);
        // Both keys must exist before they are compared, because the next line reads through the
        // optionals.
        ASSERT_TRUE(a && b) << c.a << " / " << c.b;
        EXPECT_EQ(*a == *b, c.same) << c.a << " / " << c.b;
    }
}

TEST_F(InterfaceCacheTest, KeyIsTheUpperCaseMd5OfTheUrlWithoutItsSessionId)
{
    // The "&" before the next pair stays.
    EXPECT_EQ(InterfaceCache::keyForURL("http://127.0.0.1/index/slide?phpsessid=S1&page-no=2"),
              "E24DE353FF63EC87CC718E9918A8FFB1");
    EXPECT_EQ(InterfaceCache::keyForURL("http://h/a?phpsessid=x"), "D36FC85F0EC5312C09931467792A95BA");
    EXPECT_EQ(InterfaceCache::keyForURL("http://h/a/"), "2CE7276502725C281E6D5AE4E55AED55");
    // These are a session pair and nothing else, so nothing is left to make a key from. The last
    // URL is empty to begin with. Without a key there is no path to store under either.
    EXPECT_EQ(InterfaceCache::keyForURL("phpsessid=abc"), std::nullopt);
    EXPECT_EQ(InterfaceCache::keyForURL("PHPSESSID=abcphpsessid=def"), std::nullopt);
    EXPECT_EQ(InterfaceCache::keyForURL(""), std::nullopt);
}

TEST_F(InterfaceCacheTest, ServerForbidsStoringOnlyWithASingleNoCacheOrNoStore)
{
    struct Case {
        platform::HeaderMap headers;
        bool allowed;
    } cases[] = {
        {{}, true},
        {{{"Cache-Control", "no-store"}}, false},
        {{{"cache-control", "No-Cache"}}, false},
        {{{"Cache-Control", "private, no-store"}}, true},
        {{{"Cache-Control", "max-age=60"}}, true},
        {{{"Pragma", "no-cache"}}, false},
        {{{"Pragma", "NO-CACHE"}}, false},
        {{{"Pragma", "no-store"}}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InterfaceCache::serverAllowsResponseCachingForRequest(reply(slidesURL, 200, "[]", c.headers)), c.allowed);
}

TEST_F(InterfaceCacheTest, ExpiryFromMaxAgeArgumentThenCacheControlThenExpires)
{
    double now = clock_->dateNow();
    // The maxAge argument wins when it is above zero: 30 beats the header's 60 and gives now + 30.
    // With 0 the header's max-age is used, and Expires comes last. A max-age without a number
    // falls through to Expires. A date of 1970 gives 0, which is an expiry, while a date that
    // cannot be read gives none.
    struct Case {
        platform::HeaderMap headers;
        double maxAge;
        std::optional<double> expiry;
    } cases[] = {
        {{}, 0, std::nullopt},
        {{{"Cache-Control", "max-age=60"}}, 30, now + 30},
        {{{"Cache-Control", "public, MAX-AGE = 120"}}, 0, now + 120},
        {{{"Cache-Control", "max-age=60"}, {"Expires", "Sun, 06 Nov 1994 08:49:37 GMT"}}, 0, now + 60},
        {{{"Cache-Control", "max-age"}, {"Expires", "Sun, 06 Nov 1994 08:49:37 GMT"}}, 0, 784111777},
        {{{"Expires", "Thu, 01 Jan 1970 00:00:00 GMT"}}, 0, 0},
        {{{"expires", "Tue, 29 Feb 2028 23:59:59 GMT"}}, 0, 1835481599},
        {{{"Expires", "0"}}, 0, std::nullopt},
        {{{"Expires", "Sun, 06 Foo 1994 08:49:37 GMT"}}, 0, std::nullopt},
        {{{"Expires", "Sun, 06 Nov 1994 08:49:37 PST"}}, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        auto expiry = cache_.expiryDateForRequest(reply(slidesURL, 200, "[]", c.headers), c.maxAge);
        EXPECT_EQ(expiry, c.expiry);
    }
}

TEST_F(InterfaceCacheTest, SetUpMakesBothStoresAndEmptiesOnlyTheSessionStore)
{
    EXPECT_EQ(cache_.storagePath(), root_);
    ASSERT_TRUE(files::isDirectory(store("SessionStore")));
    ASSERT_TRUE(files::isDirectory(store("PermanentStore")));
    ASSERT_TRUE(files::writeFileAtomically(session("old.html"), "x"));
    ASSERT_TRUE(files::writeFileAtomically(permanent("kept.html"), "x"));

    // A second cache on the same root: giving it the path is what empties SessionStore, while
    // files already in PermanentStore stay usable.
    InterfaceCache next;
    ASSERT_TRUE(next.setStoragePath(root_));
    EXPECT_FALSE(files::exists(session("old.html")));
    EXPECT_TRUE(files::exists(permanent("kept.html")));
}

TEST_F(InterfaceCacheTest, DamagedStoredHeadersAreSetAsideAndReplacedByTheNextReply)
{
    cache_.setShouldRespectCacheControlHeaders(false);
    cache_.storeResponseForRequest(reply(slidesURL, 200, "[{\"sid\":1}]"), 0);
    const std::string headers = permanent(key(slidesURL) + ".cachedheaders");
    // The zero byte is added as a string of its own, since a plain literal would end there. It
    // makes the headers unreadable as a property list although the text around it is well formed.
    std::string damaged = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>result</key><string>succ"
        + std::string(1, '\0') + "ess</string></dict></plist>";
    ASSERT_TRUE(files::writeFileAtomically(headers, damaged));

    EXPECT_FALSE(cache_.cachedResponseHeadersForURL(slidesURL));
    // Policy 16 otherwise accepts a stored reply even when online, so a refusal here means the
    // damaged pair counts as nothing stored.
    EXPECT_FALSE(cache_.canUseCachedDataForRequest(unsent(slidesURL, 16)));
    // Reading the headers moved the file aside under a new name with its bytes unchanged, which
    // leaves the old name free for the next store.
    EXPECT_EQ(files::readFile(headers + ".damaged"), damaged);

    cache_.storeResponseForRequest(reply(slidesURL, 200, "[{\"sid\":2}]"), 0);
    auto stored = cache_.cachedResponseHeadersForURL(slidesURL);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->at("result"), "success");
    EXPECT_EQ(cache_.cachedResponseDataForURL(slidesURL), "[{\"sid\":2}]");
}

TEST_F(InterfaceCacheTest, StoredReplyIsAHeadersPropertyListAndABodyFileNamedByTheKey)
{
    // Needed for this reply to be stored at all, since it carries Cache-Control: no-store.
    cache_.setShouldRespectCacheControlHeaders(false);
    cache_.storeResponseForRequest(reply(slidesURL, 200, "[{\"sid\":1}]",
                                         {{"result", "success"},
                                          {"total-count", "12"},
                                          {"Cache-Control", "no-store"},
                                          {"Content-Encoding", "gzip"},
                                          {"Expires", "Sun, 06 Nov 1994 08:49:37 GMT"}}),
                                   0);

    const std::string k = key(slidesURL);
    EXPECT_EQ(files::readFile(permanent(k + ".html")), "[{\"sid\":1}]");
    auto plist = platform::readPropertyListFile(permanent(k + ".cachedheaders"));
    ASSERT_TRUE(plist && plist->dictionary());
    EXPECT_EQ(*plist->find("result")->string(), "success");
    EXPECT_EQ(*plist->find("total-count")->string(), "12");
    // Not compressed: the encoding header is what the body has.
    EXPECT_EQ(*plist->find("Content-Encoding")->string(), "gzip");
    EXPECT_EQ(plist->find("X-Cache-Response-Status-Code")->integer(), 200);
    EXPECT_EQ(plist->find("X-Cache-Expires")->real(), 784111777.0);
    // The types in the file matter as well as the values: the expiry is a real number and the
    // status an integer. The look-up below turns both into text, the expiry without a decimal
    // part.
    EXPECT_TRUE(plist->find("X-Cache-Expires")->isReal());
    EXPECT_TRUE(plist->find("X-Cache-Response-Status-Code")->isInteger());

    // Another session id finds it; numbers come back as text.
    auto headers = cache_.cachedResponseHeadersForURL("http://127.0.0.1:8080/index/slide?phpsessid=OTHER&page-no=1");
    ASSERT_TRUE(headers);
    EXPECT_EQ(headers->at("result"), "success");
    EXPECT_EQ(headers->at("X-Cache-Response-Status-Code"), "200");
    EXPECT_EQ(headers->at("X-Cache-Expires"), "784111777");
    EXPECT_EQ(cache_.cachedResponseDataForURL(slidesURL), "[{\"sid\":1}]");
    EXPECT_EQ(cache_.pathToCachedResponseDataForURL(slidesURL), permanent(k + ".html"));
    EXPECT_EQ(cache_.pathToCachedResponseHeadersForURL(slidesURL), permanent(k + ".cachedheaders"));
    // A file is found by its bare name, wherever it is stored, and a name that no store has gives
    // no path.
    EXPECT_EQ(cache_.pathToFile(k + ".html"), permanent(k + ".html"));
    EXPECT_EQ(cache_.pathToFile(k + ".json"), std::nullopt);
}

TEST_F(InterfaceCacheTest, CompressedReplyLosesItsEncodingHeaderAndNoExpiryMeansNoExpiryKey)
{
    auto facts = reply(slidesURL, 200, "[]", {{"content-encoding", "gzip"}, {"result", "success"}});
    // The stored body is the unpacked one, so a kept encoding header would announce a compression
    // the body no longer has. The header name is in lower case here, so letter case must not
    // matter when it is removed.
    facts.compressed = true;
    cache_.storeResponseForRequest(facts, 0);
    auto headers = cache_.cachedResponseHeadersForURL(slidesURL);
    ASSERT_TRUE(headers);
    EXPECT_EQ(headers->count("content-encoding"), 0u);
    // Without an expiry the entry is left out altogether, so it cannot be mistaken for an expiry
    // of 0.
    EXPECT_EQ(headers->count("X-Cache-Expires"), 0u);
    EXPECT_EQ(headers->at("result"), "success");
}

TEST_F(InterfaceCacheTest, CookiesAndCredentialsAreNeverWrittenToDisk)
{
    // Each unwanted header has the word secret in its value, so one search of the file covers
    // them. The search for "success" shows that the file was written and ordinary headers do get
    // through.
    cache_.storeResponseForRequest(reply(slidesURL, 200, "[]",
                                         {{"result", "success"},
                                          {"Set-Cookie", "PHPSESSID=secret"},
                                          {"set-cookie2", "a=secret"},
                                          {"Authorization", "Bearer secret"},
                                          {"WWW-Authenticate", "Basic realm=secret"},
                                          {"Proxy-Authenticate", "Basic realm=secret"},
                                          {"phpsessid", "secret"}}),
                                   0);
    auto text = files::readFile(permanent(key(slidesURL) + ".cachedheaders"));
    ASSERT_TRUE(text);
    EXPECT_THAT(*text, ::testing::HasSubstr("success"));
    EXPECT_THAT(*text, ::testing::Not(::testing::HasSubstr("secret")));
}

TEST_F(InterfaceCacheTest, BodyExtensionFollowsTheUrlPath)
{
    // The extension comes from the last part of the path: a dot in the host, a folder or the query
    // does not count, and a fragment is cut off. Its letter case is kept, as in JPG. No extension,
    // an empty one, and the script endings PHP and cgi become html.
    struct Case {
        std::string url, extension;
    } cases[] = {
        {"http://h/index/slide?phpsessid=1", "html"},
        {"http://h/data/list.json?x=a.b", "json"},
        {"http://h/data/list.PHP", "html"},
        {"http://h/data/run.cgi", "html"},
        {"http://h/pic/cover.JPG#top", "JPG"},
        {"http://h.example.com", "html"},
        {"http://h.example.com/", "html"},
        {"http://h/dir.d/file", "html"},
        {"http://h/file.", "html"},
    };
    for (const auto& c : cases) {
        auto path = cache_.pathToStoreCachedResponseDataForRequest(unsent(c.url));
        ASSERT_TRUE(path) << c.url;
        EXPECT_EQ(*path, permanent(key(c.url) + "." + c.extension)) << c.url;
    }
    auto sessionFacts = unsent("http://h/a");
    // The storage policy picks the folder, while the key and the ending stay the same.
    sessionFacts.storagePolicy = platform::CacheForSessionDurationCacheStoragePolicy;
    EXPECT_EQ(cache_.pathToStoreCachedResponseHeadersForRequest(sessionFacts), session(key("http://h/a") + ".cachedheaders"));
    EXPECT_EQ(cache_.pathToStoreCachedResponseHeadersForRequest(unsent("phpsessid=1")), std::nullopt);
}

TEST_F(InterfaceCacheTest, OnlyRepliesWithAStorableStatusAreStoredAndAFailureKeepsTheOlderReply)
{
    cache_.storeResponseForRequest(reply(slidesURL, 200, "older"), 0);
    // Only the status differs from a reply that would be stored, so the older body surviving shows
    // that the status was the reason.
    for (int status : {201, 204, 206, 304, 400, 404, 500, 503})
        cache_.storeResponseForRequest(reply(slidesURL, status, "newer"), 0);
    EXPECT_EQ(cache_.cachedResponseDataForURL(slidesURL), "older");

    // Redirects are stored as they came, with their own status in the headers. Each status has its
    // own URL, so no result can come from the round before.
    for (int status : {200, 301, 302, 303, 307}) {
        std::string url = "http://h/status/" + std::to_string(status);
        cache_.storeResponseForRequest(reply(url, status, "moved"), 0);
        EXPECT_EQ(cache_.cachedResponseDataForURL(url), "moved") << status;
        EXPECT_EQ(cache_.cachedResponseHeadersForURL(url)->at("X-Cache-Response-Status-Code"), std::to_string(status));
    }
}

TEST_F(InterfaceCacheTest, FailedUnheadedOrUnwantedRepliesAreNotStored)
{
    // Three replies with one thing wrong in each: a failed transfer, no headers, and a policy with
    // the flag against writing. The folder is checked too, because a lone headers file would not
    // show up in a look-up.
    auto failed = reply(slidesURL, 200, "x");
    failed.failed = true;
    auto unheaded = reply(slidesURL, 200, "x");
    unheaded.hasHeaders = false;
    auto unwanted = reply(slidesURL, 200, "x");
    unwanted.cachePolicy = catalogueCachePolicy | platform::DoNotWriteToCacheCachePolicy;
    for (const auto& facts : {failed, unheaded, unwanted})
        cache_.storeResponseForRequest(facts, 0);
    EXPECT_EQ(cache_.cachedResponseDataForURL(slidesURL), std::nullopt);
    EXPECT_EQ(files::listDirectory(store("PermanentStore"))->size(), 0u);
}

TEST_F(InterfaceCacheTest, NoStoreIsObeyedOnlyWhileCacheControlIsRespected)
{
    auto noStore = reply(slidesURL, 200, "x", {{"Cache-Control", "no-store"}});
    cache_.storeResponseForRequest(noStore, 0);
    EXPECT_EQ(cache_.cachedResponseDataForURL(slidesURL), std::nullopt);
    // The very same reply is refused before this switch and stored after it, so the switch alone
    // decides.
    cache_.setShouldRespectCacheControlHeaders(false);
    cache_.storeResponseForRequest(noStore, 0);
    EXPECT_EQ(cache_.cachedResponseDataForURL(slidesURL), "x");
}

TEST_F(InterfaceCacheTest, AnEmptyBodyIsNeverStoredOverAGoodReply)
{
    cache_.storeResponseForRequest(reply(slidesURL, 200, "[1]"), 0);
    // The reply has a status that may be stored, but no body. The old headers must survive along
    // with the old body, or the good list would be served with a failure header.
    cache_.storeResponseForRequest(reply(slidesURL, 200, "", {{"result", "failure"}}), 0);
    EXPECT_EQ(cache_.cachedResponseDataForURL(slidesURL), "[1]");
    EXPECT_EQ(cache_.cachedResponseHeadersForURL(slidesURL)->at("result"), "success");

    cache_.storeResponseForRequest(reply("http://h/empty", 200, ""), 0);
    EXPECT_FALSE(cache_.canUseCachedDataForRequest(unsent("http://h/empty")));
}

TEST_F(InterfaceCacheTest, ADownloadedBodyIsCopiedIntoTheStore)
{
    testsupport::TempDir downloads;
    ASSERT_TRUE(files::writeFileAtomically(downloads.file("list.json"), "[\"file\"]"));
    auto facts = reply("http://h/list.json", 200, "");
    // With a download path the body is taken from that file, so the empty body in the facts does
    // not get this reply refused. The file is copied, not moved, because it belongs to whoever
    // asked for the download.
    facts.downloadPath = downloads.file("list.json");
    cache_.storeResponseForRequest(facts, 0);
    EXPECT_EQ(cache_.cachedResponseDataForURL("http://h/list.json"), "[\"file\"]");
    EXPECT_TRUE(files::exists(downloads.file("list.json")));
}

TEST_F(InterfaceCacheTest, HalfAPairOrAnUnreadablePairIsNothingStored)
{
    cache_.setShouldRespectCacheControlHeaders(false);
    const std::string k = key(slidesURL);
    // Asks the yes-or-no question, the headers, the body and the path, since they must agree that
    // half a pair is no reply.
    auto nothingStored = [&] {
        EXPECT_FALSE(cache_.canUseCachedDataForRequest(reply(slidesURL, 0, "")));
        EXPECT_EQ(cache_.cachedResponseHeadersForURL(slidesURL), std::nullopt);
        EXPECT_EQ(cache_.cachedResponseDataForURL(slidesURL), std::nullopt);
        EXPECT_EQ(cache_.pathToCachedResponseDataForURL(slidesURL), std::nullopt);
    };
    cache_.storeResponseForRequest(reply(slidesURL, 200, "[1]"), 0);
    ASSERT_TRUE(cache_.canUseCachedDataForRequest(unsent(slidesURL)));
    // The headers' bytes are kept so that a whole pair can be put together again after each kind
    // of damage.
    auto headers = *files::readFile(permanent(k + ".cachedheaders"));

    // Headers without a body (a store cut short), a body without headers,
    // an empty body, headers that are not a property list.
    ASSERT_TRUE(files::removeRecursively(permanent(k + ".html")));
    nothingStored();
    ASSERT_TRUE(files::writeFileAtomically(permanent(k + ".html"), "[1]"));
    ASSERT_TRUE(files::removeRecursively(permanent(k + ".cachedheaders")));
    nothingStored();
    ASSERT_TRUE(files::writeFileAtomically(permanent(k + ".cachedheaders"), headers));
    ASSERT_TRUE(files::writeFileAtomically(permanent(k + ".html"), ""));
    nothingStored();
    ASSERT_TRUE(files::writeFileAtomically(permanent(k + ".html"), "[1]"));
    ASSERT_TRUE(files::writeFileAtomically(permanent(k + ".cachedheaders"), "<plist><dict><key>res"));
    nothingStored();
    // The two halves in different stores are no pair either.
    ASSERT_TRUE(files::writeFileAtomically(session(k + ".cachedheaders"), headers));
    ASSERT_TRUE(files::removeRecursively(permanent(k + ".cachedheaders")));
    nothingStored();

    // And a whole pair again is found.
    ASSERT_TRUE(files::writeFileAtomically(permanent(k + ".cachedheaders"), headers));
    EXPECT_EQ(cache_.cachedResponseDataForURL(slidesURL), "[1]");
}

TEST_F(InterfaceCacheTest, AWriteThatFailsKeepsTheOlderReply)
{
    cache_.storeResponseForRequest(reply(slidesURL, 200, "[1]"), 0);
    // The new body, then the new headers, cannot be written, as with a full disk.
    for (const char* failing : {".html", ".cachedheaders"}) {
        // Refuses the one kind of file by its ending and writes the other for real. In the second
        // round the new body has already been written when the headers fail, and the old pair must
        // still be the one served.
        cache_.setFileWriter([failing](const std::string& path, std::string_view content) {
            return !path.ends_with(failing) && files::writeFileAtomically(path, std::string(content));
        });
        cache_.storeResponseForRequest(reply(slidesURL, 200, "[2]", {{"result", "newer"}}), 0);
        EXPECT_EQ(cache_.cachedResponseDataForURL(slidesURL), "[1]") << failing;
        EXPECT_EQ(cache_.cachedResponseHeadersForURL(slidesURL)->at("result"), "success") << failing;
        // What was written before the failure has to be removed as well, or each failed store
        // would leave a file behind.
        EXPECT_EQ(files::listDirectory(root_ + InterfaceCache::incomingSuffix)->size(), 0u) << failing;
    }
}

TEST_F(InterfaceCacheTest, StoringNeverLeavesTemporaryFilesAndReplacesTheOtherStoresPair)
{
    auto sessionFacts = reply(slidesURL, 200, "session");
    sessionFacts.storagePolicy = platform::CacheForSessionDurationCacheStoragePolicy;
    cache_.storeResponseForRequest(sessionFacts, 0);
    EXPECT_EQ(cache_.cachedResponseDataForURL(slidesURL), "session");
    // The second store goes to the other folder. The session pair must then be gone, or one URL
    // would have two replies and the look-up would have to choose.
    cache_.storeResponseForRequest(reply(slidesURL, 200, "permanent"), 0);
    EXPECT_EQ(cache_.cachedResponseDataForURL(slidesURL), "permanent");
    EXPECT_EQ(files::listDirectory(store("SessionStore"))->size(), 0u);
    EXPECT_EQ(files::listDirectory(store("PermanentStore"))->size(), 2u);
    EXPECT_EQ(files::listDirectory(root_ + InterfaceCache::incomingSuffix)->size(), 0u);
}

TEST_F(InterfaceCacheTest, OnlyAWholeReplyItsCallCanUseIsStored)
{
    cache_.storeResponseForRequest(reply(slidesURL, 200, "[1]"), 0);
    auto unusable = reply(slidesURL, 200, "[2]");
    unusable.storable = false;
    // The header announces 3 bytes and the body has 2, so the reply was cut off. A length that is
    // not a number is refused too, since the body cannot be checked against it.
    auto cutShort = reply(slidesURL, 200, "[2", {{"result", "success"}, {"Content-Length", "3"}});
    auto unreadableLength = reply(slidesURL, 200, "[2]", {{"result", "success"}, {"content-length", "three"}});
    for (const auto& refused : {unusable, cutShort, unreadableLength}) {
        cache_.storeResponseForRequest(refused, 0);
        EXPECT_EQ(cache_.cachedResponseDataForURL(slidesURL), "[1]");
    }

    cache_.storeResponseForRequest(reply(slidesURL, 200, "[3]", {{"result", "success"}, {"content-length", " 3"}}), 0);
    EXPECT_EQ(cache_.cachedResponseDataForURL(slidesURL), "[3]");
    // A compressed reply announces the length of what was sent, not of the body.
    auto compressed = reply(slidesURL, 200, "[4, 4, 4]", {{"result", "success"}, {"Content-Length", "5"}});
    compressed.compressed = true;
    cache_.storeResponseForRequest(compressed, 0);
    EXPECT_EQ(cache_.cachedResponseDataForURL(slidesURL), "[4, 4, 4]");
}

TEST_F(InterfaceCacheTest, LookUpsNeverWaitForAStoreStuckOnTheDisk)
{
    const std::string other = "http://127.0.0.1:8080/index/recommends?phpsessid=S1";
    cache_.setShouldRespectCacheControlHeaders(false);  // as for every catalogue call
    cache_.storeResponseForRequest(reply(slidesURL, 200, "[1]"), 0);
    cache_.storeResponseForRequest(reply(other, 200, "[\"other\"]"), 0);
    testsupport::StuckGate disk;
    // The file writer is the place where a slow disk would hold up a store, so the gate is put
    // there. The two replies above are stored before it is in place.
    cache_.setFileWriter([&disk](const std::string& path, std::string_view content) {
        disk.enter();
        return files::writeFileAtomically(path, std::string(content));
    });
    std::string newer = "[2]";
    std::thread storing([&] { cache_.storeResponseForRequest(reply(slidesURL, 200, newer), 0); });
    // The look-ups start only when the storing thread is inside the writer. Earlier they could run
    // before the store had begun and prove nothing.
    ASSERT_TRUE(disk.waitUntilEntered());

    // What the main loop and the transfer threads ask while the store is stuck.
    decltype(cache_.cachedResponseForURL(slidesURL)) stored;
    decltype(cache_.cachedResponseDataForURL(other)) otherStored;
    bool usable = false;
    bool held = disk.returnsWhileHeld([&] {
        stored = cache_.cachedResponseForURL(slidesURL);
        otherStored = cache_.cachedResponseDataForURL(other);
        usable = cache_.canUseCachedDataForRequest(unsent(other));
    }, std::chrono::seconds(2));
    // Joined before the assertions that can leave the test early, because a thread destroyed
    // without a join ends the process.
    storing.join();

    EXPECT_TRUE(held) << "a look-up waited for the store";
    ASSERT_TRUE(stored);
    // During the store the look-up gives the older reply; the last line of the test shows the
    // newer one once the store is through.
    EXPECT_EQ(stored->body, "[1]");
    EXPECT_EQ(otherStored, "[\"other\"]");
    EXPECT_TRUE(usable);
    EXPECT_EQ(cache_.cachedResponseDataForURL(slidesURL), "[2]");
}

TEST_F(InterfaceCacheTest, WhenTheStoredReplyMayBeUsed)
{
    cache_.setShouldRespectCacheControlHeaders(false);
    cache_.storeResponseForRequest(reply(slidesURL, 200, "[1]"), 0);
    const std::string missing = "http://h/never-stored";
    // The stage at which the headers have arrived and the body is still on its way. The failed
    // facts after it are complete but marked as failed, which lets the stored reply in even when
    // online.
    auto sent = reply(slidesURL, 200, "");
    sent.complete = false;
    auto failed = unsent(slidesURL);
    failed.complete = true;
    failed.failed = true;

    // Every row is asked twice, offline and online. The catalogue policy uses the store before
    // sending only when offline, and after a failure either way. Flag 1 beats the flags combined
    // with it, flag 32 says yes even with nothing stored, and a policy of 0 stands for the
    // default.
    struct Case {
        const char* what;
        InterfaceCache::RequestFacts facts;
        bool offlineAnswer, onlineAnswer;
    } cases[] = {
        {"before sending", unsent(slidesURL), true, false},
        {"before sending, nothing stored", unsent(missing), false, false},
        {"reply headers in", sent, true, false},
        {"transfer failed", failed, true, true},
        {"failed, nothing stored", [&] { auto f = failed; f.url = missing; return f; }(), false, false},
        {"flag 1", unsent(slidesURL, 1 | 64 | 16), false, false},
        {"flag 32 without a stored reply", unsent(missing, 32), true, true},
        {"flag 16", unsent(slidesURL, 16), true, true},
        {"flag 8 before headers", unsent(slidesURL, 8), false, false},
        {"flag 64 while running", unsent(slidesURL, 64), false, false},
        {"default policy (4)", unsent(slidesURL, 0), true, false},
    };
    for (const auto& c : cases) {
        offline();
        EXPECT_EQ(cache_.canUseCachedDataForRequest(c.facts), c.offlineAnswer) << c.what << " offline";
        online();
        EXPECT_EQ(cache_.canUseCachedDataForRequest(c.facts), c.onlineAnswer) << c.what << " online";
    }
}

TEST_F(InterfaceCacheTest, CurrentnessOfflineFollowsStatusValidatorsAndExpiry)
{
    cache_.storeResponseForRequest(reply(slidesURL, 200, "[1]",
                                         {{"ETag", "\"v1\""},
                                          {"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"},
                                          {"Cache-Control", "max-age=60"}}),
                                   0);
    // A 304 counts as current without comparing validators. A 200 has to bring the same ETag and
    // Last-Modified as the stored reply, whatever the case of the header names; a different tag or
    // none makes the stored one stale.
    auto notModified = reply(slidesURL, 304, "");
    auto sameValidators = reply(slidesURL, 200, "[1]", {{"Etag", "\"v1\""}, {"last-modified", "Sun, 06 Nov 1994 08:49:37 GMT"}});
    auto otherEtag = reply(slidesURL, 200, "[2]", {{"Etag", "\"v2\""}, {"last-modified", "Sun, 06 Nov 1994 08:49:37 GMT"}});
    auto noValidators = reply(slidesURL, 200, "[2]");

    EXPECT_TRUE(cache_.isCachedDataCurrentForRequest(unsent(slidesURL)));
    EXPECT_TRUE(cache_.isCachedDataCurrentForRequest(notModified));
    EXPECT_TRUE(cache_.isCachedDataCurrentForRequest(sameValidators));
    EXPECT_FALSE(cache_.isCachedDataCurrentForRequest(otherEtag));
    EXPECT_FALSE(cache_.isCachedDataCurrentForRequest(noValidators));
    EXPECT_FALSE(cache_.isCachedDataCurrentForRequest(unsent("http://h/never-stored")));

    // Past its max-age the stored reply is stale while headers are
    // respected, and current when they are not.
    clock_->advance(61);
    EXPECT_FALSE(cache_.isCachedDataCurrentForRequest(unsent(slidesURL)));
    // The 304 still makes the stored reply current after its expiry, because the server has just
    // confirmed it.
    EXPECT_TRUE(cache_.isCachedDataCurrentForRequest(notModified));
    cache_.setShouldRespectCacheControlHeaders(false);
    EXPECT_TRUE(cache_.isCachedDataCurrentForRequest(unsent(slidesURL)));

    online();
    // Even the 304 that was accepted offline is refused once the device is online and the
    // catalogue policy applies.
    EXPECT_FALSE(cache_.isCachedDataCurrentForRequest(notModified));
}

TEST_F(InterfaceCacheTest, UpdatingTheExpiryRewritesOnlyTheStoredExpiry)
{
    cache_.storeResponseForRequest(reply(slidesURL, 200, "[1]", {{"Cache-Control", "max-age=60"}}), 0);
    // The stored expiry is 60 seconds after the start, so at 100 it has passed. The update counts
    // from the present moment and moves it to 160.
    clock_->advance(100);
    EXPECT_FALSE(cache_.isCachedDataCurrentForRequest(unsent(slidesURL)));
    cache_.updateExpiryForRequest(reply(slidesURL, 304, "", {{"Cache-Control", "max-age=60"}}), 0);
    EXPECT_TRUE(cache_.isCachedDataCurrentForRequest(unsent(slidesURL)));
    auto headers = cache_.cachedResponseHeadersForURL(slidesURL);
    EXPECT_EQ(headers->at("X-Cache-Expires"), std::to_string(int64_t(clock_->dateNow() + 60)));
    // The status stays that of the stored reply; the 304 that brought the new expiry must not
    // replace it.
    EXPECT_EQ(headers->at("X-Cache-Response-Status-Code"), "200");

    // Nothing stored: nothing written.
    cache_.updateExpiryForRequest(reply("http://h/none", 304, "", {{"Cache-Control", "max-age=60"}}), 0);
    // Two files are the pair from the start of the test. An update without a stored reply must not
    // write headers that have no body.
    EXPECT_EQ(files::listDirectory(store("PermanentStore"))->size(), 2u);
}

TEST_F(InterfaceCacheTest, DefaultPolicyIsNeverZero)
{
    EXPECT_EQ(cache_.defaultCachePolicy(), 4);
    cache_.setDefaultCachePolicy(68);
    EXPECT_EQ(cache_.defaultCachePolicy(), 68);
    // Zero is what a request's policy uses to ask for the default, so it cannot be the default
    // itself and 4 comes back.
    cache_.setDefaultCachePolicy(0);
    EXPECT_EQ(cache_.defaultCachePolicy(), 4);
    EXPECT_TRUE(InterfaceCache().shouldRespectCacheControlHeaders());
    EXPECT_EQ(InterfaceCache().storagePath(), std::nullopt);
}

TEST_F(InterfaceCacheTest, ClearingOneStoreLeavesTheOther)
{
    auto sessionFacts = reply("http://h/session", 200, "s");
    sessionFacts.storagePolicy = platform::CacheForSessionDurationCacheStoragePolicy;
    cache_.storeResponseForRequest(sessionFacts, 0);
    cache_.storeResponseForRequest(reply("http://h/permanent", 200, "p"), 0);

    EXPECT_TRUE(cache_.clearCachedResponsesForStoragePolicy(platform::CacheForSessionDurationCacheStoragePolicy));
    EXPECT_EQ(cache_.cachedResponseDataForURL("http://h/session"), std::nullopt);
    EXPECT_EQ(cache_.cachedResponseDataForURL("http://h/permanent"), "p");
    // The value 7 clears PermanentStore, as the look-up after it shows. The folder itself stays,
    // ready for the next store.
    EXPECT_TRUE(cache_.clearCachedResponsesForStoragePolicy(7));
    EXPECT_EQ(cache_.cachedResponseDataForURL("http://h/permanent"), std::nullopt);
    EXPECT_TRUE(files::isDirectory(store("PermanentStore")));
}

TEST_F(InterfaceCacheTest, ClearingEverythingKeepsTheCacheStoring)
{
    cache_.storeResponseForRequest(reply(slidesURL, 200, "[1]"), 0);
    // A file the cache did not write itself, to show that clearing empties the root and not just
    // the two stores.
    ASSERT_TRUE(files::writeFileAtomically(files::join(root_, "stray"), "x"));
    EXPECT_TRUE(cache_.clearCachedResponses());
    EXPECT_FALSE(cache_.canUseCachedDataForRequest(unsent(slidesURL)));
    EXPECT_FALSE(files::exists(files::join(root_, "stray")));
    EXPECT_EQ(cache_.storagePath(), root_);

    // Storing again without a new setStoragePath() works only if clearing has made the folders
    // anew and kept the path.
    cache_.storeResponseForRequest(reply(slidesURL, 200, "[2]"), 0);
    EXPECT_EQ(cache_.cachedResponseDataForURL(slidesURL), "[2]");
}

TEST_F(InterfaceCacheTest, AFileWhereAFolderBelongsLeavesTheAppWithoutACache)
{
    testsupport::TempDir place;
    // The file sits at the root itself in the first round and at one of the two stores in the
    // others, which need the root folder made beforehand.
    for (const char* blocked : {"", "SessionStore", "PermanentStore"}) {
        const std::string root = place.file(std::string("cache-") + (*blocked ? blocked : "root"));
        if (*blocked) {
            ASSERT_TRUE(files::createDirectories(root));
        }
        ASSERT_TRUE(files::writeFileAtomically(files::join(root, blocked), "not a folder"));

        InterfaceCache cache;
        EXPECT_FALSE(cache.setStoragePath(root)) << blocked;
        EXPECT_EQ(cache.storagePath(), std::nullopt);
        // With no storage path a store does nothing and the look-ups find nothing, so callers need
        // no check of their own for a cache that could not be set up.
        cache.storeResponseForRequest(reply(slidesURL, 200, "[1]"), 0);
        EXPECT_FALSE(cache.canUseCachedDataForRequest(unsent(slidesURL)));
        EXPECT_EQ(cache.cachedResponseHeadersForURL(slidesURL), std::nullopt);
        EXPECT_EQ(cache.pathToFile("anything"), std::nullopt);
        EXPECT_EQ(cache.pathToStoreCachedResponseDataForRequest(unsent(slidesURL)), std::nullopt);

        // Clearing removes what was in the way and the cache works again.
        EXPECT_TRUE(cache.clearCachedResponses());
        // The refused path was remembered although storagePath() gave none, so clearing can remove
        // the file in the way and set the cache up there.
        EXPECT_EQ(cache.storagePath(), root);
        cache.storeResponseForRequest(reply(slidesURL, 200, "[1]"), 0);
        EXPECT_EQ(cache.cachedResponseDataForURL(slidesURL), "[1]");
    }
}

TEST_F(InterfaceCacheTest, AMissingParentFolderIsNotMade)
{
    testsupport::TempDir place;
    InterfaceCache cache;
    EXPECT_FALSE(cache.setStoragePath(place.file("no/such/ResponseCache")));
    EXPECT_EQ(cache.storagePath(), std::nullopt);
    // Not even the first missing folder was made, so a wrong path leaves no trace.
    EXPECT_FALSE(files::exists(place.file("no")));
}

TEST_F(InterfaceCacheTest, SharedCacheIsOneObjectInTheCachesDirectory)
{
    // Sized before the threads start, so each thread writes to a slot of its own and no slot moves
    // while they run.
    std::vector<std::shared_ptr<InterfaceCache>> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = InterfaceCache::sharedCache(); });
    for (auto& thread : threads)
        thread.join();
    // Eight threads asked for the first time at about the same moment, and one object must have
    // come out of it.
    for (const auto& cache : seen)
        EXPECT_EQ(cache, seen.front());
    ASSERT_TRUE(seen.front()->storagePath());
    EXPECT_THAT(*seen.front()->storagePath(), ::testing::EndsWith("/Library/Caches/ResponseCache"));
}

TEST_F(InterfaceCacheTest, StoringReadingAndClearingFromManyThreads)
{
    cache_.setShouldRespectCacheControlHeaders(false);
    std::atomic<bool> stop{false};
    std::atomic<int> served{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; !stop.load(); ++i) {
                // Four threads share five items, and the session id is not part of the key, so
                // they do meet: thread 1 in round 0 and thread 2 in round 3 both come to item 2,
                // as 7 % 5 and 17 % 5.
                std::string url = "http://h/item/" + std::to_string((t * 7 + i) % 5) + "?phpsessid=" + std::to_string(t);
                std::string body = std::string("[").append(std::to_string(i)).append("]");
                cache_.storeResponseForRequest(reply(url, 200, body), 0);
                auto data = cache_.cachedResponseDataForURL(url);
                // The reply may be gone again after a clear, or be another thread's, so only its
                // shape is checked: the brackets show that the body was not cut.
                if (data) {
                    EXPECT_EQ(data->front(), '[');
                    EXPECT_EQ(data->back(), ']');
                    ++served;
                }
                // The answer depends on timing and is not looked at; the call is there to run
                // against the stores and clears.
                cache_.canUseCachedDataForRequest(unsent(url));
            }
        });
    }
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(cache_.clearCachedResponses());
        std::this_thread::yield();
    }
    stop = true;
    for (auto& thread : threads)
        thread.join();
    // Guards against a run in which the clears won each time and the checks on the body were not
    // reached.
    EXPECT_GT(served.load(), 0);
    // Every pair left is whole and no temporary file is left behind.
    auto names = *files::listDirectory(store("PermanentStore"));
    // Files come in pairs, so an odd count would mean that a store or a clear left half of one.
    EXPECT_EQ(names.size() % 2, 0u);
    EXPECT_EQ(files::listDirectory(root_ + InterfaceCache::incomingSuffix)->size(), 0u);
    for (const auto& name : names) {
        if (name.ends_with(".cachedheaders")) {
            EXPECT_TRUE(files::exists(store("PermanentStore") + "/" + name.substr(0, 32) + ".html"));
        }
    }
}

TEST_F(InterfaceCacheTest, AStoredReplyIsReadWholeWhileOthersAreStored)
{
    cache_.setShouldRespectCacheControlHeaders(false);
    const std::string url = "http://h/list?page-no=1";
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; !stop.load(); ++i) {
                // Every writer counts from its own hundred thousand, such as 200003 for writer 2
                // in round 3. The same text goes into the total-count header, so a mismatch shows
                // headers and body from two different stores.
                std::string body = std::to_string(t * 100000 + i);
                cache_.storeResponseForRequest(reply(url, 200, body, {{"result", "success"}, {"total-count", body}}), 0);
            }
        });
    }
    // Reads while the writers go on, until 400 stored replies have been
    // read (the first store may take a while on a loaded machine).
    int read = 0;
    // Measured on the real steady clock, because the fixture's clock stands still and the loop
    // would have no end if nothing was stored.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (read < 400 && std::chrono::steady_clock::now() < giveUp) {
        // The paging headers always belong to the body they came with.
        if (auto stored = cache_.cachedResponseForURL(url)) {
            // Headers and body come from a single look-up here. Asked for one after the other,
            // they could fall on either side of a store and differ.
            ASSERT_EQ(stored->headers.at("total-count"), stored->body);
            ++read;
        }
    }
    stop = true;
    for (auto& writer : writers)
        writer.join();
    // Fewer than 400 reads are accepted, since the time limit may end the loop first, but none at
    // all would mean that nothing was checked.
    EXPECT_GT(read, 0);
}

}  // namespace
