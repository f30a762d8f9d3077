/*
 * Runs HttpRequest end to end, mostly against servers started inside the test process, and checks
 * both the callbacks a delegate hears and the state the request keeps. The usual path is to
 * register handlers on a TestServer, start it, link a Recorder as the delegate, start the request
 * and pump runUntil until the recorder has ended; results are read after that. Handlers run on the
 * server's threads, so tests share data with them through atomics and mutexes. The later tests
 * force races between cancelling and completing, and the last one leaves transfers running on
 * purpose.
 */
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "tests/platform/net/NetTestSupport.h"

#include <zlib.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <fstream>

using namespace platform;
using namespace nettest;
using Kind = HttpError::Kind;

namespace {

class HttpRequestTest : public NetTest {};

// Compresses the whole text with a single deflate call. That works because the output buffer is
// sized for the worst case up front, so Z_FINISH can reach the end of the stream without a loop.
std::string gzip(const std::string& text)
{
    z_stream stream{};
    // A window of 15 bits is the largest zlib has; adding 16 makes it write a gzip header and
    // trailer instead of the zlib ones, to match the Content-Encoding the server announces.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound has to follow deflateInit2, because the bound depends on the parameters chosen
    // there.
    std::string out(deflateBound(&stream, text.size()) + 32, '\0');
    // The cast is needed because zlib declares next_in without const by default; deflate only
    // reads from it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts off the unused zero bytes, which would otherwise be sent as rubbish after the gzip
    // trailer.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Starts a plain GET with the recorder as its delegate. Tests that must set something before the
// start, such as a time-out, a header or a body, build the request by hand, since this one is
// already running when it is returned.
std::shared_ptr<HttpRequest> get(const std::string& url, Recorder& recorder)
{
    auto request = HttpRequest::create(url);
    request->setDelegate(recorder.link());
    request->startAsynchronous();
    return request;
}

TEST_F(HttpRequestTest, GetDeliversStatusHeadersAsSentAndBody)
{
    TestServer server;
    server.http().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
        response.status = 203;
        response.set_header("X-Mixed-Case", "one");
        response.set_header("X-Twice", "a");
        // The same name in another case: the two must still be merged into one entry, in the order
        // sent, giving "a, b".
        response.set_header("x-twice", "b");
        response.set_content("hello world", "application/octet-stream");
    });
    server.start();

    Recorder recorder;
    auto request = HttpRequest::create(server.url("/hello"));
    // The literal 7 is stored as an int, and the any_cast further down must name exactly that type
    // or it throws.
    request->setUserInfo({{"sid", 7}});
    request->setDelegate(recorder.link());
    request->startAsynchronous();
    ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));

    EXPECT_EQ(recorder.events, (std::vector<std::string>{"started", "headers", "finished"}));
    EXPECT_EQ(request->responseStatusCode(), 203);
    EXPECT_EQ(request->responseData(), "hello world");
    EXPECT_TRUE(request->isComplete());
    EXPECT_FALSE(request->error());
    EXPECT_EQ(std::any_cast<int>(request->userInfo().at("sid")), 7);
    const HeaderMap& headers = request->responseHeaders();
    EXPECT_EQ(headers.at("X-Mixed-Case"), "one");
    EXPECT_EQ(headers.count("x-mixed-case"), 0u);  // names as sent
    EXPECT_EQ(request->responseHeader("x-MIXED-case"), "one");
    // A repeated field is one entry, its values joined.
    EXPECT_EQ(request->responseHeader("X-Twice"), "a, b");
    // "hello world" is 11 bytes long.
    EXPECT_EQ(findHeaderIgnoringCase(headers, "content-length"), "11");
    EXPECT_EQ(recorder.headers, headers);
    EXPECT_FALSE(request->isResponseCompressed());
}

// Client and server wait for each other here. The server holds the body until the headers callback
// has run, so a client that reported headers only once the body was in would let the server's wait
// run out, leaving bodyHeldForHeaders false.
TEST_F(HttpRequestTest, HeadersArriveBeforeTheBody)
{
    TestServer server;
    std::atomic<bool> headersSeen{false};
    std::atomic<bool> bodyHeldForHeaders{false};
    server.http().Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
        response.set_header("result", "success");
        // The length given here goes out as Content-Length, so the provider must write exactly
        // these 4 bytes.
        response.set_content_provider(4, "text/plain", [&](size_t, size_t, httplib::DataSink& sink) {
            // The status line and headers are out; the body waits for the
            // client to have reported them.
            bodyHeldForHeaders = server.waitUntil([&] { return headersSeen.load(); });
            return sink.write("body", 4);
        });
    });
    server.start();

    Recorder recorder;
    recorder.onHeaders = [&](HttpRequest& request) {
        EXPECT_TRUE(request.responseData().empty());
        // The flag is set before the wake, so that the server's wait finds it true when it checks
        // again.
        headersSeen = true;
        server.wake();
    };
    auto request = get(server.url("/slow"), recorder);
    ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
    EXPECT_TRUE(bodyHeldForHeaders);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"started", "headers", "finished"}));
    EXPECT_EQ(recorder.headers.at("result"), "success");
    EXPECT_EQ(request->responseData(), "body");
}

// The number in the path is how many redirects are still to come: /chain/5 leads through 4, 3, 2
// and 1 to /chain/0, which is five redirects and then the final reply. /chain/6 needs a sixth and
// must fail.
TEST_F(HttpRequestTest, RedirectsKeepOnlyTheFinalReplyAndStopAfterFive)
{
    TestServer server;
    server.http().Get(R"(/chain/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        int left = std::stoi(request.matches[1]);
        if (left == 0) {
            response.set_header("X-Final", "yes");
            response.set_content("final", "text/plain");
            return;
        }
        // Each hop carries a header and a body of its own, so that anything leaking from a hop
        // into the final result shows up in the checks below.
        response.status = 302;
        response.set_header("X-First", "yes");
        response.set_header("Location", "/chain/" + std::to_string(left - 1));
        response.set_content("redirect body", "text/plain");
    });
    server.start();

    struct Case {
        int redirects;
        bool finished;
    };
    for (Case c : {Case{1, true}, Case{5, true}, Case{6, false}}) {
        SCOPED_TRACE(c.redirects);
        Recorder recorder;
        auto request = get(server.url("/chain/" + std::to_string(c.redirects)), recorder);
        ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
        if (c.finished) {
            EXPECT_EQ(recorder.events, (std::vector<std::string>{"started", "headers", "finished"}));
            EXPECT_EQ(request->responseStatusCode(), 200);
            EXPECT_EQ(request->responseData(), "final");
            EXPECT_EQ(request->responseHeader("X-Final"), "yes");
            EXPECT_FALSE(request->responseHeader("X-First"));
        } else {
            // No "headers" event is expected: the replies along the way are not reported, and no
            // final one was reached.
            EXPECT_EQ(recorder.events, (std::vector<std::string>{"started", "failed"}));
            ASSERT_TRUE(request->error());
            EXPECT_EQ(request->error()->kind, Kind::TooManyRedirects);
        }
    }
}

// With following switched off, the 302 is an ordinary reply: its status, headers and body reach
// the caller, the request counts as finished, and the target is not fetched.
TEST_F(HttpRequestTest, WithoutFollowingARedirectIsTheReply)
{
    TestServer server;
    int finalHits = 0;
    server.http().Get("/moved", [](const httplib::Request&, httplib::Response& response) {
        response.status = 302;
        response.set_header("Location", "/final");
        response.set_header("Set-Cookie", "hop=1");
        response.set_content("moved", "text/plain");
    });
    server.http().Get("/final", [&](const httplib::Request&, httplib::Response& response) {
        ++finalHits;
        response.set_content("final", "text/plain");
    });
    server.start();

    Recorder recorder;
    auto request = HttpRequest::create(server.url("/moved"));
    // Following is the default, so it has to be switched off before the start.
    EXPECT_TRUE(request->shouldFollowRedirects());
    request->setShouldFollowRedirects(false);
    request->setDelegate(recorder.link());
    request->startAsynchronous();
    ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));

    EXPECT_EQ(recorder.events, (std::vector<std::string>{"started", "headers", "finished"}));
    EXPECT_EQ(request->responseStatusCode(), 302);
    EXPECT_EQ(request->responseHeader("Location"), "/final");
    EXPECT_EQ(request->responseHeader("Set-Cookie"), "hop=1");
    EXPECT_EQ(request->responseData(), "moved");
    EXPECT_EQ(finalHits, 0);
}

// The scheme rule holds for the address given and also for one reached by a redirect. The last URL
// is a valid http one whose reply points to a file address, and it must end with the same error as
// the others.
TEST_F(HttpRequestTest, OnlyHttpAndHttpsAreFetched)
{
    TestServer server;
    server.http().Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
        response.status = 302;
        response.set_header("Location", "file:///etc/passwd");
    });
    server.start();

    for (std::string url : {std::string("ftp://127.0.0.1/x"), std::string("file:///etc/passwd"), std::string(""),
             std::string("gopher://127.0.0.1/"), server.url("/to-file")}) {
        SCOPED_TRACE(url);
        Recorder recorder;
        auto request = get(url, recorder);
        ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
        EXPECT_EQ(recorder.count("failed"), 1);
        ASSERT_TRUE(request->error());
        EXPECT_EQ(request->error()->kind, Kind::InvalidUrl);
        EXPECT_TRUE(request->responseData().empty());
    }
}

TEST_F(HttpRequestTest, CompressedReplyIsDecoded)
{
    TestServer server;
    std::string text(20000, 'z');
    std::atomic<bool> offered{false};
    server.http().Get("/gz", [&](const httplib::Request& request, httplib::Response& response) {
        // Notes whether the client itself offered gzip; the reply is compressed either way, so the
        // body alone would not show it.
        offered = request.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
        response.set_header("Content-Encoding", "gzip");
        // cpp-httplib does not compress octet-stream content on its own, so the body is encoded
        // just once, by gzip() above.
        response.set_content(gzip(text), "application/octet-stream");
    });
    server.start();

    Recorder recorder;
    auto request = get(server.url("/gz"), recorder);
    ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
    EXPECT_TRUE(offered);
    EXPECT_EQ(recorder.count("finished"), 1);
    EXPECT_TRUE(request->isResponseCompressed());
    // The header stays as the server sent it, although responseData already holds the decoded
    // text.
    EXPECT_EQ(request->responseHeader("Content-Encoding"), "gzip");
    EXPECT_EQ(request->responseData(), text);
}

// The limit covers the request from start to end and not just its silent stretches. After 1 second
// /trickle has sent about 10 of its 30 bytes and was never quiet for long, while /hang has sent
// nothing; both must end as Timeout.
TEST_F(HttpRequestTest, TimeOutBoundsTheWholeRequest)
{
    TestServer server;
    // A byte every 100 ms for 3 s: never idle, but longer than the time-out.
    server.http().Get("/trickle", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
            // Each write adds one byte, so the offset is also the number of writes so far.
            // Checking stopping() lets the provider end early when the server shuts down.
            if (offset >= 30 || server.stopping()) {
                sink.done();
                return true;
            }
            // The condition is never true, so this wait serves as a pause of 0.1 seconds.
            server.waitUntil([] { return false; }, 0.1);
            return sink.write("x", 1);
        });
    });
    server.http().Get("/hang", [&](const httplib::Request&, httplib::Response& response) {
        server.waitUntil([] { return false; });
        response.set_content("late", "text/plain");
    });
    server.start();

    for (std::string path : {"/trickle", "/hang"}) {
        SCOPED_TRACE(path);
        Recorder recorder;
        auto request = HttpRequest::create(server.url(path));
        request->setTimeOutSeconds(1.0);
        request->setDelegate(recorder.link());
        request->startAsynchronous();
        ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
        EXPECT_EQ(recorder.count("failed"), 1);
        ASSERT_TRUE(request->error());
        EXPECT_EQ(request->error()->kind, Kind::Timeout);
    }
    server.stop();
}

TEST_F(HttpRequestTest, ConnectionRefusedFails)
{
    int port;
    {
        // Starting a server and destroying it at the end of this block yields a port that was just
        // in use and now has no listener, so connecting to it is refused.
        TestServer closed;
        closed.start();
        port = closed.port();
    }
    Recorder recorder;
    auto request = get("http://127.0.0.1:" + std::to_string(port) + "/", recorder);
    ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"started", "failed"}));
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->kind, Kind::ConnectionFailure);
    EXPECT_TRUE(request->isComplete());
}

// A header whose value holds a line break must be left out as a whole. Sent unchanged, the value
// below would end the "evil" line early and turn "Injected: yes" into a header of its own, so the
// server must see neither name.
TEST_F(HttpRequestTest, RequestHeadersAreSentAndLineBreaksAreNot)
{
    TestServer server;
    httplib::Headers seen;
    std::mutex seenLock;
    server.http().Get("/echo", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(seenLock);
        seen = request.headers;
        response.set_content("ok", "text/plain");
    });
    server.start();

    Recorder recorder;
    auto request = HttpRequest::create(server.url("/echo"));
    request->addRequestHeader("page-no", "2");
    request->addRequestHeader("evil", "x\r\nInjected: yes");
    request->setDelegate(recorder.link());
    request->startAsynchronous();
    ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
    // The handler writes the headers on a server thread, so they are read under the same lock.
    std::lock_guard lock(seenLock);
    EXPECT_EQ(seen.find("page-no")->second, "2");
    EXPECT_EQ(seen.find("Injected"), seen.end());
    EXPECT_EQ(seen.find("evil"), seen.end());
}

// Covers the three kinds of POST body: values alone go URL-encoded, adding a file or data makes
// the form multipart, and setPostBody sends its text under the content type given.
TEST_F(HttpRequestTest, PostSendsFormsAndBodiesIntact)
{
    TestServer server;
    std::mutex lock;
    std::vector<httplib::Request> received;
    server.http().Post("/post", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard hold(lock);
        received.push_back(request);
        response.set_content("posted", "text/plain");
    });
    server.start();

    std::string picture = makeData(100000, 3);
    testsupport::TempDir files;
    std::string path = files.file("cover.png");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the request can read the file.
    std::ofstream(path, std::ios::binary) << picture;

    auto form = HttpRequest::create(server.url("/post"));
    // Besides non-ASCII text, the value holds the characters that have a meaning in a URL-encoded
    // form. Unescaped, "&" would start a new field and "+" would come back as a space.
    form->addPostValue("status", "你好 & = + %");
    form->addPostValue("access_token", "t0k");

    auto multipart = HttpRequest::create(server.url("/post"));
    multipart->addPostValue("status", "图 text");
    multipart->addFile("pic", path, "file.png", "image/png");
    // The length is passed because a plain C string would end at the zero byte and lose the "b".
    multipart->addData("raw", std::string("a\0b", 3), "", "content/unknown");

    auto raw = HttpRequest::create(server.url("/post"));
    raw->setPostBody(R"({"a":1})", "application/json");

    std::vector<Recorder> recorders(3);
    std::vector<std::shared_ptr<HttpRequest>> requests{form, multipart, raw};
    for (size_t i = 0; i < requests.size(); ++i) {
        // The method was never set: giving the request values or a body is enough to make it a
        // POST.
        EXPECT_EQ(requests[i]->requestMethod(), "POST");
        requests[i]->setDelegate(recorders[i].link());
        // One after another, so the server sees them in this order.
        requests[i]->startAsynchronous();
        ASSERT_TRUE(runUntil([&] { return recorders[i].ended(); }));
        EXPECT_EQ(recorders[i].count("finished"), 1);
        EXPECT_EQ(requests[i]->responseData(), "posted");
    }

    std::lock_guard hold(lock);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].get_header_value("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(received[0].get_param_value("status"), "你好 & = + %");
    EXPECT_EQ(received[0].get_param_value("access_token"), "t0k");

    const auto& parts = received[1].files;
    ASSERT_EQ(parts.count("status"), 1u);
    EXPECT_EQ(parts.find("status")->second.content, "图 text");
    ASSERT_EQ(parts.count("pic"), 1u);
    EXPECT_EQ(parts.find("pic")->second.filename, "file.png");
    EXPECT_EQ(parts.find("pic")->second.content_type, "image/png");
    EXPECT_EQ(parts.find("pic")->second.content, picture);
    ASSERT_EQ(parts.count("raw"), 1u);
    EXPECT_EQ(parts.find("raw")->second.content, std::string("a\0b", 3));
    EXPECT_EQ(parts.find("raw")->second.content_type, "content/unknown");

    EXPECT_EQ(received[2].get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(received[2].body, R"({"a":1})");
}

// The multipart body exactly as it went out: cpp-httplib parses multipart
// bodies itself and keeps no copy, so the content type is set aside before
// the body is read.
void recordRawBodies(TestServer& server, std::mutex& lock, std::vector<std::pair<std::string, std::string>>& bodies)
{
    // With no Content-Type on the request, cpp-httplib takes the body for plain data and leaves it
    // unparsed in request.body. The type is kept under another name so that the tests can still
    // read the boundary from it.
    server.http().set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
        // The handler is handed a const reference, yet the change must reach the request the
        // server goes on to process, so a copy would not do.
        auto& own = const_cast<httplib::Request&>(request);
        auto type = own.headers.find("Content-Type");
        if (type != own.headers.end()) {
            // The value is copied before the erase, which would invalidate the iterator; inserting
            // into the map leaves it valid.
            own.headers.emplace("X-Sent-Content-Type", type->second);
            own.headers.erase(type);
        }
        // Unhandled tells the server to carry on with normal routing, so that the handler below
        // still gets the request.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.http().Post("/raw", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard hold(lock);
        bodies.emplace_back(request.get_header_value("X-Sent-Content-Type"), request.body);
        response.set_content("posted", "text/plain");
    });
}

// Sends the same form twice and then one with a single field, and compares the bodies byte for
// byte. The boundary cannot be known beforehand, so it is taken from the content type and built
// into the expected text.
TEST_F(HttpRequestTest, MultipartPartsGoAsGivenUnderAFreshBoundary)
{
    TestServer server;
    std::mutex lock;
    std::vector<std::pair<std::string, std::string>> bodies;
    recordRawBodies(server, lock, bodies);
    server.start();

    std::string picture = makeData(3000, 5);
    // Waits for each request to end before returning. This keeps the local recorder alive as long
    // as it is needed and puts the bodies in the order they were sent.
    auto send = [&](const std::shared_ptr<HttpRequest>& request) {
        Recorder recorder;
        request->setDelegate(recorder.link());
        request->startAsynchronous();
        ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
        EXPECT_EQ(recorder.count("finished"), 1);
    };
    for (int i = 0; i < 2; ++i) {
        auto request = HttpRequest::create(server.url("/raw"));
        request->addPostValue("status", "图 text");
        request->addMultipartPart({"pic", picture, "file.png", "image/png", "binary"});
        // No file name is given, so the part must go out without a filename attribute, not with an
        // empty one.
        request->addMultipartPart({"raw", std::string("a\0b", 3), std::nullopt, "content/unknown", "binary"});
        send(request);
    }
    // Fields alone, as multipart when asked.
    auto fields = HttpRequest::create(server.url("/raw"));
    // Without this, a form of values alone would go out URL-encoded.
    fields->setMultipartForm(true);
    fields->addPostValue("status", "only");
    send(fields);

    std::lock_guard hold(lock);
    ASSERT_EQ(bodies.size(), 3u);
    std::vector<std::string> boundaries;
    for (const auto& [type, body] : bodies) {
        const std::string prefix = "multipart/form-data; boundary=";
        // rfind starting at position 0 can only match at the very beginning, so this checks the
        // prefix; what follows it is the boundary.
        ASSERT_EQ(type.rfind(prefix, 0), 0u) << type;
        boundaries.push_back(type.substr(prefix.size()));
    }
    // Each part is a line of "--" and the boundary, its headers, an empty line, the content and a
    // line break; the closing line has two more dashes at its end. The plain value has a
    // disposition header only, whereas the other parts also state their type and encoding.
    for (int i = 0; i < 2; ++i) {
        const std::string& b = boundaries[i];
        std::string expected = "--" + b + "\r\n"
            "Content-Disposition: form-data; name=\"status\"\r\n\r\n图 text\r\n"
            "--" + b + "\r\n"
            "Content-Disposition: form-data; name=\"pic\"; filename=\"file.png\"\r\n"
            "Content-Type: image/png\r\nContent-Transfer-Encoding: binary\r\n\r\n" + picture + "\r\n"
            "--" + b + "\r\n"
            "Content-Disposition: form-data; name=\"raw\"\r\n"
            "Content-Type: content/unknown\r\nContent-Transfer-Encoding: binary\r\n\r\n" + std::string("a\0b", 3) + "\r\n"
            "--" + b + "--\r\n";
        EXPECT_EQ(bodies[i].second, expected);
        // A boundary that occurred in the data would cut the part short at that point.
        EXPECT_EQ(picture.find(b), std::string::npos);
    }
    // The two forms were identical, so a boundary derived from the content alone would be the same
    // in both.
    EXPECT_NE(boundaries[0], boundaries[1]);
    EXPECT_EQ(bodies[2].second, "--" + boundaries[2] + "\r\nContent-Disposition: form-data; name=\"status\"\r\n\r\nonly\r\n--"
        + boundaries[2] + "--\r\n");
}

// No server is started here. The kind must be Other and not ConnectionFailure, which shows that
// the request failed over its body and not over the connection.
TEST_F(HttpRequestTest, AnUnknownTransferEncodingFails)
{
    Recorder recorder;
    auto request = HttpRequest::create("http://127.0.0.1:9/post");
    request->addMultipartPart({"pic", "x", "file.png", "image/png", "rot13"});
    request->setDelegate(recorder.link());
    request->startAsynchronous();
    ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->kind, Kind::Other);
}

// addFile itself reports nothing about a missing file; the failure comes through the delegate once
// the request has been started.
TEST_F(HttpRequestTest, MultipartWithAMissingFileFails)
{
    Recorder recorder;
    auto request = HttpRequest::create("http://127.0.0.1:9/post");
    request->addFile("pic", sandbox_->file("missing.png"), "file.png", "image/png");
    request->setDelegate(recorder.link());
    request->startAsynchronous();
    ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->kind, Kind::FileError);
}

TEST_F(HttpRequestTest, SynchronousRequestBlocksWithoutCallbacks)
{
    TestServer server;
    server.http().Get("/profile", [](const httplib::Request&, httplib::Response& response) {
        response.status = 400;
        response.set_content(R"({"error":"expired"})", "application/json");
    });
    server.http().Get("/hang", [&](const httplib::Request&, httplib::Response& response) {
        server.waitUntil([] { return false; });
        response.set_content("late", "text/plain");
    });
    server.start();

    Recorder recorder;
    auto request = HttpRequest::create(server.url("/profile"));
    request->setDelegate(recorder.link());
    // True means that a reply came in, whatever its status: a 400 still counts as success here,
    // and its body can be read.
    EXPECT_TRUE(request->startSynchronous());
    EXPECT_EQ(request->responseStatusCode(), 400);
    EXPECT_EQ(request->responseData(), R"({"error":"expired"})");
    EXPECT_FALSE(request->startSynchronous());  // a request runs once

    auto slow = HttpRequest::create(server.url("/hang"));
    slow->setDelegate(recorder.link());
    slow->setTimeOutSeconds(1.0);
    EXPECT_FALSE(slow->startSynchronous());
    ASSERT_TRUE(slow->error());
    EXPECT_EQ(slow->error()->kind, Kind::Timeout);

    // A callback queued by mistake would be delivered by this pass over the main loop; only after
    // it does an empty event list prove anything. Both requests share the recorder, so one check
    // covers them.
    RunLoop::main().runPending();
    EXPECT_TRUE(recorder.events.empty());
    server.stop();
}

TEST_F(HttpRequestTest, CancelReportsCancelledOnce)
{
    TestServer server;
    std::atomic<int> arrived{0};
    server.http().Get("/hang", [&](const httplib::Request&, httplib::Response& response) {
        ++arrived;
        server.wake();
        server.waitUntil([] { return false; });
        response.set_content("late", "text/plain");
    });
    server.start();

    Recorder running;
    auto request = get(server.url("/hang"), running);
    // Waits until the handler has been entered, so that the cancel hits a running transfer and not
    // a queued one.
    ASSERT_TRUE(runUntil([&] { return arrived == 1; }));
    request->cancel();
    // The second call must change nothing: one failure is reported, not two.
    request->cancel();
    ASSERT_TRUE(runUntil([&] { return running.ended(); }));
    // Keeps pumping until the client is idle, so that a surplus callback would have arrived before
    // the events are compared.
    runUntil([] { return HttpClient::shared().activeCount() == 0; });
    EXPECT_EQ(running.events, (std::vector<std::string>{"started", "failed"}));
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->kind, Kind::Cancelled);
    EXPECT_TRUE(request->isCancelled());
    server.stop();
}

// Cancelling with the delegates detached while the transfer may be ending
// on the client's thread: nothing may arrive afterwards, and the delegate
// may be gone at once (the sanitizers catch a late call).
TEST_F(HttpRequestTest, DetachedCancelRacingCompletionDeliversNothing)
{
    TestServer server;
    server.http().Get("/quick", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("quick", "text/plain");
    });
    server.start();

    int lateCallbacks = 0;
    std::vector<std::weak_ptr<HttpRequest>> requests;
    for (int i = 0; i < 300; ++i) {
        auto recorder = std::make_unique<Recorder>();
        bool detached = false;
        // Adds 1 only for an end that comes after the detach. A transfer that ends before it is
        // allowed, and counts as 0.
        recorder->onEnd = [&](HttpRequest&) { lateCallbacks += detached; };
        auto request = get(server.url("/quick"), *recorder);
        auto progress = std::make_shared<ProgressLog>();
        request->setDownloadProgressDelegate(progress);
        // Let the transfer get anywhere from not started to fully done.
        if (i % 3 == 1)
            std::this_thread::sleep_for(std::chrono::microseconds(50 * (i % 40)));
        if (i % 3 == 2)
            runUntil([&] { return !recorder->events.empty(); }, 1.0);
        request->clearDelegatesAndCancel();
        detached = true;
        // Destroyed straight after the detach, so that a late call would touch freed memory, where
        // a sanitizer reports it.
        recorder.reset();
        progress.reset();
        // Only a weak pointer is kept. The last strong one held here goes at the end of the round,
        // so an unexpired entry after the client is idle means that something still holds the
        // request.
        requests.push_back(request);
    }
    ASSERT_TRUE(runUntil([] { return HttpClient::shared().activeCount() == 0; }, 30.0));
    EXPECT_EQ(lateCallbacks, 0);
    for (const auto& request : requests)
        EXPECT_TRUE(request.expired());
}

// The delegate stays attached this time, so each request owes it exactly one end. The main loop is
// not pumped between start and cancel, so even a transfer already complete on the client's thread
// must be reported as Cancelled and not as finished.
TEST_F(HttpRequestTest, CancelRacingCompletionEndsOnceAsCancelled)
{
    TestServer server;
    server.http().Get("/quick", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("quick", "text/plain");
    });
    server.start();

    // Held by pointer so that the recorders stay where they are when the vector grows; earlier
    // requests are still linked to them.
    std::vector<std::unique_ptr<Recorder>> recorders;
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (int i = 0; i < 200; ++i) {
        recorders.push_back(std::make_unique<Recorder>());
        auto request = get(server.url("/quick"), *recorders.back());
        if (i % 2)
            std::this_thread::sleep_for(std::chrono::microseconds(37 * (i % 50)));
        request->cancel();
        requests.push_back(request);
    }
    ASSERT_TRUE(runUntil([&] {
        return std::all_of(recorders.begin(), recorders.end(), [](const auto& r) { return r->ended(); });
    }, 30.0));
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorders[i]->count("failed"), 1);
        EXPECT_EQ(recorders[i]->count("finished"), 0);
        ASSERT_TRUE(requests[i]->error());
        EXPECT_EQ(requests[i]->error()->kind, Kind::Cancelled);
    }
}

TEST_F(HttpRequestTest, DelegateDetachingInItsHeadersCallbackGetsNoEnd)
{
    TestServer server;
    server.http().Get("/relogin", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("result", "failure");
        response.set_header("error-code", "102");
        // A large body, so that there is likely still data to come when the headers callback
        // cancels.
        response.set_content(std::string(200000, 'j'), "application/json");
    });
    server.start();

    Recorder recorder;
    std::shared_ptr<HttpRequest> request;
    // The callback captures the request variable by reference, as it is assigned only when get()
    // returns. Resetting it inside drops the test's own hold, so the request must be kept alive by
    // its caller until the callback is over.
    recorder.onHeaders = [&](HttpRequest& self) {
        if (self.responseHeaders().at("error-code") == "102") {
            self.clearDelegatesAndCancel();
            request.reset();  // the owner lets go inside the callback
        }
    };
    request = get(server.url("/relogin"), recorder);
    // A strong pointer here would keep the request alive and defeat the reset in the callback.
    std::weak_ptr<HttpRequest> weak = request;
    ASSERT_TRUE(waitEnded(weak));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"started", "headers"}));
}

// Each handler counts itself in, and the highest count seen is the number that ran side by side.
// It must be exactly four: fewer would mean that the queue holds requests back, more that it has
// no limit.
TEST_F(HttpRequestTest, SharedQueueRunsAtMostFourInOrder)
{
    TestServer server;
    constexpr int kRequests = 8;
    std::mutex lock;
    int current = 0;
    int most = 0;
    int arrivedCount = 0;
    std::vector<int> arrivals;
    server.http().Get(R"(/slot/(\d+))", [&](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard hold(lock);
            arrivals.push_back(std::stoi(request.matches[1]));
            most = std::max(most, ++current);
            ++arrivedCount;
        }
        server.wake();
        // Hold each request until four run together (or all have come).
        server.waitUntil([&] {
            std::lock_guard hold(lock);
            return current >= 4 || arrivedCount == kRequests;
        }, 3.0);
        // Keeps the four in place a little longer, so that a fifth request sent too early would
        // arrive and raise the maximum to 5.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        {
            std::lock_guard hold(lock);
            // Counts itself out before the reply is sent. The client may start the next request as
            // soon as it has the reply, and counting out later could show five for a moment when
            // only four were running.
            --current;
        }
        response.set_content("ok", "text/plain");
    });
    server.start();

    // Sized once and never grown, so the recorders do not move while requests are linked to them.
    std::vector<Recorder> recorders(kRequests);
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (int i = 0; i < kRequests; ++i)
        requests.push_back(get(server.url("/slot/" + std::to_string(i)), recorders[i]));
    ASSERT_TRUE(runUntil([&] {
        return std::all_of(recorders.begin(), recorders.end(), [](const Recorder& r) { return r.ended(); });
    }, 30.0));
    for (const auto& recorder : recorders)
        EXPECT_EQ(recorder.count("finished"), 1);
    std::lock_guard hold(lock);
    EXPECT_EQ(most, 4);
    ASSERT_EQ(arrivals.size(), static_cast<size_t>(kRequests));
    std::vector<int> first(arrivals.begin(), arrivals.begin() + 4);
    // The first four run at the same time and may arrive in any order among themselves, so only
    // the set is compared.
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<int>{0, 1, 2, 3}));
}

// Checks the decision by itself, without a network. Only a call that began on https can drop it,
// and it does so when the new address names any other scheme.
TEST_F(HttpRequestTest, ARedirectNeverTakesAnHttpsCallOffHttps)
{
    struct Case {
        const char* from;
        const char* location;
        bool drops;
    };
    // Scheme names are compared without regard to case, and a leading space does not hide one.
    // "y:z/w" has its colon before any slash, so "y" is a scheme and https is left; in "y/z:w" the
    // slash comes first, so it is a relative path and stays on https. The "http:" inside the query
    // of "/y?next=" is no scheme either.
    for (Case c : {Case{"https://a.example/x", "http://a.example/y", true},
             Case{"HTTPS://a.example/x", " HTTP://a.example/y", true},
             Case{"https://a.example/x", "ftp://a.example/y", true},
             Case{"https://a.example/x", "https://b.example/y", false},
             Case{"https://a.example/x", "/y?next=http://b.example", false},
             Case{"https://a.example/x", "//b.example/y", false},
             Case{"https://a.example/x", "y:z/w", true},
             Case{"https://a.example/x", "y/z:w", false},
             Case{"http://a.example/x", "http://b.example/y", false},
             Case{"http://a.example/x", "https://b.example/y", false}})
        EXPECT_EQ(redirectDropsTls(c.from, c.location), c.drops) << c.from << " -> " << c.location;
}

// A server certificate nobody vouches for: the transfer must refuse it.
TEST_F(HttpRequestTest, TlsCertificatesAreVerified)
{
    testsupport::TempDir keys;
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    ASSERT_TRUE(key);
    X509* certificate = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
    // Valid from now for an hour, so the dates give no ground for refusing it.
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, which makes the certificate self-signed: no authority
    // the client knows stands behind it.
    X509_set_issuer_name(certificate, name);
    // Signing comes last because the signature covers all the fields set above.
    X509_sign(certificate, key, EVP_sha256());
    std::string certPath = keys.file("cert.pem");
    std::string keyPath = keys.file("key.pem");
    FILE* out = std::fopen(certPath.c_str(), "w");
    PEM_write_X509(out, certificate);
    std::fclose(out);
    out = std::fopen(keyPath.c_str(), "w");
    // With no cipher given, the key is written unencrypted, so the server can load it without a
    // passphrase.
    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    X509_free(certificate);
    // The certificate held its own reference to the key, so the one from the key generation is
    // released separately.
    EVP_PKEY_free(key);

    httplib::SSLServer server(certPath.c_str(), keyPath.c_str());
    ASSERT_TRUE(server.is_valid());
    std::atomic<bool> served{false};
    server.Get("/secret", [&](const httplib::Request&, httplib::Response& response) {
        served = true;
        response.set_content("secret", "text/plain");
    });
    // Binding before the thread starts makes the port known in time to build the URL.
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });

    Recorder recorder;
    auto request = get("https://127.0.0.1:" + std::to_string(port) + "/secret", recorder);
    ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
    // stop() makes the listening call return, without which the join would wait forever.
    server.stop();
    thread.join();
    EXPECT_EQ(recorder.count("failed"), 1);
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->kind, Kind::ConnectionFailure);
    // The handshake has to fail before the request is sent, so the handler must not have run.
    EXPECT_FALSE(served);
}

// The process may end with transfers running: the client's thread stops
// at exit without reporting, crashing or leaking.
TEST_F(HttpRequestTest, ProcessEndsWithTransfersRunning)
{
    // Being static also lets the handlers below use the server without capturing it.
    static auto* server = new TestServer();  // outlives the test, like a remote server
    static std::atomic<int> arrived{0};
    server->http().Get("/forever", [](const httplib::Request&, httplib::Response&) {
        ++arrived;
        server->wake();
        server->waitUntil([] { return false; }, 3600);
    });
    server->start();
    static Recorder recorder;
    for (int i = 0; i < 3; ++i) {
        // The local pointer is gone at the end of each round, so the client alone keeps the
        // running requests alive.
        auto request = HttpRequest::create(server->url("/forever"));
        // The first request gathers its data in memory and the other two are given a destination
        // file, so that both kinds are under way at exit.
        if (i > 0)
            request->setDownloadDestinationPath(sandbox_->file("never-" + std::to_string(i)));
        request->setDelegate(recorder.link());
        request->startAsynchronous();
    }
    ASSERT_TRUE(runUntil([] { return arrived == 3; }));
    // These transfers do not end by themselves, so waiting for the client to become idle would be
    // in vain.
    waitForIdleClient_ = false;
}

}  // namespace
