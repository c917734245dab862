#pragma once

#include "utc_time.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

/// A one-shot timer: fires its callback once, on the event loop, after the delay.
class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    /// (Re)starts the timer; a pending shot is replaced.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> onTimeout) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

/// The current time and the one-shot timers; tests replace it with a fake that advances by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual UtcTime now() const = 0;
    /// Offset of local time from UTC at the given instant, in seconds.
    virtual int localOffsetSeconds(UtcTime at) const = 0;
    virtual std::unique_ptr<OneShotTimer> createTimer() = 0;
};

/// The system clock and QTimer-based timers.
///
/// Local offsets are remembered for a minute by quarter hour (the C library
/// reads the time zone file again for every conversion, and the suggestions
/// ask for one offset per purchase they weigh); a quarter hour with a change of
/// offset inside it is not remembered, and after a minute a change of the
/// system's time zone shows.
class SystemClock final : public Clock {
public:
    UtcTime now() const override;
    int localOffsetSeconds(UtcTime at) const override;
    std::unique_ptr<OneShotTimer> createTimer() override;

private:
    mutable std::mutex m_offsetsLock;
    mutable std::unordered_map<qint64, int> m_offsets; // by quarter hour since the epoch
    mutable std::chrono::steady_clock::time_point m_offsetsSince{};
};
