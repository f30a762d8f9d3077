/*
 * Checks that request parameters are encoded, sent and answered as callers expect. Some tests call
 * the static encoders or feed an answer straight into a request; others connect to a fake service
 * and compare what it recorded with what the request claimed to send. A RequestRecorder is the
 * delegate in most network tests: it stores the callbacks in order along with the result or error,
 * and run() blocks until it has seen the end. Tests that expect silence or drop the request skip
 * run() and pump the loop themselves.
 */
#include "share/MBRequest.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "tests/share/ShareTestSupport.h"
#include "tests/support/FakeMicroblogService.h"
#include "tests/support/UiTestSupport.h"

using namespace sharetest;
using microblog::Fault;
using nlohmann::json;

namespace {

class MBRequestTest : public testsupport::PlatformTest {
protected:
    // Sends `request` with `recorder` as its delegate and waits for the end.
    void run(const std::shared_ptr<MBRequest>& request, const std::shared_ptr<RequestRecorder>& recorder)
    {
        request->setDelegate(recorder);
        request->connect();
        // A failed ASSERT here leaves only this helper, not the calling test. That is why callers
        // still check that a recorded request, result or error exists before they dereference it.
        ASSERT_TRUE(runUntil([&] { return recorder->ended(); }));
    }
};

TEST_F(MBRequestTest, ParametersAreFormEncodedInTheirOrderAndAppendedToGetAddresses)
{
    // The number 3.0 is there to be left out: only string values reach the encoded text. In the
    // status, the space becomes %20, & becomes %26, = becomes %3D, / becomes %2F, and 中 becomes
    // its three UTF-8 bytes. The characters - . _ ~ in the token stay as they are.
    MBParams params{{"status", std::string("a b&c=d/中")}, {"count", 3.0}, {"access_token", std::string("t-._~")}};
    EXPECT_EQ(MBRequest::stringFromDictionary(params), "status=a%20b%26c%3Dd%2F%E4%B8%AD&access_token=t-._~");
    EXPECT_EQ(MBRequest::stringFromDictionary({}), "");

    // Three ways to join: a plain address gets "?" before the parameters, an address that already
    // has a query gets "&", and a POST address is left untouched because its parameters travel in
    // the body.
    struct Case {
        std::string url, method, expected;
    } cases[] = {
        {"https://api.example/2/users/show.json", "GET", "https://api.example/2/users/show.json?status=a%20b%26c%3Dd%2F%E4%B8%AD&access_token=t-._~"},
        {"https://api.example/show.json?lang=zh", "GET", "https://api.example/show.json?lang=zh&status=a%20b%26c%3Dd%2F%E4%B8%AD&access_token=t-._~"},
        {"https://api.example/show.json", "POST", "https://api.example/show.json"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MBRequest::serializeURL(c.url, params, c.method), c.expected) << c.url << " " << c.method;
    // A GET without parameters ends in "?".
    EXPECT_EQ(MBRequest::serializeURL("https://api.example/x", {}, "GET"), "https://api.example/x?");

    // Setting a key again keeps its place.
    params.set("status", std::string("again"));
    // Had the key been removed and added again, access_token would come first here.
    EXPECT_EQ(MBRequest::stringFromDictionary(params), "status=again&access_token=t-._~");
}

TEST_F(MBRequestTest, AFormPostGoesAsUrlEncodedBytesToItsAddress)
{
    testsupport::FakeMicroblogService service;
    std::string token = service.issueToken();
    auto recorder = std::make_shared<RequestRecorder>();
    // The token is passed apart from the parameters and ends up behind them as access_token, which
    // the expected body below relies on.
    auto request = MBRequest::requestWithAccessToken(token, service.apiUrl() + "/2/statuses/update.json", "POST",
        {{"status", std::string("读 & write = 100%")}, {"count", 2.0}}, MBRequest::PostDataTypeNormal,
        {{"X-Client", "pelora"}}, recorder);
    // The body can be read before connecting. The count of 2.0 is missing from it, as numbers are
    // skipped, and the literal percent sign turns into %25 so that decoding gives back the same
    // text.
    EXPECT_EQ(request->postBody(), "status=%E8%AF%BB%20%26%20write%20%3D%20100%25&access_token=" + token);
    run(request, recorder);

    auto sent = service.record().last("/2/statuses/update.json");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->method, "POST");
    // An exact match, so a stray "?" or a parameter leaking into the address of a POST would fail
    // here.
    EXPECT_EQ(sent->target, "/2/statuses/update.json");
    EXPECT_EQ(sent->body, request->postBody());
    EXPECT_EQ(sent->header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent->header("X-Client"), "pelora");
    // The whole list is compared, which fixes the order (response, raw bytes, parsed result) and
    // also shows that no failure was reported beside the success.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"response", "raw", "finish"}));
    ASSERT_TRUE(recorder->result);
    // The service decoded the form and echoed the text, so this closes the round trip through the
    // escaping checked above.
    EXPECT_EQ((*recorder->result)["text"], "读 & write = 100%");
    EXPECT_EQ(recorder->response->statusCode, 200);
    EXPECT_FALSE(request->isLoading());
}

TEST_F(MBRequestTest, AGetCarriesItsParametersInTheQuery)
{
    testsupport::FakeMicroblogService service;
    std::string token = service.issueToken();
    auto recorder = std::make_shared<RequestRecorder>();
    auto request = MBRequest::requestWithAccessToken(token, service.apiUrl() + "/2/users/show.json", "GET",
        {{"uid", testsupport::FakeMicroblogService::userID()}}, MBRequest::PostDataTypeNone, {}, recorder);
    run(request, recorder);
    auto sent = service.record().last("/2/users/show.json");
    ASSERT_TRUE(sent);
    // The user ID and token are joined here without escaping, so the comparison holds only while
    // both consist of characters the encoder leaves alone.
    EXPECT_EQ(sent->target, "/2/users/show.json?uid=" + testsupport::FakeMicroblogService::userID() + "&access_token=" + token);
    EXPECT_EQ(sent->body, "");
    ASSERT_TRUE(recorder->result);
    EXPECT_EQ((*recorder->result)["screen_name"], "读书的猫");
}

TEST_F(MBRequestTest, AMultipartPostIsExactlyTheTextPartsThenThePictureUnderAFreshBoundary)
{
    testsupport::FakeMicroblogService service;
    std::string token = service.issueToken();
    // One colour channel follows x and another follows y. The largest values are 39 * 6 = 234 and
    // 29 * 8 = 232, so neither overflows its byte into the next channel.
    auto picture = testsupport::makePicture(40, 30, [](int x, int y) { return uint32_t(x * 6) << 16 | uint32_t(y * 8); });
    // The request is handed the picture, not these bytes. Comparing them later works because
    // encoding the same surface again yields the same PNG.
    std::string png = platform::pngData(picture->surface());
    // A text that holds a boundary of the kind once fixed in such clients.
    const std::string status = "封面 --293iosfksdfkiowjksdf31jsiuwq003s02dsaffafass3qw\r\n 完";

    std::vector<std::string> boundaries;
    // Two rounds with the same content, so that the boundary is the one thing free to differ
    // between them.
    for (int i = 0; i < 2; ++i) {
        auto recorder = std::make_shared<RequestRecorder>();
        auto request = MBRequest::requestWithAccessToken(token, service.uploadUrl() + "/2/statuses/upload.json", "POST",
            {{"status", status}, {"pic", MBPicture(picture)}}, MBRequest::PostDataTypeMultipart, {}, recorder);
        // For a multipart request postBody() gives nothing, so the parts can be checked only in
        // what the service received.
        EXPECT_EQ(request->postBody(), "");
        run(request, recorder);
        ASSERT_TRUE(recorder->result) << recorder->raw.value_or("");

        auto sent = service.record().last("/2/statuses/upload.json");
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->server, "upload");
        EXPECT_EQ(sent->target, "/2/statuses/upload.json");
        std::string type = sent->header("Content-Type").value_or("");
        // With a start position of 0, rfind() matches only at the very beginning, which makes this
        // a prefix test. The boundary itself is unknown beforehand and has to be read from the
        // header.
        ASSERT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u) << type;
        const std::string b = boundaryOf(type);
        boundaries.push_back(b);
        // The token is added after the caller's parameters, yet its part comes before the picture:
        // text parts are written first, file parts after them. Each part ends in CRLF, and the
        // last boundary carries two extra hyphens to close the body.
        std::string expected = "--" + b + "\r\n"
            "Content-Disposition: form-data; name=\"status\"\r\n\r\n" + status + "\r\n"
            "--" + b + "\r\n"
            "Content-Disposition: form-data; name=\"access_token\"\r\n\r\n" + token + "\r\n"
            "--" + b + "\r\n"
            "Content-Disposition: form-data; name=\"pic\"; filename=\"file.png\"\r\n"
            "Content-Type: image/png\r\nContent-Transfer-Encoding: binary\r\n\r\n" + png + "\r\n"
            "--" + b + "--\r\n";
        EXPECT_EQ(sent->body, expected);
        // A boundary that occurred inside a part would make the receiver cut that part short, so
        // it must be absent from the text, the token and the PNG bytes alike.
        for (const std::string& part : {status, token, png})
            EXPECT_EQ(part.find(b), std::string::npos);
    }
    EXPECT_NE(boundaries[0], boundaries[1]);
    auto statuses = service.server().statuses();
    ASSERT_EQ(statuses.size(), 2u);
    // The service split the body by itself, so equal values here show that the line break and the
    // boundary lookalike inside the status did no harm.
    EXPECT_EQ(statuses[0].text, status);
    EXPECT_EQ(statuses[0].picture, png);
}

TEST_F(MBRequestTest, RawBytesGoAsAFilePartOfUnknownType)
{
    testsupport::FakeMicroblogService service;
    auto recorder = std::make_shared<RequestRecorder>();
    // The length of 5 is given because the data starts with a zero byte, at which a plain C string
    // would end. The blob is listed before the status but is expected after it, again because text
    // parts go first. Unlike a picture, it gets no file name.
    auto request = MBRequest::requestWithURL(service.uploadUrl() + "/2/statuses/upload.json", "POST",
        {{"blob", MBRawData{std::string("\0\x01zip", 5)}}, {"status", std::string("s")}},
        MBRequest::PostDataTypeMultipart, {}, recorder);
    run(request, recorder);
    auto sent = service.record().last("/2/statuses/upload.json");
    ASSERT_TRUE(sent);
    const std::string b = boundaryOf(sent->header("Content-Type").value_or(""));
    EXPECT_EQ(sent->body, "--" + b + "\r\nContent-Disposition: form-data; name=\"status\"\r\n\r\ns\r\n--" + b
        + "\r\nContent-Disposition: form-data; name=\"blob\"\r\nContent-Type: content/unknown\r\n"
          "Content-Transfer-Encoding: binary\r\n\r\n" + std::string("\0\x01zip", 5) + "\r\n--" + b + "--\r\n");
    // No picture, no token: the service says no, with its error object.
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->code, MBErrorCodeServiceError);
}

TEST_F(MBRequestTest, AnswersMapToResultsAndErrors)
{
    // The table fixes the order of the decisions. An error_code other than 200 is a service error
    // whatever the HTTP status, as the rows with 200 and 400 show. Without one, a bad status gives
    // reason "201" even when the body is good JSON, as with the 404 object, and a body that cannot
    // be parsed under a good status gives "200". An error_code of 200, as number or text, counts
    // as success.
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::optional<int> errorCode;  // none: a result
        std::string reason;            // 101's MicroblogSDKErrorCodeKey
        std::optional<std::string> imageUrl;
    } cases[] = {
        {"object", 200, R"({"id":1,"upload_image_url":"http://u/1.png"})", std::nullopt, "", "http://u/1.png"},
        {"array", 200, R"([1,2])", std::nullopt, "", std::nullopt},
        {"text", 200, R"("ok")", std::nullopt, "", std::nullopt},
        {"number", 201, "42", std::nullopt, "", std::nullopt},
        {"error_code 200", 200, R"({"error_code":200,"upload_image_url":"x"})", std::nullopt, "", "x"},
        {"error_code as text", 200, R"({"error_code":"200"})", std::nullopt, "", std::nullopt},
        {"service error", 200, R"({"error":"expired_token","error_code":21327})", MBErrorCodeServiceError, "", std::nullopt},
        {"service error with 400", 400, R"({"error":"bad","error_code":10001})", MBErrorCodeServiceError, "", std::nullopt},
        {"HTML page", 200, "<html><body>维护中</body></html>", MBErrorCodeUnusableAnswer, "200", std::nullopt},
        {"empty body", 200, "", MBErrorCodeUnusableAnswer, "200", std::nullopt},
        {"bad UTF-8", 200, "\"\xff\xfe\"", MBErrorCodeUnusableAnswer, "200", std::nullopt},
        {"trailing bytes", 200, R"({"a":1} x)", MBErrorCodeUnusableAnswer, "200", std::nullopt},
        {"500 page", 500, "<html>oops</html>", MBErrorCodeUnusableAnswer, "201", std::nullopt},
        {"404 object", 404, R"({"id":1})", MBErrorCodeUnusableAnswer, "201", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto recorder = std::make_shared<RequestRecorder>();
        auto request = MBRequest::requestWithURL("http://127.0.0.1:9/x", "GET", {}, 0, {}, recorder);
        // The answer is fed in directly and connect() is not called, so the address of the request
        // plays no part.
        request->handleResponseData(c.status, c.body);
        // The raw body is handed over in failing cases too, including the empty one and the one
        // with broken UTF-8.
        EXPECT_EQ(recorder->raw, c.body);
        EXPECT_EQ(request->image_url(), c.imageUrl);
        if (!c.errorCode) {
            ASSERT_TRUE(recorder->result);
            EXPECT_FALSE(recorder->error);
            // Compares parsed values, so a top-level array, text or number has to arrive as it is
            // and not only objects.
            EXPECT_EQ(*recorder->result, json::parse(c.body));
            continue;
        }
        ASSERT_TRUE(recorder->error);
        EXPECT_FALSE(recorder->result);
        EXPECT_EQ(recorder->error->domain, MicroblogSDKErrorDomain);
        EXPECT_EQ(recorder->error->code, *c.errorCode);
        // Service errors have an empty reason, since their userInfo is the service's own answer
        // object, which lacks that key.
        EXPECT_EQ(recorder->error->reason(), c.reason);
        if (*c.errorCode == MBErrorCodeServiceError) {
            EXPECT_EQ(recorder->error->userInfo, json::parse(c.body));
        }
        if (c.reason == "201") {
            // The HTTP status is stored as text: "500" for the error page, "404" for the object.
            EXPECT_EQ(recorder->error->userInfo[MicroblogSDKHTTPStatusKey], std::to_string(c.status));
        }
    }
}

TEST_F(MBRequestTest, TheFakesFaultsReachTheDelegateAsTheirErrors)
{
    testsupport::FakeMicroblogService service;
    std::string token = service.issueToken();
    struct Case {
        Fault fault;
        std::optional<int> code;  // none: a result
        std::string reason;
        bool transport = false;
    } cases[] = {
        {Fault::NotJson, MBErrorCodeUnusableAnswer, "200"},
        {Fault::ServerError, MBErrorCodeUnusableAnswer, "201"},
        {Fault::ServiceError, MBErrorCodeServiceError, ""},
        {Fault::ExpiredToken, MBErrorCodeServiceError, ""},
        {Fault::ErrorCode200, std::nullopt, ""},
        {Fault::JsonArray, std::nullopt, ""},
        {Fault::Drop, std::nullopt, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(microblog::Faults::nameOf(c.fault));
        // Clears the fault of the previous round before setting the next one, so that each case
        // meets exactly one.
        service.faults().reset();
        service.faults().set(c.fault, "/2/statuses/");
        auto recorder = std::make_shared<RequestRecorder>();
        auto request = MBRequest::requestWithAccessToken(token, service.apiUrl() + "/2/statuses/update.json", "POST",
            {{"status", std::string("hi")}}, MBRequest::PostDataTypeNormal, {}, recorder);
        run(request, recorder);
        // This branch has to come before the test for a missing code: a dropped connection has no
        // code in the table either and would be taken for a case that expects a result.
        if (c.transport) {
            ASSERT_TRUE(recorder->error);
            EXPECT_TRUE(recorder->error->isTransportError());
            EXPECT_EQ(recorder->error->domain, MicroblogTransportErrorDomain);
            continue;
        }
        if (!c.code) {
            EXPECT_TRUE(recorder->result);
            continue;
        }
        ASSERT_TRUE(recorder->error);
        EXPECT_EQ(recorder->error->code, *c.code);
        EXPECT_EQ(recorder->error->reason(), c.reason);
    }
    // The expired token's answer object travels in the error.
    service.faults().reset();
    service.faults().set(Fault::ExpiredToken);
    auto recorder = std::make_shared<RequestRecorder>();
    run(MBRequest::requestWithAccessToken(token, service.apiUrl() + "/2/statuses/update.json", "POST",
            {{"status", std::string("hi")}}, MBRequest::PostDataTypeNormal, {}, recorder),
        recorder);
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->userInfo["error_code"], 21327);
    EXPECT_EQ(recorder->error->userInfo["error"], "expired_token");
}

TEST_F(MBRequestTest, ARefusedConnectionIsATransportError)
{
    auto recorder = std::make_shared<RequestRecorder>();
    // Relies on nothing listening at port 9 of the local machine, so that the connection is
    // refused at once.
    auto request = MBRequest::requestWithURL("http://127.0.0.1:9/2/statuses/update.json", "POST",
        {{"status", std::string("x")}}, MBRequest::PostDataTypeNormal, {}, recorder);
    run(request, recorder);
    ASSERT_TRUE(recorder->error);
    ASSERT_TRUE(recorder->error->httpError);
    EXPECT_EQ(recorder->error->httpError->kind, platform::HttpError::Kind::ConnectionFailure);
    // No "response" and no "raw" come first, because no answer was ever received.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"fail"}));
}

TEST_F(MBRequestTest, ADisconnectedOrDroppedRequestTellsNothing)
{
    testsupport::FakeMicroblogService service;
    service.faults().set(Fault::Slow);
    service.faults().setDelay(0.3);
    auto recorder = std::make_shared<RequestRecorder>();
    // This request and the dropped one below share a recorder, so the single check at the end
    // covers both.
    auto request = MBRequest::requestWithURL(service.apiUrl() + "/2/users/show.json", "GET", {}, 0, {}, recorder);
    request->connect();
    EXPECT_TRUE(request->isLoading());
    request->disconnect();
    EXPECT_FALSE(request->isLoading());

    auto dropped = MBRequest::requestWithURL(service.apiUrl() + "/2/users/show.json", "GET", {}, 0, {}, recorder);
    dropped->connect();
    // Lets go of the test's only reference while the answer is still pending.
    dropped.reset();
    // The condition never holds, so the loop runs for the full 0.6 seconds, twice the delay of the
    // fake. A late answer would have arrived by then.
    runUntil([] { return false; }, 0.6);
    EXPECT_TRUE(recorder->events.empty());
}

// A delegate that lets go of its request from inside the callback.
struct Dropper : MBRequestDelegate {
    std::shared_ptr<MBRequest> request;
    bool told = false;
    // The flag is set after the request is released, so the delegate must outlive its request; the
    // test's own pointer sees to that.
    void requestDidFailWithError(MBRequest&, const MBError&) override { request.reset(), told = true; }
    void requestDidFinishLoadingWithResult(MBRequest&, const nlohmann::json&) override { request.reset(), told = true; }
};

TEST_F(MBRequestTest, ADelegateMayDropItsRequestInsideTheCallback)
{
    testsupport::FakeMicroblogService service;
    auto dropper = std::make_shared<Dropper>();
    // The delegate has to exist before the request that is built with it, so the request is stored
    // into it afterwards.
    dropper->request = MBRequest::requestWithURL(service.apiUrl() + "/2/users/show.json", "GET", {}, 0, {}, dropper);
    dropper->request->connect();
    ASSERT_TRUE(runUntil([&] { return dropper->told; }));
    EXPECT_FALSE(dropper->request);
}

}  // namespace
