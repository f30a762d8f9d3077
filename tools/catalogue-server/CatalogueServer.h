#pragma once

#include "tools/catalogue-server/RequestLog.h"
#include "tools/catalogue-server/Switches.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace catalogue {

class ContentStore;
class SampleCatalogue;

struct ServerOptions {
    int port = 0;  // 0: the system chooses
    // The folder of the sample data; empty: the folder in the source tree.
    std::string dataFolder;
    Switches::State switches;        // the switches the server starts with
    std::size_t packagePadding = 0;  // stored bytes added to every package
    bool controlEndpoint = true;     // POST /_control/... changes the switches
    int threads = 32;
    int keepAliveSeconds = 2;
    // Seconds on a monotonic clock, for session lifetimes; empty: steady_clock.
    std::function<double()> clock;
    // Told about every request, after it was logged (the executable's --verbose).
    std::function<void(const LoggedRequest&)> onRequest;
};

// The sample catalogue server: serves the catalogue calls, pictures and
// issue packages on 127.0.0.1 from a background thread.
class CatalogueServer {
public:
    explicit CatalogueServer(ServerOptions options = {});
    ~CatalogueServer();  // stops
    CatalogueServer(const CatalogueServer&) = delete;
    CatalogueServer& operator=(const CatalogueServer&) = delete;

    // Reads the data, binds and starts serving. False, with error(), when the
    // data cannot be read or the port cannot be bound.
    bool start();
    // Closes the port and waits for the requests in progress; idempotent.
    void stop();
    bool isRunning() const;
    const std::string& error() const;

    int port() const;
    std::string baseUrl() const;  // "http://127.0.0.1:PORT", no trailing slash

    Switches& switches();
    RequestLog& log();
    const SampleCatalogue& catalogue() const;  // only after a successful start()

    // Sessions, as the login makes them.
    std::string openSession(const std::string& mac);
    bool isSessionLive(const std::string& sessionId) const;
    void expireAllSessions();
    std::size_t liveSessionCount() const;

    // The addresses and bytes the catalogue hands out (packages at the
    // revision the switches give now).
    std::string packageUrl(int issueId) const;
    std::string pictureUrl(const std::string& kind, int id) const;
    std::shared_ptr<const std::string> packageBytes(int issueId);

    // Where the data lies in the source tree.
    static std::string defaultDataFolder();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace catalogue
