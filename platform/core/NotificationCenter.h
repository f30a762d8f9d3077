#pragma once

#include "platform/core/Subscription.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

using UserInfo = std::map<std::string, std::any>;

struct Notification {
    std::string name;
    const void* object = nullptr;  // the poster, compared by address
    UserInfo userInfo;

    // The user-info value under `key` when it holds a T.
    template <class T>
    const T* value(const std::string& key) const
    {
        auto it = userInfo.find(key);
        return it == userInfo.end() ? nullptr : std::any_cast<T>(&it->second);
    }
};

// Notifications are delivered synchronously, on the posting thread, to every
// observer of the name whose object filter matches (none: any object).
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    [[nodiscard]] Subscription addObserver(const std::string& name, const void* object, Handler handler);
    [[nodiscard]] Subscription addObserver(const std::string& name, Handler handler)
    {
        return addObserver(name, nullptr, std::move(handler));
    }

    void post(const Notification& notification);
    void post(const std::string& name, const void* object = nullptr, UserInfo userInfo = {});

    size_t observerCount(const std::string& name) const;

private:
    struct Entry {
        std::string name;
        const void* object;
        Handler handler;
        bool removed = false;
    };
    void remove(const std::shared_ptr<Entry>& entry);

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace platform
