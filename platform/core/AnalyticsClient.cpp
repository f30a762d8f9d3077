/*
 * Keeps the version, the key, a started flag and a list of calls in memory, all guarded by one
 * mutex, so that threads may write and read at once. The getters return copies, which later calls
 * do not change.
 */
#include "platform/core/AnalyticsClient.h"

namespace platform {

AnalyticsClient& AnalyticsClient::shared()
{
    // Never deleted, so it can still be used while other static objects are being destroyed at
    // exit.
    static AnalyticsClient* client = new AnalyticsClient();
    return *client;
}

void AnalyticsClient::setAppVersion(const std::string& version)
{
    std::lock_guard lock(mutex_);
    version_ = version;
    calls_.push_back("setAppVersion");
}

void AnalyticsClient::startWithAppkey(const std::string& appKey, int reportPolicy, const std::optional<std::string>& channelId)
{
    std::lock_guard lock(mutex_);
    key_ = appKey;
    started_ = true;
    // The key is left out of the entry; a missing channel is written as "none".
    calls_.push_back("startWithAppkey policy=" + std::to_string(reportPolicy) + " channel=" + channelId.value_or("none"));
}

void AnalyticsClient::updateOnlineConfig()
{
    std::lock_guard lock(mutex_);
    calls_.push_back("updateOnlineConfig");
}

std::string AnalyticsClient::appVersion() const
{
    std::lock_guard lock(mutex_);
    return version_;
}

std::string AnalyticsClient::appKey() const
{
    std::lock_guard lock(mutex_);
    return key_;
}

bool AnalyticsClient::started() const
{
    std::lock_guard lock(mutex_);
    return started_;
}

std::vector<std::string> AnalyticsClient::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

void AnalyticsClient::reset()
{
    std::lock_guard lock(mutex_);
    version_.clear();
    key_.clear();
    started_ = false;
    calls_.clear();
}

}  // namespace platform
