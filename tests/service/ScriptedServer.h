#pragma once

#include "platform/net/HttpTypes.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace servicetest {

// A loopback HTTP server whose answers a test writes itself, for reply
// headers the sample catalogue server never sends.
class ScriptedServer {
public:
    struct Answer {
        platform::HeaderMap headers;
        std::string body;
        int status = 200;
        bool cutShort = false;  // the whole length announced, half the body sent, then the connection ends
    };
    struct Received {
        std::string path;
        std::string target;  // path and query as sent
        platform::HeaderMap headers;
    };
    // Called on the server's threads with each request.
    using Script = std::function<Answer(const Received&)>;

    explicit ScriptedServer(Script script);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    const std::string& baseUrl() const { return baseUrl_; }
    std::vector<Received> received() const;
    std::vector<std::string> paths() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string baseUrl_;
};

}  // namespace servicetest
