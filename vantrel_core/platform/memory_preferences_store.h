#pragma once

#include "mapped_preferences_store.h"

#include <QObject>

#include <functional>
#include <vector>

/// A preferences store held in memory, for tests and for runs without a disk.
/// Like the file store, a write takes effect for reads at once and its future
/// completes later on the event loop; tests can make writes fail or hold them.
class MemoryPreferencesStore final : public MappedPreferencesStore {
public:
    MemoryPreferencesStore();
    explicit MemoryPreferencesStore(Values initial);
    ~MemoryPreferencesStore() override;

    QFuture<void> open() override;

    /// Writes and removals still change what reads give, but their futures give false.
    void setFailWrites(bool fail) { m_failWrites = fail; }
    /// When false, write futures are already finished when returned (default: true,
    /// they finish on a later turn of the event loop).
    void setAsyncWrites(bool async) { m_asyncWrites = async; }
    /// While held, write futures stay unfinished until `releaseWrites`.
    void setHoldWrites(bool hold) { m_holdWrites = hold; }
    /// Finishes every held write, in the order the writes were made.
    void releaseWrites();

    bool contains(const QString& key) const { return m_values.contains(key); }
    QStringList keys() const { return m_values.keys(); }
    /// Writes and removals asked for since creation, failed ones included.
    int writeCount() const { return m_writeCount; }

private:
    QFuture<bool> changed(const QString& key) override;

    bool m_failWrites = false;
    bool m_asyncWrites = true;
    bool m_holdWrites = false;
    int m_writeCount = 0;
    std::vector<std::function<void()>> m_held;
    QObject m_context; // queued completions die with the store
};
