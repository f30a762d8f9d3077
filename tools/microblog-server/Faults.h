#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace microblog {

// The bad answers the fake service can give, one for each way a call can
// go wrong for the client. Names (for the command line and the control
// endpoint) in quotes.
enum class Fault {
    Drop,                // "drop": the connection closes before the answer is whole
    Slow,                // "slow": answers wait the delay first
    ServerError,         // "server-error": HTTP 500 with an HTML page
    NotJson,             // "not-json": HTTP 200 with an HTML page
    ServiceError,        // "service-error": HTTP 400 with an error object
    ErrorCode200,        // "error-code-200": HTTP 200, an object whose "error_code" is 200
    JsonArray,           // "json-array": HTTP 200 with a JSON array
    ExpiredToken,        // "expired-token": calls with a token answer 401 "expired_token"
    TokenWithoutUid,     // "token-without-uid": the token answer has no "uid"
    TokenWithoutExpiry,  // "token-without-expiry": the token answer has no "expires_in"
    WrongState,          // "wrong-state": the sign-in redirect carries a state not sent
    EncodedCode,         // "encoded-code": codes hold characters that travel percent-encoded
};

// The faults on now, each for the requests whose path starts with its
// prefix (empty: every request). Any thread may change or read them.
class Faults {
public:
    static std::optional<Fault> fromName(const std::string& name);
    static const char* nameOf(Fault fault);
    static std::vector<std::string> names();

    void set(Fault fault, std::string pathPrefix = {});
    void clear(Fault fault);
    void reset();  // no faults, no delay
    bool applies(Fault fault, const std::string& path) const;

    void setDelay(double seconds);
    double delay() const;

private:
    struct Active {
        Fault fault;
        std::string pathPrefix;
    };
    mutable std::mutex lock_;
    std::vector<Active> active_;
    double delaySeconds_ = 5;
};

}  // namespace microblog
