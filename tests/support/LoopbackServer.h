#pragma once

#include <httplib.h>

#include <string>
#include <thread>

namespace testsupport {

// A cpp-httplib server on 127.0.0.1 at a free port, listening on a thread of
// its own from start() to stop(). Routes and connection settings go to
// http() before start(). Handlers run on the server's threads.
class LoopbackServer {
public:
    LoopbackServer() = default;
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& http() { return http_; }
    // Returns once the server listens; a test failure and false when no
    // port can be had.
    bool start();
    // Waits for the listening thread; may be called again.
    void stop();

    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string baseUrl() const;
    std::string url(const std::string& path) const { return baseUrl() + path; }

private:
    httplib::Server http_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace testsupport
