#pragma once

#include <memory>
#include <string>

namespace storetest {

// A loopback HTTP server that answers with whatever bytes a test gives it,
// for packages the sample catalogue server never makes: hostile entry names
// and zip files cut short but sent whole.
class PackageServer {
public:
    PackageServer();
    ~PackageServer();
    PackageServer(const PackageServer&) = delete;
    PackageServer& operator=(const PackageServer&) = delete;

    void serve(const std::string& path, std::string bytes);
    std::string url(const std::string& path) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace storetest
