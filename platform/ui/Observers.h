#pragma once

#include "platform/core/Subscription.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Callbacks told about a change of one object (a title, a navigation item).
// Each observation is a Subscription that ends with its holder; observers
// added or ended while they are told are handled safely; the list may go
// away before its subscriptions.
template <class... Args>
class Observers {
public:
    using Callback = std::function<void(Args...)>;

    [[nodiscard]] Subscription add(Callback callback)
    {
        uint64_t id = state_->next++;
        state_->entries.push_back({id, std::move(callback)});
        std::weak_ptr<State> weak = state_;
        return Subscription([weak, id] {
            if (auto state = weak.lock()) {
                auto& e = state->entries;
                e.erase(std::remove_if(e.begin(), e.end(), [id](const Entry& x) { return x.id == id; }), e.end());
            }
        });
    }

    void notify(Args... args) const
    {
        auto keep = state_;
        auto entries = state_->entries;
        for (auto& entry : entries) {
            bool live = std::any_of(keep->entries.begin(), keep->entries.end(),
                [&](const Entry& x) { return x.id == entry.id; });
            if (live && entry.callback)
                entry.callback(args...);
        }
    }

    size_t size() const { return state_->entries.size(); }

private:
    struct Entry {
        uint64_t id;
        Callback callback;
    };
    struct State {
        uint64_t next = 1;
        std::vector<Entry> entries;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace platform
