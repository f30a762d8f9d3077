/*
 * Checks the sample catalogue server over real HTTP: sessions, result and error headers, JSON
 * shapes, page counts, linked addresses and the request log. Tables of targets drive several
 * tests; withSession() puts the fixture's live session into each target, and exactHeader() and
 * body() read the answer. The paging test replays four stopping rules through a fetch callback and
 * compares the ids gathered with the server's own catalogue. The last test does without the
 * fixture: it spawns the server program, reads its address from a pipe and ends it with a signal.
 */
#include "tests/tools/catalogue-server/CatalogueHttp.h"

#include "tools/catalogue-server/SampleCatalogue.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <regex>
#include <set>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; the spawned server receives the test's own
// environment through it.
extern char** environ;

namespace {

using cataloguetest::ServerTest;
using nlohmann::json;
using Keys = std::set<std::string>;

// On an array items() yields the indices "0", "1" and so on as keys, so a list standing where a
// record belongs shows up as a wrong key set.
Keys keysOf(const json& object)
{
    Keys keys;
    for (const auto& [key, value] : object.items())
        keys.insert(key);
    return keys;
}

// Every catalogue call and record, with what makes it succeed.
const char* const kEveryCall[] = {
    "/pelorareader/recommend/index_slide/iphone",
    "/pelorareader/recommend/index_recommends",
    "/pelorareader/magazine2/popular",
    "/pelorareader/magazine2/new_pubs",
    "/pelorareader/magazine2/detail/1008",
    "/pelorareader/magazine2/main_category",
    "/pelorareader/magazine2/sub_category/1/1",
    "/pelorareader/recommend/mcategory_recommends/1/iphone",
    "/pelorareader/magazine2/magazines/101/1",
    "/software/recommend_for/p_iphone?page-no=0&page-size=6",
    "/pelorareader/magazine2/search_tags",
    "/pelorareader/magazine2/search?kw=%E6%95%B0%E7%A0%81&page=1",
    "/pelorareader/magazine2/d1code/9771002003016/1",
    "/record/access/iphone?product=pelorareader&childversion=appStore&qudao=appstore&versioncode=212&mac=00:1A:2B:3C:4D:5E",
    "/pelorareader/record/slide_click/iphone/1",
    "/pelorareader/record/advertise_click/iphone/1",
    "/record/magazine_download/1008",
    "/software/download_record?id=3",
    "/suggestion/send/pelorareader_iphone?suggestion=%E5%A5%BD&sugemail=a%40b.cn",
};

// The target with the session put first, as the request layer builds it.
std::string withSession(const std::string& call, const std::string& session)
{
    // The session goes before the parameters the call already has:
    // "/software/download_record?id=3" with session S becomes
    // "/software/download_record?phpsessid=S&id=3". A call without a query just gets one.
    auto q = call.find('?');
    if (q == std::string::npos)
        return call + "?phpsessid=" + session;
    return call.substr(0, q) + "?phpsessid=" + session + "&" + call.substr(q + 1);
}

TEST_F(ServerTest, EveryCallWantsALiveSession)
{
    // Has the 26 lower-case characters of a real session id, so it is refused for being unknown
    // and not for its form.
    const std::string stranger = "abcdefghijklmnopqrstuvwxyz";
    for (const char* c : kEveryCall) {
        // Four ways to lack a session: no query at all, the text "(null)", an empty value and an
        // unknown id. Cutting at '?' also works for calls without one, since substr() with npos
        // keeps the whole string.
        for (const std::string& target : {std::string(c).substr(0, std::string(c).find('?')), withSession(c, "(null)"),
                                          withSession(c, ""), withSession(c, stranger)}) {
            auto r = get(target);
            ASSERT_TRUE(r) << target;
            EXPECT_EQ(r->status, 200) << target;
            EXPECT_EQ(exactHeader(r, "result"), "failure") << target;
            EXPECT_EQ(exactHeader(r, "error-code"), "102") << target;
        }
        // The same call with its parameters now succeeds, which shows that the 102 above came from
        // the session alone.
        auto r = get(withSession(c, session_));
        ASSERT_TRUE(r);
        EXPECT_EQ(exactHeader(r, "result"), "success") << c;
        EXPECT_FALSE(exactHeader(r, "error-code")) << c;
    }
}

TEST_F(ServerTest, LoginGivesASessionForAWellFormedDeviceIdentity)
{
    // An absent mac sends no header, while "" sends an empty one; both must fail. The identity
    // needs upper-case hex digits and colons, so the lower-case and the unseparated forms are
    // refused as well.
    struct Case {
        std::optional<std::string> mac;
        bool succeeds;
    } cases[] = {
        {"00:1A:2B:3C:4D:5E", true}, {"AB:00:AB:00:AB:00", true}, {std::nullopt, false},
        {"", false},                 {"00:1a:2b:3c:4d:5e", false}, {"001A2B3C4D5E", false},
    };
    std::set<std::string> sessions;
    for (const Case& k : cases) {
        httplib::Headers headers;
        if (k.mac)
            headers.insert({"mac", *k.mac});
        auto r = get("/account/login/pelorareader/mac", headers);
        ASSERT_TRUE(r);
        EXPECT_EQ(exactHeader(r, "result"), k.succeeds ? "success" : "failure") << k.mac.value_or("none");
        auto id = exactHeader(r, "phpsessid");
        EXPECT_EQ(id.has_value(), k.succeeds);
        // A refused login has no id, and the checks below dereference it.
        if (!id)
            continue;
        EXPECT_TRUE(std::regex_match(*id, std::regex("[a-z0-9]{26}"))) << *id;
        EXPECT_TRUE(sessions.insert(*id).second) << "every login gives a new session";
        // The new id is used at once in a catalogue call, so a login that hands out an id the
        // server does not know would fail here.
        EXPECT_EQ(exactHeader(get("/pelorareader/magazine2/popular?phpsessid=" + *id), "result"), "success");
    }
    EXPECT_EQ(exactHeader(get("/account/login/pelorareader/mac"), "error-code"), "101");
}

TEST_F(ServerTest, SessionsExpireWithTheirLifetimeOrAllAtOnce)
{
    // Declared before the server, so it outlives the clock callback that refers to it. It is
    // atomic so that the test can move the time while another thread reads it.
    std::atomic<double> now{100.0};
    catalogue::ServerOptions options;
    options.clock = [&now] { return now.load(); };
    testsupport::SampleCatalogueServer timed(options);
    const std::string a = timed.openSession();
    // The limit is set after the first session was opened and still applies to it. With 60
    // seconds, a (opened at 100) is 30 old at 130 and live; at 161 it is 61 old and gone, while b
    // (opened at 130) is only 31 old.
    timed.switches().setSessionLifetime(60);
    now = 130;
    const std::string b = timed.openSession();
    EXPECT_TRUE(timed.server().isSessionLive(a));
    now = 161;
    EXPECT_FALSE(timed.server().isSessionLive(a));
    EXPECT_TRUE(timed.server().isSessionLive(b));
    timed.switches().setSessionLifetime(std::nullopt);
    EXPECT_TRUE(timed.server().isSessionLive(a)) << "the lifetime is judged at each call";
    // Unlike ageing, this is final: lifting the lifetime brought a back just above, so an aged
    // session has to stay stored, but after this call none is counted as live.
    timed.server().expireAllSessions();
    EXPECT_FALSE(timed.server().isSessionLive(a));
    EXPECT_FALSE(timed.server().isSessionLive(b));
    EXPECT_EQ(timed.server().liveSessionCount(), 0u);

    // And over HTTP: the call that worked a moment ago now gets 102.
    EXPECT_EQ(exactHeader(call("/pelorareader/magazine2/popular"), "result"), "success");
    // This is the fixture's server, separate from the timed one, so session_ was still live until
    // here.
    server_.server().expireAllSessions();
    EXPECT_EQ(exactHeader(call("/pelorareader/magazine2/popular"), "error-code"), "102");
}

// What a body must hold: exactly the keys the client reads, at each level.
struct Nested {
    // Describes one member of a record: with list set, every element of the array must have
    // exactly these keys; otherwise the member is itself one object with them.
    const char* member;
    bool list;
    Keys keys;
};

// One target and the answer expected from it. list tells whether the body is an array of records
// or a single record, and keys are those of each record. paged requires both total-count and
// page-num; without it neither may appear.
struct Shape {
    const char* call;
    bool list;
    Keys keys;
    std::vector<Nested> nested;
    bool paged;
};

const Keys kCurrentIssue = {"id", "name", "period", "download_url", "download_num", "star",
                            "image_cover", "image_detail", "intro"};
const Keys kBackIssue = {"id", "star", "period", "download_url", "image_cover"};
const Keys kTitle = {"scategoryid", "sname", "logo", "last_pubdate"};
const Keys kSlide = {"type", "link", "id", "slide_id", "intro", "image"};

const Shape kShapes[] = {
    {"/pelorareader/recommend/index_slide/iphone", true, kSlide, {}, false},
    {"/pelorareader/recommend/index_recommends", true, {"id", "image_cover"}, {}, false},
    {"/pelorareader/magazine2/popular", true,
     {"id", "name", "period", "date", "image_cover", "download_url", "star", "tend", "download_num"}, {}, false},
    {"/pelorareader/magazine2/new_pubs", true, {"date", "magazines"},
     {{"magazines", true, {"id", "name", "image_cover"}}}, false},
    {"/pelorareader/magazine2/detail/1008", false,
     {"id", "name", "period", "image_cover", "image_detail", "series", "intro", "download_url"},
     {{"series", true, {"id", "period"}}}, false},
    {"/pelorareader/magazine2/main_category", true, {"mcategoryid", "mname", "ename"}, {}, false},
    {"/pelorareader/magazine2/sub_category/4/1", true, kTitle, {}, true},
    {"/pelorareader/recommend/mcategory_recommends/1/iphone", false, {"top", "middle", "bottom"},
     {{"top", true, kSlide}, {"middle", true, {"name", "period", "id"}}, {"bottom", false, {"image", "type", "aid", "target"}}},
     false},
    {"/pelorareader/magazine2/magazines/101/1", false, {"top", "list"},
     {{"top", false, kCurrentIssue}, {"list", true, kBackIssue}}, true},
    {"/software/recommend_for/p_iphone?page-no=0&page-size=6", true,
     {"id", "name", "icon", "s_intro", "l_intro", "developer", "download"}, {}, true},
    {"/pelorareader/magazine2/search_tags", true, {"title"}, {}, false},
    {"/pelorareader/magazine2/search?kw=%E7%94%9F%E6%B4%BB&page=1", true, kTitle, {}, true},
    {"/pelorareader/magazine2/d1code/9771002003016/1", false, {"top", "list"},
     {{"top", false, kCurrentIssue}, {"list", true, kBackIssue}}, true},
};

// Walks objects and arrays down to their leaves, each of which must be a string, so a number, a
// boolean or null fails. where grows on the way and names the spot, as in
// ".../new_pubs/0/magazines/1/id". An empty container passes.
void expectAllTexts(const json& value, const std::string& where)
{
    if (value.is_object() || value.is_array()) {
        for (const auto& [key, child] : value.items())
            expectAllTexts(child, where + "/" + key);
        return;
    }
    EXPECT_TRUE(value.is_string()) << where << " is " << value.dump();
}

TEST_F(ServerTest, EveryReadAnswersWithTheKeysTheClientReads)
{
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.call);
        auto r = get(withSession(s.call, session_));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(exactHeader(r, "result"), "success");
        EXPECT_EQ(r->get_header_value("Content-Type"), "application/json; charset=utf-8");
        EXPECT_EQ(exactHeader(r, "total-count").has_value(), s.paged);
        EXPECT_EQ(exactHeader(r, "page-num").has_value(), s.paged);
        // body() does not throw on malformed JSON but returns a discarded value, which is neither
        // array nor object. That is why both kinds are asserted: for a single record the first
        // check alone would let it through.
        json b = body(r);
        ASSERT_EQ(b.is_array(), s.list) << r->body.substr(0, 200);
        ASSERT_EQ(b.is_object(), !s.list);
        // A single record is wrapped in a vector of one, so both kinds of body go through the same
        // loop.
        std::vector<json> items = s.list ? std::vector<json>(b.begin(), b.end()) : std::vector<json>{b};
        // Without this an empty list would pass, as the loop would have nothing to compare.
        ASSERT_FALSE(items.empty());
        for (const json& item : items) {
            EXPECT_EQ(keysOf(item), s.keys);
            for (const Nested& n : s.nested) {
                const json& inner = item[n.member];
                ASSERT_EQ(inner.is_array(), n.list) << n.member;
                if (!n.list) {
                    EXPECT_EQ(keysOf(inner), n.keys) << n.member;
                    continue;
                }
                for (const json& e : inner)
                    EXPECT_EQ(keysOf(e), n.keys) << n.member;
            }
        }
        expectAllTexts(b, s.call);
    }
}

TEST_F(ServerTest, ReplyHeaderNamesAreLowerCase)
{
    // has_header() ignores case and exactHeader() does not, so the two agree only if the header is
    // absent or sent in lower case. A header sent as "Result" would give true against false.
    for (const char* c : kEveryCall) {
        auto r = get(withSession(c, session_));
        ASSERT_TRUE(r);
        for (const char* name : {"result", "error-code", "total-count", "page-num", "updateurl", "phpsessid"})
            EXPECT_EQ(r->has_header(name), exactHeader(r, name).has_value()) << c << " " << name;
    }
}

TEST_F(ServerTest, PagesAndCounts)
{
    // items is the length of the list in the answer, not of the whole result. A page past the end
    // is still a success with an unchanged total: category 4 has 6 titles at five a page, so pages
    // 1, 2 and 3 hold 5, 1 and 0.
    struct Case {
        std::string call;
        std::size_t items;
        const char* totalCount;
        const char* pageNum;
    } cases[] = {
        // Titles of a category: page-num is the number of pages.
        {"/pelorareader/magazine2/sub_category/4/1", 5, "6", "2"},
        {"/pelorareader/magazine2/sub_category/4/2", 1, "6", "2"},
        {"/pelorareader/magazine2/sub_category/4/3", 0, "6", "2"},
        {"/pelorareader/magazine2/sub_category/2/1", 2, "2", "1"},
        // Issues of a title: total-count counts them all, the list holds back issues.
        {"/pelorareader/magazine2/magazines/101/1", 5, "8", "1"},
        {"/pelorareader/magazine2/magazines/101/2", 2, "8", "2"},
        {"/pelorareader/magazine2/magazines/101/3", 0, "8", "3"},
        {"/pelorareader/magazine2/magazines/502/1", 0, "1", "1"},
        {"/pelorareader/magazine2/d1code/9787512345676/1", 0, "1", "1"},
        {"/pelorareader/magazine2/d1code/9771002003023/2", 2, "8", "2"},
        // Search and apps: page-num is the page answered; apps count from 0.
        {"/pelorareader/magazine2/search?kw=%E7%94%9F%E6%B4%BB&page=1", 5, "6", "1"},
        {"/pelorareader/magazine2/search?kw=%E7%94%9F%E6%B4%BB&page=2", 1, "6", "2"},
        {"/pelorareader/magazine2/search?kw=%E4%B8%8D%E5%AD%98%E5%9C%A8&page=1", 0, "0", "1"},
        {"/software/recommend_for/p_iphone?page-no=0&page-size=6", 6, "14", "0"},
        {"/software/recommend_for/p_iphone?page-no=2&page-size=6", 2, "14", "2"},
        {"/software/recommend_for/p_iphone", 6, "14", "0"},
    };
    for (const Case& k : cases) {
        auto r = get(withSession(k.call, session_));
        ASSERT_TRUE(r);
        EXPECT_EQ(exactHeader(r, "total-count"), k.totalCount) << k.call;
        EXPECT_EQ(exactHeader(r, "page-num"), k.pageNum) << k.call;
        json b = body(r);
        // Issue answers are objects that carry the back issues under "list"; in the other answers
        // the body is the list itself.
        const json& list = b.is_object() ? b["list"] : b;
        EXPECT_EQ(list.size(), k.items) << k.call;
    }
}

TEST_F(ServerTest, FailuresCarryTheirErrorCode)
{
    // In these cases 101 stands for a missing, empty or out-of-range parameter and 103 for an id
    // or barcode the catalogue does not hold. Page 0 is refused where pages count from 1, although
    // the app list starts there.
    struct Case {
        std::string call;
        const char* code;
    } cases[] = {
        {"/pelorareader/magazine2/detail/9999", "103"},
        {"/pelorareader/magazine2/sub_category/99/1", "103"},
        {"/pelorareader/magazine2/sub_category/1/0", "101"},
        {"/pelorareader/recommend/mcategory_recommends/99/iphone", "103"},
        {"/pelorareader/magazine2/magazines/999/1", "103"},
        {"/pelorareader/magazine2/magazines/101/0", "101"},
        {"/pelorareader/magazine2/d1code/1234567890128/1", "103"},
        {"/software/recommend_for/p_iphone?page-no=0&page-size=0", "101"},
        {"/software/recommend_for/p_iphone?page-no=x&page-size=6", "101"},
        {"/pelorareader/magazine2/search?kw=a&page=0", "101"},
        {"/record/access/iphone?product=pelorareader&childversion=appStore&qudao=appstore&versioncode=212", "101"},
        {"/software/download_record", "101"},
        {"/suggestion/send/pelorareader_iphone?suggestion=&sugemail=a%40b.cn", "101"},
    };
    for (const Case& k : cases) {
        auto r = get(withSession(k.call, session_));
        ASSERT_TRUE(r);
        // A refusal is still HTTP 200 with an empty body, so a client can tell it from a success
        // only by the headers.
        EXPECT_EQ(r->status, 200) << k.call;
        EXPECT_EQ(exactHeader(r, "result"), "failure") << k.call;
        EXPECT_EQ(exactHeader(r, "error-code"), k.code) << k.call;
        EXPECT_TRUE(r->body.empty()) << k.call;
    }
}

// The paging rule of each list screen, run against the server until it stops
// asking; every item must arrive exactly once.
using Fetch = std::function<httplib::Result(long page)>;

// What a paging rule needs from one answer: the ids in the order received and the two counts from
// the headers.
struct Page {
    std::vector<std::string> ids;
    long total = 0;
    long pageNum = 0;
};

Page pageOf(const httplib::Result& r, bool backIssues)
{
    Page p;
    // std::stol() throws on a missing or non-numeric header, and the parse below throws on
    // malformed JSON, so a broken answer fails the test instead of counting as an empty page.
    p.total = std::stol(r->get_header_value("total-count"));
    p.pageNum = std::stol(r->get_header_value("page-num"));
    json b = json::parse(r->body);
    // Titles carry their id as "scategoryid", issues and apps as "id".
    for (const json& e : backIssues ? b["list"] : b)
        p.ids.push_back(e.contains("scategoryid") ? e["scategoryid"].get<std::string>() : e["id"].get<std::string>());
    return p;
}

// Title list: asks page 1, raises its page while below page-num, stops when it holds total-count.
std::vector<std::string> titleListRule(const Fetch& fetch)
{
    std::vector<std::string> held;
    long pageNumber = 1, total = 0;
    // The guard limits the rule to 20 requests, so wrong counts from the server end in a failed
    // comparison and not in an endless loop.
    for (int guard = 0; guard < 20; ++guard) {
        Page p = pageOf(fetch(pageNumber), false);
        total = p.total;
        held.insert(held.end(), p.ids.begin(), p.ids.end());
        // With 6 titles on 2 pages, page 1 brings 5 and raises the number to 2, and page 2 brings
        // the sixth, which ends the loop. On the last page the number stays, so too high a total
        // would fetch that page again and show up as duplicates.
        if (pageNumber < p.pageNum)
            ++pageNumber;
        if (static_cast<long>(held.size()) >= total)
            break;
    }
    return held;
}

// Issue list: back issues = total-count - 1; ends when page-num equals the next page.
std::vector<std::string> issueListRule(const Fetch& fetch)
{
    std::vector<std::string> held;
    long pageNum = 1;
    bool hasMore = true;
    for (int guard = 0; guard < 20 && hasMore; ++guard) {
        Page p = pageOf(fetch(pageNum++), true);
        // total-count includes the current issue, which arrives as "top" and not in the list. A
        // total of 8 means 7 back issues, gathered as 5 and 2; a title with one issue has none and
        // ends after its first, empty answer.
        const long backIssues = p.total - 1;
        held.insert(held.end(), p.ids.begin(), p.ids.end());
        // pageNum already names the next page here. This rule therefore needs page-num to be the
        // page answered: were it the number of pages, 2 for 8 issues, the answer to page 1 would
        // match the next page and end the list at 5 of 7.
        if (p.pageNum == pageNum || static_cast<long>(held.size()) == backIssues)
            hasMore = false;
        if (static_cast<long>(held.size()) >= backIssues)
            break;
    }
    return held;
}

// Search results: asks again only when the answer to the last page has arrived.
std::vector<std::string> searchRule(const Fetch& fetch)
{
    std::vector<std::string> held;
    long pageNumber = 1, page = 0, total = 0;
    for (int guard = 0; guard < 20; ++guard) {
        Page p = pageOf(fetch(pageNumber), false);
        page = p.pageNum;
        total = p.total;
        held.insert(held.end(), p.ids.begin(), p.ids.end());
        // Goes on while items are missing and the answer has caught up with the page asked for.
        // With 6 hits, page 1 answers page-num 1 and leaves 5 < 6, so page 2 is fetched; then 6 <
        // 6 fails and the loop ends.
        if (!(static_cast<long>(held.size()) < total && pageNumber <= page))
            break;
        ++pageNumber;
    }
    return held;
}

// App page: pages from 0, six at a time, until it holds total-count.
std::vector<std::string> appRule(const Fetch& fetch)
{
    std::vector<std::string> held;
    // Pages start at 0 and only the total decides the end: 14 apps arrive as 6, 6 and 2 on pages
    // 0, 1 and 2.
    long pageNum = 0, count = 0;
    for (int guard = 0; guard < 20; ++guard) {
        Page p = pageOf(fetch(pageNum), false);
        count = p.total;
        held.insert(held.end(), p.ids.begin(), p.ids.end());
        if (static_cast<long>(held.size()) >= count)
            break;
        ++pageNum;
    }
    return held;
}

TEST_F(ServerTest, EachListScreensPagingRuleGetsEveryItemOnce)
{
    // The expected ids come straight from the server's catalogue. The comparison is between
    // vectors, so it covers the order as well as gaps and repeats.
    const catalogue::SampleCatalogue& c = server_.server().catalogue();
    // Takes lists of pointers, as the catalogue's lookups return them; apps() holds objects, so
    // its ids are gathered in a loop of their own below.
    auto ids = [](const auto& items) {
        std::vector<std::string> out;
        for (const auto* i : items)
            out.push_back(std::to_string(i->id));
        return out;
    };
    for (const auto& category : c.categories()) {
        const std::string base = "/pelorareader/magazine2/sub_category/" + std::to_string(category.id) + "/";
        EXPECT_EQ(titleListRule([&](long p) { return call(base + std::to_string(p)); }),
                  ids(c.titlesOfCategory(category.id)))
            << category.name;
    }
    for (const auto& title : c.titles()) {
        auto issues = c.issuesOfTitle(title.id);
        std::vector<std::string> back = ids(issues);
        // The catalogue lists the current issue first, and the server sends that one as "top".
        // Every sample title therefore needs at least one issue, since erasing from an empty
        // vector is undefined, and likewise at least one barcode for front().
        back.erase(back.begin());
        const std::string base = "/pelorareader/magazine2/magazines/" + std::to_string(title.id) + "/";
        EXPECT_EQ(issueListRule([&](long p) { return call(base + std::to_string(p)); }), back) << title.name;
        const std::string code = "/pelorareader/magazine2/d1code/" + title.barcodes.front() + "/";
        EXPECT_EQ(issueListRule([&](long p) { return call(code + std::to_string(p)); }), back) << title.name;
    }
    for (const char* kw : {"%E7%94%9F%E6%B4%BB", "%E6%95%B0%E7%A0%81", "%E5%91%A8%E6%9C%AB"}) {
        // The catalogue searches plain text while the request carries the percent-encoded form, so
        // the key word is decoded for the direct lookup only.
        auto expected = ids(c.search(catalogue::percentDecoded(kw)));
        EXPECT_EQ(searchRule([&](long p) {
                      return call("/pelorareader/magazine2/search", std::string("&kw=") + kw + "&page=" + std::to_string(p));
                  }),
                  expected)
            << kw;
    }
    std::vector<std::string> apps;
    for (const auto& a : c.apps())
        apps.push_back(std::to_string(a.id));
    EXPECT_EQ(appRule([&](long p) {
                  return call("/software/recommend_for/p_iphone", "&page-no=" + std::to_string(p) + "&page-size=6");
              }),
              apps);
}

TEST_F(ServerTest, KeyWordsArriveInTheQueryAndTheHeader)
{
    // The trailing space is part of the check: it must survive as %20 in the raw parameter and as
    // a blank in the decoded one. The fixture's client has its own encoding switched off, so the
    // percent signs are not escaped a second time.
    const std::string encoded = "%E6%95%B0%E7%A0%81%20";  // "数码 "
    auto r = get("/pelorareader/magazine2/search?phpsessid=" + session_ + "&kw=" + encoded + "&page=1",
                 {{"kw", encoded}, {"page", "1"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(exactHeader(r, "total-count"), "2");
    auto logged = server_.log().last("/pelorareader/magazine2/search");
    ASSERT_TRUE(logged);
    EXPECT_EQ(logged->rawParam("kw"), encoded);
    EXPECT_EQ(logged->param("kw"), "数码 ");
    EXPECT_EQ(logged->param("phpsessid"), session_);
    // The HTTP library hands header values over percent-decoded.
    EXPECT_EQ(logged->header("KW"), "数码 ");
    EXPECT_EQ(logged->method, "GET");
    // rfind() with position 0 tests for a prefix: the session has to be the first parameter of the
    // logged target.
    EXPECT_EQ(logged->target.rfind("/pelorareader/magazine2/search?phpsessid=", 0), 0u);
}

TEST_F(ServerTest, TheAppStartRecordOffersTheUpdateLinkWhenOneIsSet)
{
    const std::string access =
        "/record/access/iphone?product=pelorareader&childversion=appStore&qudao=appstore&versioncode=212&mac=00:1A:2B:3C:4D:5E";
    auto r = get(withSession(access, session_));
    EXPECT_EQ(exactHeader(r, "result"), "success");
    EXPECT_FALSE(r->has_header("updateurl"));
    // The switch acts on the running server, so the same request with the same session now carries
    // the link, as a header beside an empty body.
    server_.switches().setUpdateUrl("http://127.0.0.1/pelorareader-2.2.html");
    r = get(withSession(access, session_));
    EXPECT_EQ(exactHeader(r, "result"), "success");
    EXPECT_EQ(exactHeader(r, "updateurl"), "http://127.0.0.1/pelorareader-2.2.html");
    EXPECT_TRUE(r->body.empty());
    // Only the app-start record carries it.
    EXPECT_FALSE(call("/pelorareader/record/slide_click/iphone/-3")->has_header("updateurl"));
    EXPECT_EQ(exactHeader(call("/pelorareader/record/slide_click/iphone/-3"), "result"), "success");
}

TEST_F(ServerTest, EveryAddressInTheCatalogueAnswers)
{
    // Walk every body and fetch each picture and page it names.
    std::set<std::string> addresses, packages;
    // A std::function, because the lambda has to call itself. Strings that begin with the server's
    // base URL are stored as bare paths, ready for get(); the sets drop repeats. Package paths are
    // kept apart, as they are counted below but not fetched.
    std::function<void(const json&)> collect = [&](const json& v) {
        if (v.is_structured()) {
            for (const auto& [key, child] : v.items())
                collect(child);
        } else if (v.is_string() && v.get<std::string>().rfind(server_.baseUrl(), 0) == 0) {
            const std::string path = v.get<std::string>().substr(server_.baseUrl().size());
            (path.find("/package/") != std::string::npos ? packages : addresses).insert(path);
        }
    };
    for (const Shape& s : kShapes)
        collect(body(get(withSession(s.call, session_))));
    // The shapes above name single sample ids, so the details of every issue, the recommendations
    // of every category and the app pages after page 0 are walked here too.
    for (const auto& i : server_.server().catalogue().issues())
        collect(body(call("/pelorareader/magazine2/detail/" + std::to_string(i.id))));
    for (const auto& k : server_.server().catalogue().categories())
        collect(body(call("/pelorareader/recommend/mcategory_recommends/" + std::to_string(k.id) + "/iphone")));
    for (long p = 1; p <= 2; ++p)
        collect(body(call("/software/recommend_for/p_iphone", "&page-no=" + std::to_string(p) + "&page-size=6")));
    // Guards the loop below, which would pass without a single fetch if collecting had found
    // nothing.
    EXPECT_GT(addresses.size(), 100u);
    EXPECT_EQ(packages.size(), server_.server().catalogue().issues().size());
    for (const std::string& path : addresses) {
        auto r = get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 200) << path;
        const std::string type = r->get_header_value("Content-Type");
        if (path.size() > 4 && path.substr(path.size() - 4) == ".png") {
            EXPECT_EQ(type, "image/png") << path;
            // The PNG signature has a non-text byte before its letters, so the comparison starts
            // at index 1.
            EXPECT_EQ(r->body.substr(1, 3), "PNG") << path;
        } else if (path.size() > 4 && path.substr(path.size() - 4) == ".jpg") {
            EXPECT_EQ(type, "image/jpeg") << path;
            EXPECT_EQ(r->body.substr(0, 2), "\xFF\xD8") << path;
        } else {
            EXPECT_EQ(type, "text/html; charset=utf-8") << path;
        }
    }
    for (const char* missing : {"/pictures/cover/9999.jpg", "/pictures/cover/1008.png", "/pictures/nothing/1.jpg",
                                "/pages/nothing.html", "/pelorareader/package/9999.zip"})
        EXPECT_EQ(get(missing)->status, 404) << missing;
}

// The program itself, as the run script starts it.
TEST(CatalogueServerProgram, PrintsItsBaseUrlAndStopsOnSigterm)
{
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe, and the child closes the read
    // end it has no use for.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Port 0 leaves the choice of a free port to the system, so the address can only be learned
    // from the program's output. The list must end with a null pointer.
    const char* argv[] = {CATALOGUE_SERVER_PROGRAM, "--port", "0", "--update-url", "http://127.0.0.1/new", nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, CATALOGUE_SERVER_PROGRAM, &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent has closed its copy of the write end by now, so if the program exits without
    // printing, fgets() sees the end of the pipe and returns null instead of waiting for ever.
    FILE* lines = ::fdopen(out[0], "r");
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, lines), nullptr);
    std::string baseUrl(line);
    ASSERT_TRUE(std::regex_match(baseUrl, std::regex("http://127\\.0\\.0\\.1:[0-9]+\n"))) << baseUrl;
    // The pattern required the line break, so exactly that character is removed to leave a usable
    // address.
    baseUrl.pop_back();

    httplib::Client http(baseUrl);
    auto login = http.Get("/account/login/pelorareader/mac", {{"mac", "00:1A:2B:3C:4D:5E"}});
    ASSERT_TRUE(login);
    const std::string session = login->get_header_value("phpsessid");
    auto access = http.Get(("/record/access/iphone?phpsessid=" + session +
                            "&product=pelorareader&childversion=appStore&qudao=appstore&versioncode=212&mac=00:1A:2B:3C:4D:5E")
                               .c_str());
    ASSERT_TRUE(access);
    EXPECT_EQ(access->get_header_value("updateurl"), "http://127.0.0.1/new");

    ::kill(pid, SIGTERM);
    int status = 0;
    // Collects the child, so no zombie remains, and gives the status that tells how it ended.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A process killed by the signal itself has WIFEXITED false, so the program must handle
    // SIGTERM and return 0 to pass.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Also closes the pipe's read end, and only once the child is gone, so the child could write
    // until its exit.
    std::fclose(lines);
}

}  // namespace
