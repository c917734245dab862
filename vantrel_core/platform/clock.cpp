/*
 * Supplies the system time, timers built on QTimer, and local offsets from UTC with a short-lived
 * cache. An offset is looked up under its quarter hour; on a miss it is worked out with the lock
 * released, as the conversion is slow, and then stored under the lock.
 */
#include "clock.h"

#include <QTimer>

namespace {

class QtOneShotTimer final : public OneShotTimer {
public:
    QtOneShotTimer()
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Move the callback out first: it may restart this timer.
            auto callback = std::move(m_callback);
            m_callback = nullptr;
            if (callback)
                callback();
        });
    }
    void start(std::chrono::milliseconds delay, std::function<void()> onTimeout) override
    {
        m_callback = std::move(onTimeout);
        m_timer.start(delay);
    }
    void stop() override
    {
        m_timer.stop();
        // Dropping the callback also frees whatever it captured.
        m_callback = nullptr;
    }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_callback;
};

} // namespace

UtcTime SystemClock::now() const { return UtcTime::systemNow(); }

namespace {

int offsetAt(UtcTime at) { return at.toDateTime().toLocalTime().offsetFromUtc(); }

} // namespace

int SystemClock::localOffsetSeconds(UtcTime at) const
{
    constexpr qint64 quarterMicros = 15 * 60 * qint64(1000000);
    const qint64 micros = at.micros();
    // Rounds down below zero too, where plain division would round towards it: -1 microsecond
    // belongs to quarter -1, not 0.
    const qint64 quarter = micros >= 0 ? micros / quarterMicros : -((-micros - 1) / quarterMicros) - 1;
    const auto nowSteady = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(m_offsetsLock);
        if (nowSteady - m_offsetsSince > std::chrono::minutes(1) || m_offsets.size() > 4096) {
            m_offsets.clear();
            m_offsetsSince = nowSteady;
        }
        const auto found = m_offsets.find(quarter);
        if (found != m_offsets.end())
            return found->second;
    }
    const UtcTime first = UtcTime::fromMicros(quarter * quarterMicros);
    const int offset = offsetAt(first);
    // If the first and last microsecond differ, the offset changes inside this quarter hour, so
    // the exact instant is converted and nothing is stored.
    if (offsetAt(first + std::chrono::microseconds(quarterMicros - 1)) != offset)
        return offsetAt(at);
    std::lock_guard lock(m_offsetsLock);
    m_offsets.emplace(quarter, offset);
    return offset;
}

std::unique_ptr<OneShotTimer> SystemClock::createTimer() { return std::make_unique<QtOneShotTimer>(); }
