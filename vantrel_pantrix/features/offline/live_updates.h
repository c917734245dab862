#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

class AppLifecycle;
class Clock;
class ListRepository;
class OfflineSync;
class OneShotTimer;

/// Live updates of a signed-in engine: while the application is in the
/// foreground it keeps one live-updates request open on the service, from the
/// engine's last pulled version, and runs the engine's ordinary sync as soon
/// as the service answers that something changed; the next request starts
/// when that sync has ended. An answer of "nothing changed" starts the next
/// request at once. A service without the endpoint (404) leaves the engine's
/// timer alone to sync; other failures retry after a delay that doubles from
/// `firstRetry` up to `maxRetry`. Requests run on the event loop and never block it.
class LiveUpdates : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds firstRetry{2'000};
    static constexpr std::chrono::milliseconds maxRetry{std::chrono::minutes(5)};

    /// `lifecycle` may be null: the application then counts as in the foreground.
    /// Starts waiting as soon as the engine has pulled once.
    LiveUpdates(std::shared_ptr<OfflineSync> engine, std::shared_ptr<ListRepository> repository, Clock& clock,
                std::shared_ptr<AppLifecycle> lifecycle);
    ~LiveUpdates() override;

    /// Final: ends the open request and starts none.
    void stop();

    /// A request is open on the service.
    bool isWaiting() const { return m_waiting; }
    /// The service answered 404: no live updates for this engine.
    bool isUnsupported() const { return m_unsupported; }
    /// Failures in a row: requests that failed, and syncs after a change that could
    /// not pull. An answer that leaves nothing to catch up resets it.
    int failures() const { return m_failures; }
    /// Requests sent so far, and those answered "changed".
    int requests() const { return m_requests; }
    int wakeUps() const { return m_wakeUps; }

private:
    bool foreground() const;
    void waitIfIdle();
    void cancel();
    QCoro::Task<> waitOnce(qint64 version, quint64 round);
    void failed();

    std::weak_ptr<OfflineSync> m_engine;
    std::shared_ptr<ListRepository> m_repository;
    Clock& m_clock;
    std::shared_ptr<AppLifecycle> m_lifecycle;
    std::unique_ptr<OneShotTimer> m_retry;
    std::unique_ptr<OneShotTimer> m_firedRetry;
    /// Destroyed to abort the open request.
    std::unique_ptr<QObject> m_abort;
    /// Counts starts and cancellations: a request of an older round is stale.
    quint64 m_round = 0;
    bool m_waiting = false;
    bool m_syncing = false;
    bool m_unsupported = false;
    bool m_stopped = false;
    int m_failures = 0;
    int m_requests = 0;
    int m_wakeUps = 0;
};
