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
        m_callback = nullptr;
    }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_callback;
};

} // namespace

UtcTime SystemClock::now() const { return UtcTime::systemNow(); }

int SystemClock::localOffsetSeconds(UtcTime at) const
{
    return at.toDateTime().toLocalTime().offsetFromUtc();
}

std::unique_ptr<OneShotTimer> SystemClock::createTimer() { return std::make_unique<QtOneShotTimer>(); }
