#pragma once

#include <optional>
#include <string>

// The catalogue server's base URL and the session id it issued to this
// device. One instance for the whole process; the session id lives in
// memory only, so every start begins without one.
class MySingleton {
public:
    static MySingleton& sharedSingleton();

    // Scheme and host, no trailing slash; every endpoint path starts with "/".
    const std::string& baseInterfaceUrl() const { return baseInterfaceUrl_; }

    const std::optional<std::string>& sessionId() const { return sessionId_; }
    void setSessionId(std::optional<std::string> sessionId) { sessionId_ = std::move(sessionId); }

    // Tests: back to the state of a fresh process (the base URL read again
    // from the settings, no session).
    void reset();

    MySingleton(const MySingleton&) = delete;
    MySingleton& operator=(const MySingleton&) = delete;

private:
    MySingleton();
    static std::string configuredBaseUrl();

    std::string baseInterfaceUrl_;
    std::optional<std::string> sessionId_;
};
