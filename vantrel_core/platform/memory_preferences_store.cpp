/*
 * Finishes each write's future at once, on a later event loop turn, or on release, as the switches
 * say. The outcome is fixed when the write is made, so changing the failure switch later does not
 * affect a write still held.
 */
#include "memory_preferences_store.h"

#include <QPromise>

#include <memory>

MemoryPreferencesStore::MemoryPreferencesStore() = default;

MemoryPreferencesStore::MemoryPreferencesStore(Values initial)
    : MappedPreferencesStore(std::move(initial))
{
}

MemoryPreferencesStore::~MemoryPreferencesStore() = default;

QFuture<void> MemoryPreferencesStore::open() { return QtFuture::makeReadyFuture(); }

void MemoryPreferencesStore::releaseWrites()
{
    // A finished write may trigger another one while holding is still on; it lands in the emptied
    // `m_held` and waits for the next release.
    auto held = std::move(m_held);
    m_held.clear();
    for (auto& finish : held)
        finish();
}

QFuture<bool> MemoryPreferencesStore::changed(const QString&)
{
    ++m_writeCount;
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    auto future = promise->future();
    const bool ok = !m_failWrites;
    auto finish = [promise, ok] {
        promise->addResult(ok);
        promise->finish();
    };
    // Holding takes precedence over the asynchronous setting.
    if (m_holdWrites)
        m_held.push_back(std::move(finish));
    else if (m_asyncWrites)
        QMetaObject::invokeMethod(&m_context, std::move(finish), Qt::QueuedConnection);
    else
        finish();
    return future;
}
