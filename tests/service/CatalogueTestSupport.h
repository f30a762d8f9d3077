#pragma once

#include "service/BaseInteerface.h"
#include "tests/service/Recorder.h"
#include "tests/support/SampleCatalogueServer.h"
#include "tests/support/TestSupport.h"

#include <memory>
#include <string>

namespace servicetest {

// Each test talks to its own sample catalogue server; the session starts
// empty, as in a fresh process.
class CatalogueTest : public testsupport::PlatformTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Points the catalogue calls at `baseUrl`.
    static void useBaseUrl(const std::string& baseUrl);
    // A live session for this device, as a login would leave it.
    std::string logIn();
    // Runs the main loop until the recorder holds `count` calls.
    static bool waitForCalls(const Recorder& recorder, size_t count, double seconds = 20.0);
    // Runs the main loop until the call object has nothing left in flight.
    static bool waitUntilAnswered(const BaseInteerface& call, double seconds = 20.0);

    testsupport::SampleCatalogueServer& server() { return *server_; }

    std::unique_ptr<testsupport::SampleCatalogueServer> server_;
};

// A bare call of the request layer that records what reaches its parser.
class ProbeCall : public BaseInteerface, public BaseInterfaceDelegate {
public:
    struct Answer {
        bool failed = false;
        std::optional<std::string> errorCode;
        int status = 0;
        platform::HeaderMap headers;
    };
    std::vector<Answer> answers;

    void call(const std::string& path, platform::HeaderMap parameters = {});

    void parseResult(platform::HttpRequest& request) override;
    void requestIsFailed(const std::optional<std::string>& errorCode) override;
};

}  // namespace servicetest
