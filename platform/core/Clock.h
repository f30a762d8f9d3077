#pragma once

#include <atomic>
#include <memory>

namespace platform {

// Seconds, as the phone platform counts time.
using TimeInterval = double;

// Where the run loop and every timer read the time. Tests install a
// ManualClock and advance it, so that multi-second delays run instantly.
class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic seconds: timers, delays, animations.
    virtual TimeInterval now() const = 0;
    // Wall-clock seconds since 1970: dates stored in files and databases.
    virtual TimeInterval dateNow() const = 0;
};

class SystemClock final : public Clock {
public:
    TimeInterval now() const override;
    TimeInterval dateNow() const override;
};

// A clock that only moves when told to. Both readings move together.
class ManualClock final : public Clock {
public:
    explicit ManualClock(TimeInterval start = 1000.0, TimeInterval dateStart = 1.7e9);
    TimeInterval now() const override { return now_.load(); }
    TimeInterval dateNow() const override { return dateOffset_ + now_.load(); }
    void advance(TimeInterval seconds) { setNow(now() + seconds); }
    void setNow(TimeInterval t);

private:
    std::atomic<TimeInterval> now_;
    TimeInterval dateOffset_;
};

// The clock of the process: the system clock unless a test installed another.
Clock& currentClock();
void setCurrentClock(std::shared_ptr<Clock> clock);  // nullptr restores the system clock

}  // namespace platform
