#pragma once

#include "tools/microblog-server/Faults.h"
#include "tools/microblog-server/RequestRecord.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace microblog {

// A user of the fake service.
struct Account {
    std::string login;
    std::string password;
    std::string uid;
    std::string screenName;
};

// The sample user: "reader" with the password "pelora".
Account sampleAccount();

struct ServerOptions {
    int apiPort = 0;     // 0: the system chooses
    int uploadPort = 0;  // 0: the system chooses
    // The application the service knows; its sign-in and token exchange
    // accept no other. Both must be given.
    std::string appKey;
    std::string appSecret;
    // The redirect address registered for the application; empty: any
    // address the authorisation page is given (the token exchange must
    // repeat it either way).
    std::string redirectURI;
    long long tokenLifetime = 30 * 24 * 3600;  // seconds
    std::vector<Account> accounts = {sampleAccount()};
    bool controlEndpoint = true;  // POST /_control/... changes the faults
    int threads = 8;
    // Wall-clock seconds since 1970, for token expiry; empty: the system clock.
    std::function<double()> clock;
    // Told about every request after it was recorded (the program's --verbose).
    std::function<void(const RecordedRequest&)> onRequest;
};

// A status the service took.
struct PostedStatus {
    std::string id;
    std::string uid;
    std::string text;
    std::optional<std::string> picture;  // the PNG bytes of an upload
};

// The other side of the microblog client, on 127.0.0.1: the sign-in page
// (a real form), the code and token exchange, the profile and the status
// call on the API port, and the picture upload on a port of its own. Every
// request is recorded with its body exactly as sent; faults put on each way
// a call can fail. Serves from background threads between start() and stop().
class MicroblogServer {
public:
    explicit MicroblogServer(ServerOptions options);
    ~MicroblogServer();  // stops
    MicroblogServer(const MicroblogServer&) = delete;
    MicroblogServer& operator=(const MicroblogServer&) = delete;

    // Binds both ports and starts serving. False, with error(), when the
    // options lack the application or a port cannot be bound.
    bool start();
    // Closes the ports and waits for the requests in progress; idempotent.
    void stop();
    const std::string& error() const;

    // "http://127.0.0.1:PORT", no trailing slash.
    std::string apiUrl() const;
    std::string uploadUrl() const;
    // The API address + "/oauth2/authorize".
    std::string authorizeUrl() const;
    // The registered redirect address, else the API address + "/oauth2/default.html".
    std::string redirectUri() const;

    Faults& faults();
    RequestRecord& record();

    // A token for the account as a sign-in would give it, without the pages.
    std::string issueToken(const std::string& uid);
    // Every token given so far is expired from now on.
    void expireAllTokens();
    std::vector<PostedStatus> statuses() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace microblog
