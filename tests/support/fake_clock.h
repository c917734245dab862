#pragma once

#include "vantrel_core/platform/clock.h"

#include <map>
#include <memory>
#include <vector>

/// A clock that moves only when the test says so. Timers fire, in order of
/// their due time, while `advance` passes them.
class FakeClock final : public Clock {
public:
    explicit FakeClock(UtcTime start = UtcTime::fromMillis(1'767'225'600'000)); // 2026-01-01
    ~FakeClock() override;

    UtcTime now() const override { return m_now; }
    int localOffsetSeconds(UtcTime) const override { return m_localOffset; }
    std::unique_ptr<OneShotTimer> createTimer() override;

    void setLocalOffsetSeconds(int offset) { m_localOffset = offset; }
    /// Moves time forward, firing every timer that falls due on the way.
    void advance(std::chrono::milliseconds by);
    void setNow(UtcTime now) { m_now = now; }
    /// The delays with which active timers were last started, in due order.
    std::vector<std::chrono::milliseconds> pendingDelays() const;
    /// Delay of the earliest pending timer, if any.
    std::optional<std::chrono::milliseconds> nextDelay() const;
    int activeTimerCount() const;

    struct TimerState;

private:
    friend class FakeTimer;
    UtcTime m_now;
    int m_localOffset = 0;
    std::vector<std::shared_ptr<TimerState>> m_timers;
};
