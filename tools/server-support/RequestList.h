#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace testserver {

// The requests a server received, oldest first and at most `capacity` of
// them, safe to read from any thread while the server adds. `Request` has
// a `path`, which the prefixes are matched against.
template <class Request>
class RequestList {
public:
    explicit RequestList(std::size_t capacity = 10000) : capacity_(capacity) {}

    void add(Request request)
    {
        std::lock_guard guard(lock_);
        entries_.push_back(std::move(request));
        while (entries_.size() > capacity_)
            entries_.pop_front();
    }

    // Entries whose path starts with `pathPrefix`.
    std::vector<Request> entries(const std::string& pathPrefix = {}) const
    {
        std::lock_guard guard(lock_);
        std::vector<Request> found;
        for (const Request& entry : entries_)
            if (matches(entry, pathPrefix))
                found.push_back(entry);
        return found;
    }

    std::size_t count(const std::string& pathPrefix = {}) const { return entries(pathPrefix).size(); }

    std::optional<Request> last(const std::string& pathPrefix = {}) const
    {
        std::lock_guard guard(lock_);
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            if (matches(*it, pathPrefix))
                return *it;
        return std::nullopt;
    }

    void clear()
    {
        std::lock_guard guard(lock_);
        entries_.clear();
    }

private:
    static bool matches(const Request& entry, const std::string& pathPrefix)
    {
        return entry.path.compare(0, pathPrefix.size(), pathPrefix) == 0;
    }

    mutable std::mutex lock_;
    std::size_t capacity_;
    std::deque<Request> entries_;
};

}  // namespace testserver
