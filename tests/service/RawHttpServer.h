#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace servicetest {

// A loopback server that keeps each request's head exactly as it arrived
// (the HTTP library decodes header values) and answers every request with
// one fixed reply, closing the connection after it.
class RawHttpServer {
public:
    // `reply` is everything after the status line: header lines, a blank
    // line and the body.
    explicit RawHttpServer(std::string reply);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    const std::string& baseUrl() const { return baseUrl_; }
    // The request heads received so far: every line, each with its CRLF.
    std::vector<std::string> heads() const;

private:
    void serve();

    std::string reply_;
    int listening_ = -1;
    std::string baseUrl_;
    mutable std::mutex lock_;
    std::vector<std::string> heads_;
    std::thread thread_;
};

}  // namespace servicetest
