// Storing the engine's copy. Writes are chained, one after another, in the order
// their snapshots were taken. An edit does not write at once: it leaves a write
// due a little later, which the edits made meanwhile join, so a burst of edits
// costs one encode and the encode stays out of the frame that shows the edit.
// The due write already holds its place in the chain, so the push, which sends
// only what is stored, waits for it.
#include "offline_sync.h"

#include "vantrel_core/platform/clock.h"

#include <QCoroFuture>
#include <QPointer>
#include <QPromise>

namespace {

const QString saveFailedNotice = QStringLiteral("Could not save changes on this device.");

QCoro::Task<> runAfter(QFuture<void> previous, std::function<QCoro::Task<>()> step,
                       std::shared_ptr<QPromise<void>> done)
{
    co_await previous;
    try {
        co_await step();
    } catch (...) {
        // A failed step must not stop the writes queued after it.
    }
    done->finish();
}

} // namespace

/// A write whose place in the chain is taken before its snapshot: `started`
/// finishes once `write` holds the write of the snapshot taken then.
struct OfflineSync::DueWrite {
    QPromise<void> started;
    std::optional<QCoro::Task<>> write;
};

QFuture<void> OfflineSync::persist()
{
    if (!m_serverLists) {
        if (const auto due = std::exchange(m_dueWrite, nullptr))
            due->started.finish(); // nothing to write: its step just ends
        return m_persistChain;
    }
    // The write starts now, not when the writes before it have finished: the
    // store applies writes in the order they start, and an edit must reach it
    // at once, or a crash while earlier writes are being flushed loses it.
    auto write = m_cacheStore->write(m_userId, snapshotNow());
    if (const auto due = std::exchange(m_dueWrite, nullptr)) {
        // The due write's step is already in the chain, before any step queued
        // after the edit: this snapshot is written there.
        if (m_writeTimer)
            m_writeTimer->stop();
        due->write.emplace(std::move(write));
        due->started.finish();
        return m_persistChain;
    }
    auto shared = std::make_shared<QCoro::Task<>>(std::move(write));
    QPointer<OfflineSync> self(this);
    return appendToPersistChain([shared, self]() -> QCoro::Task<> {
        try {
            co_await *shared;
        } catch (...) {
            if (self && !self->m_notice) {
                self->m_notice = saveFailedNotice;
                self->notifyChanged();
            }
        }
    });
}

void OfflineSync::persistSoon()
{
    if (!m_serverLists)
        return;
    if (m_editWriteDelay <= std::chrono::milliseconds::zero() || m_disposed) {
        persist();
        return;
    }
    if (m_dueWrite)
        return; // the write already due takes the state as it will be then
    auto due = std::make_shared<DueWrite>();
    due->started.start();
    m_dueWrite = due;
    QPointer<OfflineSync> self(this);
    appendToPersistChain([due, self]() -> QCoro::Task<> {
        co_await due->started.future();
        if (!due->write)
            co_return;
        try {
            co_await *due->write;
        } catch (...) {
            if (self && !self->m_notice) {
                self->m_notice = saveFailedNotice;
                self->notifyChanged();
            }
        }
    });
    if (!m_writeTimer)
        m_writeTimer = m_clock.createTimer();
    m_writeTimer->start(m_editWriteDelay, [this] { persist(); });
}

QFuture<void> OfflineSync::flushWrites()
{
    if (m_dueWrite)
        return persist();
    return m_persistChain;
}

QFuture<void> OfflineSync::appendToPersistChain(std::function<QCoro::Task<>()> step)
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    const QFuture<void> previous = m_persistChain;
    m_persistChain = done->future();
    runAfter(previous, std::move(step), done);
    return m_persistChain;
}
