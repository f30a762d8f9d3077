#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

namespace catalogue {

struct SwitchState {
    double delaySeconds = 0;  // before answering
    std::string delayPath;
    std::size_t packageBytesPerSecond = 0;        // 0: no cap
    std::optional<std::size_t> dropPackageAfter;  // body bytes, then the connection closes
    bool serverError = false;                     // HTTP 500 without catalogue headers
    std::string serverErrorPath;
    bool malformedJson = false;  // "result: success" with a cut-off body
    std::string malformedJsonPath;
    bool failureWithBody = false;  // "result: failure" (code 104) with the body a success would have had
    std::string failureWithBodyPath;
    bool cutShort = false;  // a success that announces its whole body, sends half and hangs up
    std::string cutShortPath;
    bool packageNotZip = false;                  // a 200 answer whose body is no zip
    std::optional<double> sessionLifetime;       // seconds; none: sessions live for ever
    std::optional<std::string> updateUrl;        // "updateurl" of the app-start record
    int packageRevision = 0;                     // above 0: every package changed, with new validators
};

// The bad conditions the server can put on: each can be changed at any time
// from any thread. A path prefix limits a fault to the requests whose path
// starts with it; the empty prefix means every request.
class Switches {
public:
    using State = SwitchState;

    explicit Switches(State initial = State()) : state_(std::move(initial)) {}

    State state() const;
    void set(const State& state);
    void reset();  // back to the state given at construction

    void setDelay(double seconds, std::string pathPrefix = {});
    void setPackageBandwidth(std::size_t bytesPerSecond);
    void setDropPackageAfter(std::optional<std::size_t> bytes);
    void setServerError(bool on, std::string pathPrefix = {});
    void setMalformedJson(bool on, std::string pathPrefix = {});
    void setFailureWithBody(bool on, std::string pathPrefix = {});
    void setCutShort(bool on, std::string pathPrefix = {});
    void setPackageNotZip(bool on);
    void setSessionLifetime(std::optional<double> seconds);
    void setUpdateUrl(std::optional<std::string> url);
    void setPackageRevision(int revision);

    static bool applies(const std::string& prefix, const std::string& path)
    {
        return path.compare(0, prefix.size(), prefix) == 0;
    }

private:
    mutable std::mutex lock_;
    State state_;
    State initial_ = state_;
};

}  // namespace catalogue
