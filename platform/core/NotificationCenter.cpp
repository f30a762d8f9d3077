/*
 * Keeps a list of observer entries and calls the matching ones on the poster's thread. mutex_
 * guards the list and the entries' removed flags but is never held while a handler runs, so
 * handlers may add, remove or post. Entries are shared, so one erased during a post stays alive
 * until that post is done with it.
 */
#include "platform/core/NotificationCenter.h"

#include <algorithm>

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

Subscription NotificationCenter::addObserver(const std::string& name, const void* object, Handler handler)
{
    auto entry = std::make_shared<Entry>(Entry{name, object, std::move(handler)});
    {
        std::lock_guard lock(mutex_);
        entries_.push_back(entry);
    }
    // The Subscription holds its entry weakly and so does not keep the handler alive. It does
    // capture this, so the center must still exist when the closure runs.
    std::weak_ptr<Entry> weak = entry;
    return Subscription([this, weak] {
        if (auto entry = weak.lock())
            remove(entry);
    });
}

void NotificationCenter::remove(const std::shared_ptr<Entry>& entry)
{
    std::lock_guard lock(mutex_);
    entry->removed = true;
    entries_.erase(std::remove(entries_.begin(), entries_.end(), entry), entries_.end());
}

void NotificationCenter::post(const Notification& notification)
{
    std::vector<std::shared_ptr<Entry>> matching;
    {
        std::lock_guard lock(mutex_);
        for (auto& entry : entries_) {
            if (entry->name == notification.name && (!entry->object || entry->object == notification.object))
                matching.push_back(entry);
        }
    }
    for (auto& entry : matching) {
        // An observer removed by an earlier one during this post hears nothing.
        bool removed;
        {
            std::lock_guard lock(mutex_);
            removed = entry->removed;
        }
        if (!removed)
            entry->handler(notification);
    }
}

void NotificationCenter::post(const std::string& name, const void* object, UserInfo userInfo)
{
    post(Notification{name, object, std::move(userInfo)});
}

size_t NotificationCenter::observerCount(const std::string& name) const
{
    std::lock_guard lock(mutex_);
    return std::count_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e->name == name; });
}

}  // namespace platform
