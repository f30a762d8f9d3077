#pragma once

#include "tools/microblog-server/MicroblogServer.h"

#include <string>

namespace testsupport {

// The fake microblog service on 127.0.0.1 for one test: started by the
// constructor (a failed start is a test failure), stopped by the
// destructor. The constructor points the app's microblog settings at it
// (application key and secret, redirect, authorisation, API and upload
// addresses).
//
//   testsupport::FakeMicroblogService service;
//   service.faults().set(microblog::Fault::NotJson, "/2/statuses/update.json");
//   ... service.record().last("/2/statuses/upload.json")->body ...
class FakeMicroblogService {
public:
    // Made up for the tests; no service knows them.
    static constexpr char AppKey[] = "3141592653";
    static constexpr char AppSecret[] = "0123456789abcdef0123456789abcdef";

    FakeMicroblogService();
    explicit FakeMicroblogService(microblog::ServerOptions options);

    std::string apiUrl() const { return server_.apiUrl(); }
    std::string uploadUrl() const { return server_.uploadUrl(); }
    std::string redirectUri() const { return server_.redirectUri(); }
    microblog::RequestRecord& record() { return server_.record(); }
    microblog::Faults& faults() { return server_.faults(); }
    microblog::MicroblogServer& server() { return server_; }

    // The sample user's id and a token for them, as a sign-in gives it.
    static std::string userID() { return microblog::sampleAccount().uid; }
    std::string issueToken() { return server_.issueToken(userID()); }

private:
    static microblog::ServerOptions withApplication(microblog::ServerOptions options);
    microblog::MicroblogServer server_;
};

}  // namespace testsupport
