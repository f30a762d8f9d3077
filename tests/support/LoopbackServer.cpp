/*
 * Runs an HTTP server on a background thread: start() binds first, so the port is known before
 * listening begins, and stop() ends the loop and joins.
 */
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace testsupport {

LoopbackServer::~LoopbackServer() { stop(); }

bool LoopbackServer::start()
{
    port_ = http_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        ADD_FAILURE() << "the loopback server cannot listen";
        return false;
    }
    thread_ = std::thread([this] { http_.listen_after_bind(); });
    // stop() only reaches a server whose loop runs already.
    while (!http_.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void LoopbackServer::stop()
{
    // Does nothing before start(), after a failed one or on a second call, so the destructor can
    // call it too.
    if (!thread_.joinable())
        return;
    http_.stop();
    thread_.join();
}

std::string LoopbackServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace testsupport
