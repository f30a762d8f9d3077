#pragma once

#include "platform/net/HttpRequest.h"
#include "platform/core/RunLoop.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestSupport.h"

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace nettest {

// The loopback server of the network tests. Handlers that hold a reply back
// wait with waitUntil(), which also ends when the server stops.
class TestServer : public testsupport::LoopbackServer {
public:
    TestServer();
    ~TestServer();

    void stop();

    bool waitUntil(const std::function<bool()>& ready, double seconds = 10.0);
    // Wakes the handlers' waits and the test's run loop.
    void wake();
    bool stopping() const { return stopping_; }

private:
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
};

// Reproducible bytes, every value from 0 to 255 included.
std::string makeData(size_t size, unsigned seed = 1);

// Serves `data` with Content-Length and byte ranges, `chunk` bytes at a
// time; `pause` between chunks holds the transfer back. `seen` is told of
// each request as it arrives.
void serveData(TestServer& server, const std::string& path, std::shared_ptr<const std::string> data,
    size_t chunk = 64 * 1024, std::chrono::microseconds pause = {},
    std::function<void(const httplib::Request&)> seen = {});

// Records what a request tells its delegate, in order. Recorders live on
// the test's stack: requests hold link(), which ends with the recorder.
struct Recorder : platform::HttpRequestDelegate {
    Recorder() = default;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    ~Recorder() override { link_->cut(); }
    std::shared_ptr<platform::HttpRequestDelegate> link() const { return link_; }

    std::vector<std::string> events;
    platform::HeaderMap headers;
    std::function<void(platform::HttpRequest&)> onHeaders;
    std::function<void(platform::HttpRequest&)> onEnd;

    void requestStarted(platform::HttpRequest&) override { events.push_back("started"); }
    void requestDidReceiveResponseHeaders(platform::HttpRequest& request, const platform::HeaderMap& received) override
    {
        events.push_back("headers");
        headers = received;
        if (onHeaders)
            onHeaders(request);
    }
    void requestFinished(platform::HttpRequest& request) override
    {
        events.push_back("finished");
        if (onEnd)
            onEnd(request);
    }
    void requestFailed(platform::HttpRequest& request) override
    {
        events.push_back("failed");
        if (onEnd)
            onEnd(request);
    }
    bool ended() const { return count("finished") + count("failed") > 0; }
    int count(const std::string& event) const { return static_cast<int>(std::count(events.begin(), events.end(), event)); }

private:
    std::shared_ptr<platform::HttpRequestDelegateLink> link_
        = std::make_shared<platform::HttpRequestDelegateLink>(*this);
};

struct ProgressLog : platform::ProgressReceiver {
    std::vector<float> values;
    std::function<void(float)> onProgress;
    void setProgress(float progress) override
    {
        values.push_back(progress);
        if (onProgress)
            onProgress(progress);
    }
};

// Every test waits for the requests it started to end, so that nothing of
// one test reaches the next.
class NetTest : public testsupport::PlatformTest {
protected:
    void TearDown() override;
    static bool waitEnded(const std::weak_ptr<platform::HttpRequest>& request, double seconds = 20.0);
    bool waitForIdleClient_ = true;
};

}  // namespace nettest
