#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Stand-in for the usage-analytics service: it remembers how it was started
// and what it was asked, and sends nothing anywhere.
class AnalyticsClient {
public:
    static AnalyticsClient& shared();

    void setAppVersion(const std::string& version);
    void startWithAppkey(const std::string& appKey, int reportPolicy, const std::optional<std::string>& channelId);
    void updateOnlineConfig();

    std::string appVersion() const;
    std::string appKey() const;
    bool started() const;
    std::vector<std::string> calls() const;
    void reset();

private:
    mutable std::mutex mutex_;
    std::string version_;
    std::string key_;
    bool started_ = false;
    std::vector<std::string> calls_;
};

}  // namespace platform
