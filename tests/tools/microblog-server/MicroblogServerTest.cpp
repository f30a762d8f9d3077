/*
 * Checks a multipart parser on literal bodies, then a microblog server over real HTTP on the
 * loopback address. The fixture starts a new server for each of its tests and takes the port from
 * the URL the server reports. Requests go through a client made afresh per call, while the tests
 * also hold the server object itself, to issue and expire tokens, switch on faults and read what
 * was recorded. The sign-in test follows one chain: form, code from the redirect, token for the
 * code, profile for the token.
 */
#include "tools/microblog-server/MicroblogServer.h"
#include "tools/microblog-server/MultipartForm.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

using namespace microblog;
using nlohmann::json;

namespace {

TEST(MultipartFormTest, OnlyAWellFormedBodyIsRead)
{
    const std::string type = "multipart/form-data; boundary=XyZ";
    // Two parts, one plain field and one file. The string literal may hold \x89 directly before
    // PNG because P is not a hex digit and so ends the escape.
    const std::string good = "--XyZ\r\nContent-Disposition: form-data; name=\"status\"\r\n\r\nhi\r\n"
                             "--XyZ\r\nContent-Disposition: form-data; name=\"pic\"; filename=\"file.png\"\r\n"
                             "Content-Type: image/png\r\nContent-Transfer-Encoding: binary\r\n\r\n\x89PNG\r\n--XyZ--\r\n";
    std::string why;
    auto form = parseMultipartForm(type, good, why);
    ASSERT_TRUE(form) << why;
    ASSERT_EQ(form->parts.size(), 2u);
    // The line break before a delimiter belongs to the delimiter, so the data is "hi" without a
    // trailing CRLF.
    EXPECT_EQ(form->find("status")->data, "hi");
    EXPECT_FALSE(form->find("status")->fileName);
    EXPECT_EQ(form->find("pic")->fileName, "file.png");
    EXPECT_EQ(form->find("pic")->contentType, "image/png");
    EXPECT_EQ(form->find("pic")->transferEncoding, "binary");
    EXPECT_EQ(form->find("pic")->data, "\x89PNG");
    EXPECT_TRUE(parseMultipartForm("multipart/form-data; boundary=\"XyZ\"", good, why));

    struct Case {
        // Each case departs from the good body or type in one respect. The close delimiter
        // "--XyZ--" with its CRLF is 9 bytes, so cutting 9 from the end leaves both parts whole
        // but the form unfinished.
        const char* name;
        std::string type, body;
    } bad[] = {
        {"no boundary", "multipart/form-data", good},
        {"another boundary", "multipart/form-data; boundary=Abc", good},
        {"a preamble", type, "preamble\r\n" + good},
        {"no close delimiter", type, good.substr(0, good.size() - 9)},
        {"bytes after the close", type, good + "x"},
        {"bare line feeds", type, "--XyZ\nContent-Disposition: form-data; name=\"a\"\n\nhi\n--XyZ--\n"},
        {"a part without a name", type, "--XyZ\r\nContent-Disposition: form-data\r\n\r\nhi\r\n--XyZ--\r\n"},
        {"not form-data", type, "--XyZ\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\nhi\r\n--XyZ--\r\n"},
        {"not multipart", "application/x-www-form-urlencoded", good},
    };
    for (const auto& c : bad) {
        // Declared inside the loop so that a reason left by one case can't satisfy the check of
        // the next.
        std::string reason;
        EXPECT_FALSE(parseMultipartForm(c.type, c.body, reason)) << c.name;
        EXPECT_FALSE(reason.empty()) << c.name;
    }
}

class MicroblogServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ServerOptions options;
        options.appKey = "1000000001";
        options.appSecret = "00112233445566778899aabbccddeeff";
        options.redirectURI = "https://app.example/cb";
        server_ = std::make_unique<MicroblogServer>(options);
        // A fatal failure in SetUp keeps the test body from running, so no test talks to a server
        // that didn't start.
        ASSERT_TRUE(server_->start()) << server_->error();
        port_ = std::stoi(server_->apiUrl().substr(server_->apiUrl().rfind(':') + 1));
    }

    httplib::Client client() const { return httplib::Client("127.0.0.1", port_); }

    // The sign-in form submitted; the Location it answers (which the
    // library's client hands over percent-decoded).
    std::string submit(const std::string& action, const std::string& password = "pelora")
    {
        // The password and action go into the form unescaped, so callers must pass text that needs
        // no encoding. A failed connection and a status other than 302 both come back as an empty
        // string.
        auto answer = client().Post("/oauth2/authorize",
            "client_id=1000000001&redirect_uri=https%3A%2F%2Fapp.example%2Fcb&response_type=code&display=mobile"
            "&state=s%201&userId=reader&passwd=" + password + "&action=" + action,
            "application/x-www-form-urlencoded");
        return answer && answer->status == 302 ? answer->get_header_value("Location") : "";
    }

    std::unique_ptr<MicroblogServer> server_;
    int port_ = 0;
};

TEST_F(MicroblogServerTest, TheSignInGivesACodeGoodForOneToken)
{
    auto page = client().Get("/oauth2/authorize?client_id=1000000001&response_type=code&redirect_uri=https%3A%2F%2Fapp."
                             "example%2Fcb&display=mobile&state=s%201");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("name=\"state\" value=\"s 1\""), std::string::npos);
    EXPECT_NE(page->body.find("id=\"qrcode\""), std::string::npos);

    // A redirect address other than the configured one must be answered with an error on the spot,
    // not with a redirect to that address.
    auto other = client().Get("/oauth2/authorize?client_id=1000000001&response_type=code&redirect_uri=https%3A%2F%2Fevil."
                              "example%2Fcb");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 400);

    std::string location = submit("authorize");
    ASSERT_EQ(location.rfind("https://app.example/cb?code=", 0), 0u) << location;
    EXPECT_NE(location.find("&state=s 1"), std::string::npos);
    std::string code = location.substr(28, location.find('&') - 28);
    auto exchange = [&](const std::string& secret) {
        return client().Post("/oauth2/access_token",
            "client_id=1000000001&client_secret=" + secret
                + "&grant_type=authorization_code&redirect_uri=https%3A%2F%2Fapp.example%2Fcb&code=" + code,
            "application/x-www-form-urlencoded");
    };
    // The order matters: the refused attempt must not use up the code, because the same code has
    // to succeed right after it. The third attempt shows that a success does use it up.
    auto wrongSecret = exchange("00");
    EXPECT_EQ(wrongSecret->status, 401);
    auto token = exchange("00112233445566778899aabbccddeeff");
    ASSERT_EQ(token->status, 200) << token->body;
    auto answer = json::parse(token->body);
    EXPECT_EQ(answer["uid"], sampleAccount().uid);
    // 30 days in seconds, 2592000.
    EXPECT_EQ(answer["expires_in"], 30 * 24 * 3600);
    auto again = exchange("00112233445566778899aabbccddeeff");
    EXPECT_EQ(again->status, 400);
    EXPECT_EQ(json::parse(again->body)["error_code"], 21325);

    auto profile = client().Get("/2/users/show.json?access_token=" + answer["access_token"].get<std::string>()
        + "&uid=" + sampleAccount().uid);
    ASSERT_EQ(profile->status, 200);
    EXPECT_EQ(json::parse(profile->body)["screen_name"], sampleAccount().screenName);
}

TEST_F(MicroblogServerTest, RefusingAndWrongPasswordsAndTheirFaults)
{
    std::string refused = submit("cancel");
    EXPECT_NE(refused.find("error=access_denied"), std::string::npos) << refused;
    EXPECT_NE(refused.find("error_code=21330"), std::string::npos);
    EXPECT_EQ(submit("authorize", "wrong"), "");  // the page again, no redirect

    // With this fault the redirect brings back "not-s 1" where "s 1" was sent, which a client
    // comparing the state has to notice.
    server_->faults().set(Fault::WrongState);
    EXPECT_NE(submit("authorize").find("&state=not-s 1"), std::string::npos);
    // The code now contains URL delimiters, a space, a percent sign and a non-ASCII character, so
    // a client that skips a step of encoding or decoding would send back a different code.
    server_->faults().set(Fault::EncodedCode);
    EXPECT_NE(submit("authorize").find("/+= &%中"), std::string::npos);
}

TEST_F(MicroblogServerTest, TokensExpireAndStatusesAreChecked)
{
    // Issued directly by the server, so this test doesn't depend on the sign-in.
    std::string token = server_->issueToken(sampleAccount().uid);
    auto post = [&](const std::string& status) {
        return client().Post("/2/statuses/update.json", "status=" + status + "&access_token=" + token,
            "application/x-www-form-urlencoded");
    };
    EXPECT_EQ(post("hi")->status, 200);
    // The two refusals and the 280-character post pin the limits: empty is refused, 280 letters
    // pass and 281 do not.
    EXPECT_EQ(json::parse(post("")->body)["error_code"], 20008);
    EXPECT_EQ(json::parse(post(std::string(281, 'a'))->body)["error_code"], 20012);
    EXPECT_EQ(post(std::string(280, 'a'))->status, 200);
    server_->expireAllTokens();
    auto expired = post("hi");
    EXPECT_EQ(expired->status, 401);
    EXPECT_EQ(json::parse(expired->body)["error_code"], 21327);
    // Five posts were sent but two stored, "hi" and the 280 letters; the empty, the overlong and
    // the expired one leave no status behind.
    EXPECT_EQ(server_->statuses().size(), 2u);
    // Every request was recorded with its body, before it was answered.
    auto last = server_->record().last("/2/statuses/update.json");
    ASSERT_TRUE(last);
    // This is the post refused for its expired token, so refused requests are recorded too.
    EXPECT_EQ(last->body, "status=hi&access_token=" + token);
    EXPECT_EQ(last->formValue("status"), "hi");
}

}  // namespace
