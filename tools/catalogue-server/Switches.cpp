/*
 * Guards one set of fault settings with a mutex, so that some threads can change it while others
 * read it. The setters write into the live state under the lock, while a reader takes a whole copy
 * and so does not see changes made after its call. The state given at construction is kept apart,
 * and a reset copies it back over everything set since.
 */
#include "tools/catalogue-server/Switches.h"

namespace catalogue {

Switches::State Switches::state() const
{
    // The copy is finished before the guard lets go, so a flag and its path prefix always belong
    // together.
    std::lock_guard<std::mutex> guard(lock_);
    return state_;
}

void Switches::set(const State& state)
{
    std::lock_guard<std::mutex> guard(lock_);
    state_ = state;
}

void Switches::reset()
{
    std::lock_guard<std::mutex> guard(lock_);
    state_ = initial_;
}

void Switches::setDelay(double seconds, std::string pathPrefix)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Zero, negative and NaN all fail the test and mean no delay: -2 is stored as 0, 1.5 stays
    // 1.5.
    state_.delaySeconds = seconds > 0 ? seconds : 0;
    state_.delayPath = std::move(pathPrefix);
}

void Switches::setPackageBandwidth(std::size_t bytesPerSecond)
{
    std::lock_guard<std::mutex> guard(lock_);
    state_.packageBytesPerSecond = bytesPerSecond;
}

void Switches::setDropPackageAfter(std::optional<std::size_t> bytes)
{
    std::lock_guard<std::mutex> guard(lock_);
    // An empty optional lifts the limit; 0 is a limit of its own.
    state_.dropPackageAfter = bytes;
}

void Switches::setServerError(bool on, std::string pathPrefix)
{
    std::lock_guard<std::mutex> guard(lock_);
    state_.serverError = on;
    // The old prefix is replaced even when none is passed, which widens the fault to every
    // request.
    state_.serverErrorPath = std::move(pathPrefix);
}

void Switches::setMalformedJson(bool on, std::string pathPrefix)
{
    std::lock_guard<std::mutex> guard(lock_);
    state_.malformedJson = on;
    state_.malformedJsonPath = std::move(pathPrefix);
}

void Switches::setFailureWithBody(bool on, std::string pathPrefix)
{
    std::lock_guard<std::mutex> guard(lock_);
    state_.failureWithBody = on;
    state_.failureWithBodyPath = std::move(pathPrefix);
}

void Switches::setCutShort(bool on, std::string pathPrefix)
{
    std::lock_guard<std::mutex> guard(lock_);
    state_.cutShort = on;
    state_.cutShortPath = std::move(pathPrefix);
}

void Switches::setPackageNotZip(bool on)
{
    std::lock_guard<std::mutex> guard(lock_);
    state_.packageNotZip = on;
}

void Switches::setSessionLifetime(std::optional<double> seconds)
{
    std::lock_guard<std::mutex> guard(lock_);
    state_.sessionLifetime = seconds;
}

void Switches::setUpdateUrl(std::optional<std::string> url)
{
    std::lock_guard<std::mutex> guard(lock_);
    state_.updateUrl = std::move(url);
}

void Switches::setPackageRevision(int revision)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Revisions start at 1; -3 becomes 0, the unchanged packages.
    state_.packageRevision = revision > 0 ? revision : 0;
}

}  // namespace catalogue
