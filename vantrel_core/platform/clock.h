#pragma once

#include "utc_time.h"

#include <chrono>
#include <functional>
#include <memory>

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
class SystemClock final : public Clock {
public:
    UtcTime now() const override;
    int localOffsetSeconds(UtcTime at) const override;
    std::unique_ptr<OneShotTimer> createTimer() override;
};
