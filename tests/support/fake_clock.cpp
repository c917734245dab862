/*
 * Simulates time for code that uses one-shot timers. Each timer handed out shares a TimerState
 * with the clock: start() and stop() write to it, and advance() reads it to find what is due,
 * moves the time there and runs the callback. No real time passes, and callbacks run inside the
 * advance() call.
 */
#include "fake_clock.h"

#include <algorithm>

struct FakeClock::TimerState {
    bool active = false;
    UtcTime due;
    std::chrono::milliseconds delay{0};
    std::function<void()> callback;
    quint64 sequence = 0; // keeps start order among timers with the same due time
};

namespace {
// Shared by all clocks and raised at each start, so a restarted timer queues behind others due at
// the same moment.
quint64 g_sequence = 0;
}

class FakeTimer final : public OneShotTimer {
public:
    FakeTimer(FakeClock* clock, std::shared_ptr<FakeClock::TimerState> state)
        : m_clock(clock), m_state(std::move(state)) {}
    // Stopping touches the shared state and not the clock, so a timer may be destroyed after its
    // clock; start() does need the clock alive.
    ~FakeTimer() override { stop(); }
    void start(std::chrono::milliseconds delay, std::function<void()> onTimeout) override
    {
        m_state->active = true;
        m_state->delay = delay;
        m_state->due = m_clock->now() + delay;
        m_state->callback = std::move(onTimeout);
        m_state->sequence = ++g_sequence;
    }
    void stop() override
    {
        m_state->active = false;
        m_state->callback = nullptr;
    }
    bool isActive() const override { return m_state->active; }

private:
    FakeClock* m_clock;
    std::shared_ptr<FakeClock::TimerState> m_state;
};

FakeClock::FakeClock(UtcTime start) : m_now(start) {}
FakeClock::~FakeClock() = default;

std::unique_ptr<OneShotTimer> FakeClock::createTimer()
{
    auto state = std::make_shared<TimerState>();
    m_timers.push_back(state);
    return std::make_unique<FakeTimer>(this, state);
}

void FakeClock::advance(std::chrono::milliseconds by)
{
    const UtcTime end = m_now + by;
    for (;;) {
        // The search begins afresh after each callback, because a callback may start, stop or
        // create timers. With a 30 ms timer that restarts itself, advance(100) fires at 30, 60 and
        // 90 and ends at 100.
        std::shared_ptr<TimerState> next;
        for (const auto& t : m_timers) {
            if (!t->active || t->due > end)
                continue;
            if (!next || t->due < next->due || (t->due == next->due && t->sequence < next->sequence))
                next = t;
        }
        if (!next)
            break;
        // setNow() may have jumped past a due time; such a timer fires late, without turning the
        // clock back.
        m_now = std::max(m_now, next->due);
        // Cleared before the call, so that a callback restarting its own timer is not undone
        // afterwards.
        next->active = false;
        auto callback = std::move(next->callback);
        next->callback = nullptr;
        if (callback)
            callback();
    }
    m_now = end;
    // Timers whose owner is gone and that are idle are dropped.
    std::erase_if(m_timers, [](const auto& t) { return t.use_count() == 1; });
}

std::vector<std::chrono::milliseconds> FakeClock::pendingDelays() const
{
    std::vector<std::shared_ptr<TimerState>> active;
    for (const auto& t : m_timers)
        if (t->active)
            active.push_back(t);
    std::sort(active.begin(), active.end(), [](const auto& a, const auto& b) { return a->due < b->due; });
    std::vector<std::chrono::milliseconds> out;
    for (const auto& t : active)
        out.push_back(t->delay);
    return out;
}

std::optional<std::chrono::milliseconds> FakeClock::nextDelay() const
{
    const auto delays = pendingDelays();
    if (delays.empty())
        return std::nullopt;
    return delays.front();
}

int FakeClock::activeTimerCount() const
{
    return static_cast<int>(std::count_if(m_timers.begin(), m_timers.end(), [](const auto& t) { return t->active; }));
}
