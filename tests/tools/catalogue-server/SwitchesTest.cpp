/*
 * Tests the switches that make the catalogue server misbehave on purpose: errors, broken or
 * shortened bodies, delays, dropped and slowed downloads, and package revisions. A typical test
 * sets a switch on the fixture's server, sends a request over HTTP and compares the answer with
 * the undisturbed bytes; several then turn the switch off and check that normal service is back.
 * Tests that stop a server or need other options start their own. Range requests and the control
 * endpoint, which sets the same switches over HTTP, are covered as well.
 */
#include "tests/tools/catalogue-server/CatalogueHttp.h"

#include <chrono>

namespace {

using cataloguetest::ServerTest;
using nlohmann::json;

// Bodies are compared without printing them.
::testing::AssertionResult sameBytes(const std::string& got, const std::string& wanted)
{
    if (got == wanted)
        return ::testing::AssertionSuccess();
    // Finds the first differing position. If one string is the beginning of the other, this is the
    // length of the shorter: "abcde" against "abc" gives 3.
    std::size_t at = 0;
    while (at < got.size() && at < wanted.size() && got[at] == wanted[at])
        ++at;
    return ::testing::AssertionFailure() << got.size() << " bytes where " << wanted.size() << " were wanted, first difference at "
                                         << at;
}

// Has to name the same issue as the packageBytes call in package(), since downloads from here are
// compared with those bytes.
const std::string kPackage = "/pelorareader/package/1008.zip";

class SwitchTest : public ServerTest {
protected:
    // The undisturbed package, taken from the server object and not over HTTP. It is fetched on
    // the first call and then kept, so a later change of revision does not show here.
    const std::string& package()
    {
        if (!package_)
            package_ = server_.server().packageBytes(1008);
        return *package_;
    }

    // Reads what arrives, also from an answer that breaks off.
    struct Received {
        // Stays 0 if the connection fails before any response headers arrive.
        int status = 0;
        httplib::Headers headers;
        std::string body;
        // True only if the transfer ended without an error.
        bool complete = false;
    };
    // Collects status, headers and body through callbacks while they arrive. When a transfer
    // breaks off, httplib's result carries an error instead of a response, so what had come in by
    // then would otherwise be lost.
    Received fetch(const std::string& target, const httplib::Headers& headers = {})
    {
        Received got;
        auto r = http_.Get(
            target.c_str(), headers,
            [&](const httplib::Response& response) {
                got.status = response.status;
                got.headers = response.headers;
                // Returning true tells httplib to carry on; false would cancel the transfer.
                return true;
            },
            [&](const char* data, std::size_t length) {
                got.body.append(data, length);
                return true;
            });
        got.complete = static_cast<bool>(r);
        return got;
    }

private:
    std::shared_ptr<const std::string> package_;
};

TEST_F(SwitchTest, ServerErrorAnswers500WithoutCatalogueHeaders)
{
    // With a path given, the error is limited to that path.
    server_.switches().setServerError(true, "/pelorareader/magazine2/popular");
    auto failed = call("/pelorareader/magazine2/popular");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 500);
    EXPECT_FALSE(failed->has_header("result"));
    EXPECT_FALSE(failed->has_header("error-code"));
    EXPECT_EQ(call("/pelorareader/magazine2/main_category")->status, 200) << "other paths are untouched";

    // Without a path the switch applies everywhere, here to an account call, a package and a
    // picture.
    server_.switches().setServerError(true);
    for (const std::string& target : {std::string("/account/login/pelorareader/mac"), kPackage,
                                      std::string("/pictures/cover/1008.jpg")})
        EXPECT_EQ(get(target)->status, 500) << target;
    server_.switches().setServerError(false);
    EXPECT_EQ(exactHeader(call("/pelorareader/magazine2/popular"), "result"), "success");
}

TEST_F(SwitchTest, MalformedJsonKeepsTheHeadersAndBreaksTheBody)
{
    // The path works as a prefix: this one covers the three calls below but not the
    // recommendations checked at the end.
    server_.switches().setMalformedJson(true, "/pelorareader/magazine2/");
    for (const char* path : {"/pelorareader/magazine2/popular", "/pelorareader/magazine2/detail/1008",
                             "/pelorareader/magazine2/search_tags"}) {
        auto r = call(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(exactHeader(r, "result"), "success") << path;
        EXPECT_FALSE(r->body.empty()) << path;
        // A discarded value is what nlohmann's parser returns for invalid JSON when exceptions are
        // turned off.
        EXPECT_TRUE(body(r).is_discarded()) << path << ": " << r->body;
    }
    EXPECT_FALSE(body(call("/pelorareader/recommend/index_recommends")).is_discarded());
}

TEST_F(SwitchTest, FailureWithBodyRefusesWithItsCodeAndTheBodyOfASuccess)
{
    const std::string popular = "/pelorareader/magazine2/popular";
    // Has to be fetched before the switch is set, to have a normal answer to compare with.
    std::string whole = call(popular)->body;
    server_.switches().setFailureWithBody(true, popular);
    auto refused = call(popular);
    ASSERT_TRUE(refused);
    // The refusal is told by the result and error-code headers alone; the HTTP status stays 200.
    EXPECT_EQ(refused->status, 200);
    EXPECT_EQ(exactHeader(refused, "result"), "failure");
    EXPECT_EQ(exactHeader(refused, "error-code"), "104");
    EXPECT_TRUE(sameBytes(refused->body, whole));
    EXPECT_EQ(exactHeader(call("/pelorareader/magazine2/main_category"), "result"), "success") << "only under the path";

    // A call that fails anyway keeps its own code and its empty body; a record gets an object.
    server_.switches().setFailureWithBody(true);
    auto missing = call("/pelorareader/magazine2/detail/999999");
    // The call's own code 103 stays and is not replaced by the switch's 104.
    EXPECT_EQ(exactHeader(missing, "error-code"), "103");
    EXPECT_TRUE(missing->body.empty());
    auto record = call("/record/magazine_download/1008");
    EXPECT_EQ(exactHeader(record, "error-code"), "104");
    EXPECT_TRUE(body(record).is_object());
}

TEST_F(SwitchTest, CutShortAnnouncesTheWholeBodyAndSendsHalf)
{
    const std::string popular = "/pelorareader/magazine2/popular";
    std::string whole = call(popular)->body;
    // Makes sure that half of the body is neither empty nor the whole.
    ASSERT_GT(whole.size(), 2u);
    server_.switches().setCutShort(true, popular);
    // fetch sends the target as it is, so the session id has to be added by hand.
    auto cut = fetch(popular + "?phpsessid=" + session_);
    EXPECT_FALSE(cut.complete);
    EXPECT_EQ(cut.status, 200);
    auto length = cut.headers.find("Content-Length");
    ASSERT_NE(length, cut.headers.end());
    // The announced length is that of the whole body, which is how a client can tell that bytes
    // are missing.
    EXPECT_EQ(length->second, std::to_string(whole.size()));
    // The half is rounded down: of 101 bytes, 50 would be sent.
    EXPECT_TRUE(sameBytes(cut.body, whole.substr(0, whole.size() / 2)));
    EXPECT_TRUE(sameBytes(call("/pelorareader/magazine2/main_category")->body,
                          call("/pelorareader/magazine2/main_category")->body))
        << "other paths are whole";
    server_.switches().setCutShort(false);
    EXPECT_TRUE(sameBytes(call(popular)->body, whole));
}

TEST_F(SwitchTest, NotZipAnswersAPageInPlaceOfThePackage)
{
    server_.switches().setPackageNotZip(true);
    auto r = get(kPackage);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_GT(r->body.size(), 100u);
    // A zip archive with entries starts with the letters PK, so the answer cannot pass for one.
    EXPECT_NE(r->body.substr(0, 2), "PK");
    server_.switches().setPackageNotZip(false);
    EXPECT_TRUE(sameBytes(get(kPackage)->body, package()));
}

TEST_F(SwitchTest, DelayOutlastsAShortClientTimeout)
{
    // The delay of 3 seconds is ten times the client's read time-out of 300,000 microseconds set
    // next, which leaves a wide margin on a slow machine.
    server_.switches().setDelay(3, "/pelorareader/magazine2/popular");
    http_.set_read_timeout(0, 300'000);
    auto late = call("/pelorareader/magazine2/popular");
    EXPECT_FALSE(late) << "answered within the client's time-out";
    // Runs under the same short time-out, so it also shows that unnamed paths are answered without
    // the delay.
    EXPECT_TRUE(call("/pelorareader/magazine2/main_category")) << "only the named path waits";
    server_.switches().setDelay(0);
    EXPECT_TRUE(call("/pelorareader/magazine2/popular"));
}

TEST_F(SwitchTest, StopEndsADelayedRequest)
{
    // A stop must not wait for a long delay to run out.
    auto server = std::make_unique<catalogue::CatalogueServer>();
    ASSERT_TRUE(server->start());
    // Ten minutes, so a stop that waited for the delay would be plain to see.
    server->switches().setDelay(600);
    httplib::Client client(server->baseUrl());
    // The request blocks until it is answered or cut off, so it needs a thread of its own while
    // this one stops the server.
    std::thread waiting([&client] { client.Get("/pelorareader/magazine2/popular"); });
    // Waits until the server has logged the request. Stopping sooner could come before the request
    // arrived, and then there would be no delay to break off.
    while (server->log().count() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server->stop();
    // Comes back only when the client's request has ended, so the test also shows that the waiting
    // client is released.
    waiting.join();
    EXPECT_FALSE(server->isRunning());
}

TEST_F(SwitchTest, StopClosesIdleKeepAliveConnections)
{
    // Were the idle connection left to its time-out, this test would outlive
    // its own time limit.
    catalogue::ServerOptions options;
    options.keepAliveSeconds = 1000;
    auto server = std::make_unique<catalogue::CatalogueServer>(options);
    ASSERT_TRUE(server->start());
    httplib::Client client(server->baseUrl());
    client.set_keep_alive(true);
    // After this answer the connection stays open and idle, as client lives on until the end of
    // the test.
    ASSERT_TRUE(client.Get("/pictures/logo/101.png"));
    server->stop();
    EXPECT_FALSE(server->isRunning());
}

TEST_F(SwitchTest, DroppedConnectionDeliversExactlyThePrefix)
{
    server_.switches().setDropPackageAfter(100'000);
    // No range is asked for, so the answer starts at the first byte and breaks off after 100,000.
    Received got = fetch(kPackage);
    EXPECT_FALSE(got.complete);
    EXPECT_EQ(got.status, 200);
    EXPECT_TRUE(sameBytes(got.body, package().substr(0, 100'000)));

    // Resuming from what arrived, each answer broken off again, rebuilds the file.
    std::string assembled = got.body;
    // The guard ends the loop after 20 rounds even if no bytes arrive. For a package of 250,000
    // bytes, the first fetch would bring 100,000, the next round another 100,000 and the last one
    // the remaining 50,000.
    for (int guard = 0; guard < 20 && assembled.size() < package().size(); ++guard) {
        Received part = fetch(kPackage, {{"Range", "bytes=" + std::to_string(assembled.size()) + "-"}});
        // A 200 would send the file from its beginning again, and appending that would spoil the
        // assembled copy.
        ASSERT_EQ(part.status, 206);
        assembled += part.body;
    }
    EXPECT_TRUE(sameBytes(assembled, package()));
}

TEST_F(SwitchTest, BandwidthCapStillDeliversEveryByte)
{
    // At 200,000 bytes a second, the 60,000 bytes asked for below take about 0.3 seconds. The
    // bound of 0.25 leaves a little room for how the sending is paced.
    server_.switches().setPackageBandwidth(200'000);
    // The steady clock is used because changes to the system time cannot disturb it.
    const auto started = std::chrono::steady_clock::now();
    Received got = fetch(kPackage, {{"Range", "bytes=0-59999"}});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_TRUE(got.complete);
    EXPECT_TRUE(sameBytes(got.body, package().substr(0, 60'000)));
    // A lower bound only: the cap cannot be beaten, however fast the machine.
    EXPECT_GE(seconds, 0.25);
}

TEST_F(SwitchTest, RangesAnswer206WithTheirSlice)
{
    const std::size_t size = package().size();
    const std::string total = "/" + std::to_string(size);
    // The table covers closed, open and suffix ranges, an end past the last byte, which is cut
    // back to the package size, and a start at the size itself, which gets 416. Two ranges in one
    // header are answered with the whole package and 200.
    struct Case {
        std::string range;
        int status;
        std::size_t begin, end;  // the slice; end one past the last byte
        std::string contentRange;
    } cases[] = {
        {"bytes=0-99", 206, 0, 100, "bytes 0-99" + total},
        {"bytes=100-", 206, 100, size, "bytes 100-" + std::to_string(size - 1) + total},
        {"bytes=-50", 206, size - 50, size, "bytes " + std::to_string(size - 50) + "-" + std::to_string(size - 1) + total},
        {"bytes=10-" + std::to_string(size + 500), 206, 10, size, "bytes 10-" + std::to_string(size - 1) + total},
        {"bytes=" + std::to_string(size - 1) + "-", 206, size - 1, size,
         "bytes " + std::to_string(size - 1) + "-" + std::to_string(size - 1) + total},
        {"bytes=" + std::to_string(size) + "-", 416, 0, 0, "bytes */" + std::to_string(size)},
        {"bytes=0-9,20-29", 200, 0, size, ""},
        {"", 200, 0, size, ""},
    };
    for (const Case& k : cases) {
        httplib::Headers headers;
        // An empty range stands for a request without the header.
        if (!k.range.empty())
            headers.insert({"Range", k.range});
        auto r = get(kPackage, headers);
        ASSERT_TRUE(r) << k.range;
        EXPECT_EQ(r->status, k.status) << k.range;
        // httplib returns an empty string for a missing header, so the cases with an empty value
        // also check that no Content-Range is sent.
        EXPECT_EQ(r->get_header_value("Content-Range"), k.contentRange) << k.range;
        // For the 416 case, begin and end are both 0, so the body has to be empty.
        EXPECT_TRUE(sameBytes(r->body, package().substr(k.begin, k.end - k.begin))) << k.range;
        if (k.status != 416) {
            EXPECT_EQ(r->get_header_value("Content-Length"), std::to_string(k.end - k.begin)) << k.range;
        }
        EXPECT_EQ(r->get_header_value("Accept-Ranges"), "bytes");
    }
}

TEST_F(SwitchTest, ThreeRangesConcatenateToThePackage)
{
    // The parts meet without gap or overlap. For a size of 10, a is 3 and b is 6, giving bytes
    // 0-2, 3-5 and 6 to the end; the last part takes up the rounding.
    const std::size_t size = package().size(), a = size / 3, b = 2 * size / 3;
    std::string joined;
    for (const std::string& range : {"bytes=0-" + std::to_string(a - 1),
                                     "bytes=" + std::to_string(a) + "-" + std::to_string(b - 1),
                                     "bytes=" + std::to_string(b) + "-"}) {
        auto r = get(kPackage, {{"Range", range}});
        ASSERT_TRUE(r);
        // Checked before appending, since a 200 would carry the whole package and not the part.
        ASSERT_EQ(r->status, 206);
        joined += r->body;
    }
    EXPECT_TRUE(sameBytes(joined, package()));
}

TEST_F(SwitchTest, IfRangeThatNoLongerMatchesGetsTheWholePackage)
{
    auto whole = get(kPackage);
    ASSERT_TRUE(whole);
    const std::string tag = whole->get_header_value("ETag");
    ASSERT_FALSE(tag.empty());
    // Both validators the server sends, the ETag and the Last-Modified date, are accepted in
    // If-Range while they still match.
    EXPECT_EQ(get(kPackage, {{"Range", "bytes=10-"}, {"If-Range", tag}})->status, 206);
    EXPECT_EQ(get(kPackage, {{"Range", "bytes=10-"}, {"If-Range", whole->get_header_value("Last-Modified")}})->status,
              206);
    // With a tag that does not match, the range is ignored and the whole package is sent, so a
    // client cannot join parts of two different files.
    auto stale = get(kPackage, {{"Range", "bytes=10-"}, {"If-Range", "\"0000000000000000\""}});
    EXPECT_EQ(stale->status, 200);
    EXPECT_TRUE(sameBytes(stale->body, package()));
}

TEST_F(SwitchTest, ANewRevisionChangesThePackageAndItsValidators)
{
    // Taken before the revision changes, since package() keeps whatever it fetched first.
    const std::string original = package();
    auto first = get(kPackage);
    ASSERT_TRUE(first);
    const std::string tag = first->get_header_value("ETag");
    const std::string date = first->get_header_value("Last-Modified");

    server_.switches().setPackageRevision(1);
    auto second = get(kPackage);
    ASSERT_TRUE(second);
    EXPECT_NE(second->get_header_value("ETag"), tag);
    EXPECT_NE(second->get_header_value("Last-Modified"), date);
    // Asks the server for the bytes again, because package() still holds the first revision.
    EXPECT_TRUE(sameBytes(second->body, *server_.server().packageBytes(1008)));
    // The revisions differ within their first 1000 bytes, so the start of one joined to the rest
    // of the other would not equal either.
    EXPECT_FALSE(sameBytes(second->body.substr(0, 1000), original.substr(0, 1000)));
    EXPECT_EQ(second->body.substr(0, 2), "PK");

    // A resume made for the first revision gets the whole second one.
    for (const std::string& validator : {tag, date}) {
        // Asks for the rest from byte 1000, as a client would that had stored the beginning of the
        // first revision.
        auto resumed = get(kPackage, {{"Range", "bytes=1000-"}, {"If-Range", validator}});
        EXPECT_EQ(resumed->status, 200) << validator;
        EXPECT_TRUE(sameBytes(resumed->body, second->body)) << validator;
    }
    auto current = get(kPackage, {{"Range", "bytes=1000-"}, {"If-Range", second->get_header_value("ETag")}});
    EXPECT_EQ(current->status, 206);

    // Going back to revision 0 brings back the first tag, so the tag depends on the revision and
    // not on the number of changes.
    server_.switches().setPackageRevision(0);
    EXPECT_EQ(get(kPackage)->get_header_value("ETag"), tag);
}

TEST_F(SwitchTest, ControlEndpointSetsEverySwitch)
{
    // The cases run in order against one server, and state carries over from one to the next. So a
    // refused request can be checked by the earlier value still being there: after seconds=-1 is
    // turned down, the delay is still 1.5. Moving or removing a case can break the ones after it.
    struct Case {
        std::string target;
        int status;
        // Tested against the state of the switches after the request has been answered.
        std::function<bool(const catalogue::SwitchState&)> holds;
    } cases[] = {
        {"/_control/delay?seconds=1.5&path=/pelorareader", 200,
         [](auto& s) { return s.delaySeconds == 1.5 && s.delayPath == "/pelorareader"; }},
        {"/_control/delay?seconds=-1", 400, [](auto& s) { return s.delaySeconds == 1.5; }},
        {"/_control/delay", 400, [](auto&) { return true; }},
        {"/_control/bandwidth?bytes_per_second=50000", 200, [](auto& s) { return s.packageBytesPerSecond == 50000; }},
        {"/_control/drop_after?bytes=1000", 200, [](auto& s) { return s.dropPackageAfter == 1000u; }},
        {"/_control/drop_after", 200, [](auto& s) { return !s.dropPackageAfter; }},
        {"/_control/drop_after?bytes=lots", 400, [](auto& s) { return !s.dropPackageAfter; }},
        {"/_control/server_error?on=1&path=/software", 200,
         [](auto& s) { return s.serverError && s.serverErrorPath == "/software"; }},
        {"/_control/server_error?on=0", 200, [](auto& s) { return !s.serverError; }},
        {"/_control/malformed_json?path=/pelorareader/magazine2/popular", 200,
         [](auto& s) { return s.malformedJson && s.malformedJsonPath == "/pelorareader/magazine2/popular"; }},
        {"/_control/failure_body?on=1&path=/pelorareader/magazine2/popular", 200,
         [](auto& s) { return s.failureWithBody && s.failureWithBodyPath == "/pelorareader/magazine2/popular"; }},
        {"/_control/failure_body?on=0", 200, [](auto& s) { return !s.failureWithBody; }},
        {"/_control/cut_short?on=1", 200, [](auto& s) { return s.cutShort && s.cutShortPath.empty(); }},
        {"/_control/not_zip?on=1", 200, [](auto& s) { return s.packageNotZip; }},
        {"/_control/session_lifetime?seconds=30", 200, [](auto& s) { return s.sessionLifetime == 30.0; }},
        {"/_control/session_lifetime", 200, [](auto& s) { return !s.sessionLifetime; }},
        {"/_control/update_url?url=http://127.0.0.1/u", 200, [](auto& s) { return s.updateUrl == "http://127.0.0.1/u"; }},
        {"/_control/update_url", 200, [](auto& s) { return !s.updateUrl; }},
        {"/_control/package_revision?revision=2", 200, [](auto& s) { return s.packageRevision == 2; }},
        {"/_control/package_revision?revision=1.5", 400, [](auto& s) { return s.packageRevision == 2; }},
        {"/_control/package_revision", 200, [](auto& s) { return s.packageRevision == 0; }},
        {"/_control/reset", 200,
         [](auto& s) {
             // Switches that earlier cases left on, among them the bandwidth and the malformed
             // JSON, have to be back at their defaults.
             return s.delaySeconds == 0 && !s.packageNotZip && !s.malformedJson && !s.cutShort
                 && s.packageBytesPerSecond == 0;
         }},
        {"/_control/nothing", 404, [](auto&) { return true; }},
    };
    for (const Case& k : cases) {
        auto r = http_.Post(k.target.c_str(), "", "text/plain");
        ASSERT_TRUE(r) << k.target;
        EXPECT_EQ(r->status, k.status) << k.target;
        EXPECT_TRUE(k.holds(server_.switches().state())) << k.target;
        if (k.status == 200) {
            EXPECT_TRUE(body(r).is_object()) << k.target;
        }
    }
    EXPECT_EQ(server_.log().count(), 0u) << "control requests are not logged";

    // Live before the request and dead after it, so it is the control call that ends the session.
    EXPECT_TRUE(server_.server().isSessionLive(session_));
    EXPECT_EQ(http_.Post("/_control/expire_sessions", "", "text/plain")->status, 200);
    EXPECT_FALSE(server_.server().isSessionLive(session_));

    // Sent with the session that has just expired: a request is logged whether or not its session
    // is live.
    call("/pelorareader/magazine2/popular");
    json log = json::parse(get("/_control/log")->body);
    // Exactly one entry, so fetching the log does not add itself to it.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["target"], "/pelorareader/magazine2/popular?phpsessid=" + session_);
    EXPECT_EQ(http_.Post("/_control/clear_log", "", "text/plain")->status, 200);
    EXPECT_EQ(server_.log().count(), 0u);
}

TEST_F(SwitchTest, ControlEndpointCanBeLeftOut)
{
    catalogue::ServerOptions options;
    options.controlEndpoint = false;
    // A server of its own, because the option is given when the server is made.
    testsupport::SampleCatalogueServer closed(options);
    httplib::Client client(closed.baseUrl());
    EXPECT_EQ(client.Post("/_control/not_zip?on=1", "", "text/plain")->status, 404);
    // Besides the 404, the switch itself must not have moved.
    EXPECT_FALSE(closed.switches().state().packageNotZip);
}

}  // namespace
