#include "tests/store/PackageServer.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>

namespace storetest {

struct PackageServer::State {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const std::string>> bodies;
};

PackageServer::PackageServer()
    : state_(std::make_unique<State>())
{
    State* state = state_.get();
    state->server.Get(R"(/.*)", [state](const httplib::Request& request, httplib::Response& response) {
        std::shared_ptr<const std::string> body;
        {
            std::lock_guard lock(state->mutex);
            auto it = state->bodies.find(request.path);
            if (it != state->bodies.end())
                body = it->second;
        }
        if (!body) {
            response.status = 404;
            return;
        }
        response.set_content(*body, "application/zip");
    });
    state->server.set_keep_alive_max_count(1);
    state->port = state->server.bind_to_any_port("127.0.0.1");
    if (state->port <= 0)
        ADD_FAILURE() << "the package server cannot bind";
    state->thread = std::thread([state] { state->server.listen_after_bind(); });
    while (state->port > 0 && !state->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

PackageServer::~PackageServer()
{
    state_->server.stop();
    state_->thread.join();
}

void PackageServer::serve(const std::string& path, std::string bytes)
{
    std::lock_guard lock(state_->mutex);
    state_->bodies[path] = std::make_shared<const std::string>(std::move(bytes));
}

std::string PackageServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(state_->port) + path;
}

}  // namespace storetest
