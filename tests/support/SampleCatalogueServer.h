#pragma once

#include "tools/catalogue-server/CatalogueServer.h"

#include <memory>
#include <string>

namespace testsupport {

// The sample catalogue server on 127.0.0.1 and a free port, for one test:
// started by the constructor (a failed start is a test failure), stopped by
// the destructor.
//
//   testsupport::SampleCatalogueServer server;
//   platform::Settings::shared().set("catalogue_base_url", server.baseUrl());
//   server.switches().setServerError(true, "/pelorareader/magazine2/popular");
//   ... server.log().last("/pelorareader/magazine2/search")->header("kw") ...
class SampleCatalogueServer {
public:
    SampleCatalogueServer();
    explicit SampleCatalogueServer(catalogue::ServerOptions options);

    const std::string& baseUrl() const { return baseUrl_; }
    catalogue::RequestLog& log() { return server_->log(); }
    catalogue::Switches& switches() { return server_->switches(); }
    catalogue::CatalogueServer& server() { return *server_; }

    // A live session, as a login with this device identity would give.
    std::string openSession(const std::string& mac = "00:1A:2B:3C:4D:5E") { return server_->openSession(mac); }

    // The server goes away: its port refuses connections, and transfers in
    // progress end.
    void stop() { server_->stop(); }
    // A server again on the same port, as after a restart: the switches as
    // at the start, no sessions, an empty log. A failed start is a test failure.
    bool restart();

private:
    bool start();

    catalogue::ServerOptions options_;
    std::unique_ptr<catalogue::CatalogueServer> server_;
    std::string baseUrl_;
};

}  // namespace testsupport
