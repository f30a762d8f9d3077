/*
 * Runs a loopback HTTP server and the shared waits for network tests. Handlers run on server
 * threads and may block in waitUntil(); wake() makes them recheck their condition and also turns
 * the main run loop, where the test itself waits. Stopping sets a flag that ends those waits, and
 * serveData() checks the same flag between chunks.
 */
#include "tests/platform/net/NetTestSupport.h"

#include "platform/net/HttpClient.h"

#include <random>
#include <thread>

namespace nettest {

TestServer::TestServer()
{
    // Short, so that stopping does not wait long for idle connections.
    http().set_keep_alive_timeout(1);
}

TestServer::~TestServer() { stop(); }

void TestServer::stop()
{
    stopping_ = true;
    wake();
    LoopbackServer::stop();
}

bool TestServer::waitUntil(const std::function<bool()>& ready, double seconds)
{
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping_ || ready(); });
    // Asked again so that a wait ended by stopping or by the timeout returns false unless the
    // condition holds.
    return ready();
}

// Taking the mutex for a moment closes a gap: a handler that has just found its condition false
// still holds it until it sleeps, so the notification cannot slip in between and be lost.
void TestServer::wake()
{
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
    // The test may be waiting in the run loop for what the server saw.
    platform::RunLoop::main().post([] {});
}

std::string makeData(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string data(size, '\0');
    for (auto& byte : data)
        byte = static_cast<char>(random() & 0xff);
    return data;
}

void serveData(TestServer& server, const std::string& path, std::shared_ptr<const std::string> data, size_t chunk,
    std::chrono::microseconds pause, std::function<void(const httplib::Request&)> seen)
{
    server.http().Get(path, [&server, data, chunk, pause, seen](const httplib::Request& request,
                                httplib::Response& response) {
        if (seen)
            seen(request);
        response.set_content_provider(data->size(), "application/octet-stream",
            [&server, data, chunk, pause](size_t offset, size_t length, httplib::DataSink& sink) {
                if (pause.count() > 0)
                    std::this_thread::sleep_for(pause);
                if (server.stopping())
                    return false;
                // The provider is called again with an advanced offset until the body is complete:
                // 150 KiB in 64 KiB chunks goes out as 64, 64 and 22.
                return sink.write(data->data() + offset, std::min(length, chunk));
            });
    });
}

void NetTest::TearDown()
{
    if (waitForIdleClient_)
        runUntil([] { return platform::HttpClient::shared().activeCount() == 0; }, 20.0);
    PlatformTest::TearDown();
}

bool NetTest::waitEnded(const std::weak_ptr<platform::HttpRequest>& request, double seconds)
{
    return runUntil([&] { return request.expired(); }, seconds);
}

}  // namespace nettest
