#include "tests/service/ScriptedServer.h"

#include "platform/core/RunLoop.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

namespace servicetest {

struct ScriptedServer::Impl {
    httplib::Server http;
    std::thread thread;
    Script script;
    mutable std::mutex lock;
    std::vector<Received> received;
};

ScriptedServer::ScriptedServer(Script script)
    : impl_(std::make_unique<Impl>())
{
    impl_->script = std::move(script);
    impl_->http.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        Received request;
        request.path = req.path;
        request.target = req.target;
        for (const auto& [name, value] : req.headers)
            request.headers[name] = value;
        {
            std::lock_guard guard(impl_->lock);
            impl_->received.push_back(request);
        }
        Answer answer = impl_->script(request);
        // Tests wait for answers on the main loop: wake it.
        platform::RunLoop::main().post([] {});
        res.status = answer.status;
        for (const auto& [name, value] : answer.headers)
            res.set_header(name, value);
        res.set_content(answer.body, "application/json; charset=utf-8");
    });
    // One request per connection, so that stopping never waits on an idle one.
    impl_->http.set_keep_alive_max_count(1);
    int port = impl_->http.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        ADD_FAILURE() << "the scripted server cannot listen";
        return;
    }
    baseUrl_ = "http://127.0.0.1:" + std::to_string(port);
    impl_->thread = std::thread([this] { impl_->http.listen_after_bind(); });
    while (!impl_->http.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ScriptedServer::~ScriptedServer()
{
    impl_->http.stop();
    if (impl_->thread.joinable())
        impl_->thread.join();
}

std::vector<ScriptedServer::Received> ScriptedServer::received() const
{
    std::lock_guard guard(impl_->lock);
    return impl_->received;
}

std::vector<std::string> ScriptedServer::paths() const
{
    std::vector<std::string> paths;
    for (const auto& request : received())
        paths.push_back(request.path);
    return paths;
}

}  // namespace servicetest
