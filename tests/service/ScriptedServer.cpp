/*
 * Runs a loopback HTTP server that passes GET requests for any path to a function supplied by the
 * test and sends back what it returns. The handler logs the request, runs the script, wakes the
 * main loop and writes the reply. It runs on server threads while tests read the log from their
 * own, so the log is guarded by a lock.
 */
#include "tests/service/ScriptedServer.h"

#include "platform/core/RunLoop.h"
#include "tests/support/LoopbackServer.h"

namespace servicetest {

struct ScriptedServer::Impl {
    testsupport::LoopbackServer server;
    Script script;
    mutable std::mutex lock;
    std::vector<Received> received;
};

ScriptedServer::ScriptedServer(Script script)
    : impl_(std::make_unique<Impl>())
{
    impl_->script = std::move(script);
    impl_->server.http().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        Received request;
        request.path = req.path;
        request.target = req.target;
        for (const auto& [name, value] : req.headers)
            request.headers[name] = value;
        {
            // Logged before the script runs and with the lock released again, so a script that
            // blocks still leaves the log readable.
            std::lock_guard guard(impl_->lock);
            impl_->received.push_back(request);
        }
        Answer answer = impl_->script(request);
        // Tests wait for answers on the main loop: wake it.
        platform::RunLoop::main().post([] {});
        res.status = answer.status;
        for (const auto& [name, value] : answer.headers)
            res.set_header(name, value);
        if (!answer.cutShort) {
            res.set_content(answer.body, "application/json; charset=utf-8");
            return;
        }
        auto body = std::make_shared<const std::string>(answer.body);
        res.set_content_provider(body->size(), "application/json; charset=utf-8",
            [body](size_t offset, size_t, httplib::DataSink& sink) {
                // A 10-byte body is announced as 10, 5 bytes go out from offset 0, and returning
                // false then ends the transfer.
                if (offset < body->size() / 2)
                    sink.write(body->data() + offset, body->size() / 2 - offset);
                return false;
            });
    });
    // One request per connection, so that stopping never waits on an idle one.
    impl_->server.http().set_keep_alive_max_count(1);
    // The base URL stays empty when the server does not start.
    if (impl_->server.start())
        baseUrl_ = impl_->server.baseUrl();
}

// Stopped before the script and the log it uses go.
ScriptedServer::~ScriptedServer() { impl_->server.stop(); }

std::vector<ScriptedServer::Received> ScriptedServer::received() const
{
    std::lock_guard guard(impl_->lock);
    return impl_->received;
}

std::vector<std::string> ScriptedServer::paths() const
{
    // received() takes the lock and returns a copy, so none is taken here; the mutex is not
    // recursive.
    std::vector<std::string> paths;
    for (const auto& request : received())
        paths.push_back(request.path);
    return paths;
}

}  // namespace servicetest
