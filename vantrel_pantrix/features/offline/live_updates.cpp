/*
 * Runs a cycle of request, sync and next request around waitIfIdle(), which starts nothing while a
 * request, a sync or a retry timer is pending. Each waitOnce() carries the round it was started in
 * and gives up after a suspension if m_round has moved on. Failures pass through failed(), whose
 * timer leads back to waitIfIdle().
 */
#include "live_updates.h"

#include "vantrel_core/api_exception.h"
#include "vantrel_core/platform/app_lifecycle.h"
#include "vantrel_core/platform/clock.h"
#include "vantrel_pantrix/features/lists/list_repository.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"

#include <QCoroFuture>

#include <algorithm>

LiveUpdates::LiveUpdates(std::shared_ptr<OfflineSync> engine, std::shared_ptr<ListRepository> repository,
                         Clock& clock, std::shared_ptr<AppLifecycle> lifecycle)
    : m_engine(engine), m_repository(std::move(repository)), m_clock(clock), m_lifecycle(std::move(lifecycle))
{
    // The engine tells of every change, among them the end of its first pull.
    connect(engine.get(), &OfflineSync::changed, this, &LiveUpdates::waitIfIdle);
    if (m_lifecycle) {
        connect(m_lifecycle.get(), &AppLifecycle::foregroundChanged, this, [this](bool front) {
            if (!front) {
                cancel();
                return;
            }
            // Coming back to the front forgets earlier failures, so the next one waits only
            // firstRetry again.
            m_failures = 0;
            waitIfIdle();
        });
    }
    waitIfIdle();
}

LiveUpdates::~LiveUpdates() { stop(); }

void LiveUpdates::stop()
{
    m_stopped = true;
    cancel();
}

bool LiveUpdates::foreground() const { return !m_lifecycle || m_lifecycle->isForeground(); }

void LiveUpdates::cancel()
{
    // A waitOnce() still suspended now finds its round outdated and returns without touching the
    // flags reset below, which may by then belong to a newer request.
    ++m_round;
    m_waiting = false;
    m_syncing = false;
    m_abort.reset();
    if (m_retry)
        m_retry->stop();
    m_retry.reset();
}

void LiveUpdates::waitIfIdle()
{
    if (m_stopped || m_unsupported || m_waiting || m_syncing || m_retry || !m_repository || !foreground())
        return;
    const auto engine = m_engine.lock();
    if (!engine || engine->isDisposed() || !engine->serverVersion())
        return;
    m_waiting = true;
    ++m_requests;
    m_abort = std::make_unique<QObject>();
    // The returned task is dropped; the coroutine runs on by itself, which is why it has to check
    // for staleness.
    waitOnce(*engine->serverVersion(), ++m_round);
}

QCoro::Task<> LiveUpdates::waitOnce(qint64 version, quint64 round)
{
    // This object may be destroyed while the coroutine is suspended, so current() tests the
    // guarded pointer before it reads m_round.
    QPointer<LiveUpdates> self(this);
    const auto repository = m_repository;
    const auto current = [&] { return self && self->m_round == round; };
    ChangesWaited answer;
    try {
        answer = co_await repository->waitForChanges(version, m_abort.get());
    } catch (const ApiException& error) {
        if (!current())
            co_return;
        m_waiting = false;
        m_abort.reset();
        if (error.statusCode == 404) {
            m_unsupported = true; // an older service: the engine's timer alone syncs
            co_return;
        }
        failed();
        co_return;
    } catch (const std::exception&) {
        if (!current())
            co_return;
        m_waiting = false;
        m_abort.reset();
        failed();
        co_return;
    }
    if (!current())
        co_return;
    m_waiting = false;
    m_abort.reset();
    if (answer.changed) {
        ++m_wakeUps;
        const auto engine = m_engine.lock();
        if (!engine)
            co_return;
        // Holds off waitIfIdle() when the engine emits changed during its sync; otherwise a second
        // request could open before this one has finished its work.
        m_syncing = true;
        co_await engine->sync();
        if (!current())
            co_return;
        m_syncing = false;
        // A sync that could not pull leaves the version where it was: waiting
        // from it again would be answered at once, so wait a while first.
        if (!engine->serverVersion() || *engine->serverVersion() <= version) {
            failed();
            co_return;
        }
    }
    m_failures = 0;
    waitIfIdle();
}

void LiveUpdates::failed()
{
    ++m_failures;
    auto delay = firstRetry;
    // The first failure waits 2 s, the second 4 s, the third 8 s; the ninth reaches 512 s and is
    // cut to 300 s. Stopping at maxRetry also keeps the doubling from overflowing.
    for (int n = 1; n < m_failures && delay < maxRetry; ++n)
        delay *= 2;
    m_retry = m_clock.createTimer();
    m_retry->start(std::min(delay, maxRetry), [this] {
        // Forget the timer, but keep the object alive: its callback is running.
        m_firedRetry = std::move(m_retry);
        waitIfIdle();
    });
}
