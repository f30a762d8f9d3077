/*
 * Binds first and serves on a second thread, which uses `server` by reference, so the server must
 * outlive it.
 */
#include "tools/server-support/Loopback.h"

#include <httplib.h>

#include <chrono>

namespace testserver {

bool listenOnLoopback(httplib::Server& server, int wanted, int& port, std::thread& thread, std::string& error)
{
    // Both ways of binding are brought to one result, with -1 for failure.
    port = wanted == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", wanted) ? wanted : -1);
    if (port <= 0) {
        error = "cannot listen on 127.0.0.1 port " + std::to_string(wanted);
        return false;
    }
    thread = std::thread([&server] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

}  // namespace testserver
