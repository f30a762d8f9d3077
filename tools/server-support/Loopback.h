#pragma once

#include <string>
#include <thread>

namespace httplib {
class Server;
}  // namespace httplib

namespace testserver {

// Binds `server` to 127.0.0.1:`wanted` (0: any free port) and serves it on
// `thread`, returning once it listens, so that a stop reaches it. False,
// with `error` set, when the port cannot be had.
bool listenOnLoopback(httplib::Server& server, int wanted, int& port, std::thread& thread, std::string& error);

}  // namespace testserver
