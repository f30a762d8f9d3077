/*
 * Pairs each fault with its text name in a constant table and keeps the list of faults now on.
 * Threads that change the list and threads that ask about it share one mutex, so faults can be
 * switched while requests are being served. Name lookups read only the table and take no lock.
 */
#include "tools/microblog-server/Faults.h"

#include <algorithm>
#include <utility>

namespace microblog {

namespace {

const std::pair<Fault, const char*> kNames[] = {
    {Fault::Drop, "drop"},
    {Fault::Slow, "slow"},
    {Fault::ServerError, "server-error"},
    {Fault::NotJson, "not-json"},
    {Fault::ServiceError, "service-error"},
    {Fault::ErrorCode200, "error-code-200"},
    {Fault::JsonArray, "json-array"},
    {Fault::ExpiredToken, "expired-token"},
    {Fault::TokenWithoutUid, "token-without-uid"},
    {Fault::TokenWithoutExpiry, "token-without-expiry"},
    {Fault::WrongState, "wrong-state"},
    {Fault::EncodedCode, "encoded-code"},
};

}  // namespace

std::optional<Fault> Faults::fromName(const std::string& name)
{
    for (const auto& [fault, text] : kNames)
        if (name == text)
            return fault;
    return std::nullopt;
}

const char* Faults::nameOf(Fault fault)
{
    for (const auto& [known, text] : kNames)
        if (known == fault)
            return text;
    return "";
}

std::vector<std::string> Faults::names()
{
    std::vector<std::string> out;
    for (const auto& entry : kNames)
        out.emplace_back(entry.second);
    return out;
}

void Faults::set(Fault fault, std::string pathPrefix)
{
    std::lock_guard guard(lock_);
    // Dropping the old entry first keeps one entry a fault, so setting it again moves it to the
    // new prefix.
    std::erase_if(active_, [&](const Active& a) { return a.fault == fault; });
    active_.push_back({fault, std::move(pathPrefix)});
}

void Faults::clear(Fault fault)
{
    std::lock_guard guard(lock_);
    std::erase_if(active_, [&](const Active& a) { return a.fault == fault; });
}

void Faults::reset()
{
    std::lock_guard guard(lock_);
    active_.clear();
    // Back to the 5 seconds a new object starts with.
    delaySeconds_ = 5;
}

bool Faults::applies(Fault fault, const std::string& path) const
{
    std::lock_guard guard(lock_);
    return std::any_of(active_.begin(), active_.end(), [&](const Active& a) {
        // compare looks at no more of the path than the prefix's length: "/2/" matches
        // "/2/users/show.json", and a path shorter than the prefix fails.
        return a.fault == fault && path.compare(0, a.pathPrefix.size(), a.pathPrefix) == 0;
    });
}

void Faults::setDelay(double seconds)
{
    std::lock_guard guard(lock_);
    delaySeconds_ = seconds;
}

double Faults::delay() const
{
    std::lock_guard guard(lock_);
    return delaySeconds_;
}

}  // namespace microblog
