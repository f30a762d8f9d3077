/*
 * Serves bytes set by a test over loopback HTTP, with 404 for a path that has none. serve fills a
 * map that the request handler reads on the server's side, and one mutex guards it. The handler is
 * registered before the server starts.
 */
#include "tests/store/PackageServer.h"

#include "tests/support/LoopbackServer.h"

#include <map>
#include <mutex>

namespace storetest {

struct PackageServer::State {
    testsupport::LoopbackServer server;
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const std::string>> bodies;
};

PackageServer::PackageServer()
    : state_(std::make_unique<State>())
{
    State* state = state_.get();
    state->server.http().Get(R"(/.*)", [state](const httplib::Request& request, httplib::Response& response) {
        // The shared pointer is copied under the lock and used after it, so a serve call that
        // replaces the path meanwhile cannot free the bytes being sent.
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
    // Closes each connection after one request instead of keeping it open for more.
    state->server.http().set_keep_alive_max_count(1);
    state->server.start();
}

// Stopped before the bodies its handler reads go.
PackageServer::~PackageServer() { state_->server.stop(); }

void PackageServer::serve(const std::string& path, std::string bytes)
{
    std::lock_guard lock(state_->mutex);
    state_->bodies[path] = std::make_shared<const std::string>(std::move(bytes));
}

std::string PackageServer::url(const std::string& path) const
{
    return state_->server.url(path);
}

}  // namespace storetest
