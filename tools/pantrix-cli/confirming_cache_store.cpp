/*
 * Wraps another cache store and reports a write through a callback once the inner store has
 * finished it.
 */
#include "confirming_cache_store.h"

#include "edit_script.h"

ConfirmingCacheStore::ConfirmingCacheStore(std::shared_ptr<CacheStore> inner, Stored onStored)
    : m_inner(std::move(inner)), m_onStored(std::move(onStored))
{
}

QCoro::Task<std::optional<CacheSnapshot>> ConfirmingCacheStore::read(QString user)
{
    return m_inner->read(std::move(user));
}

QCoro::Task<> ConfirmingCacheStore::write(QString user, CacheSnapshot snapshot)
{
    // Read before the snapshot is moved into the inner write; afterwards its contents can't be
    // relied on.
    const int highest = highestEditNumber(snapshot);
    const auto inner = m_inner;
    const auto onStored = m_onStored;
    co_await inner->write(user, std::move(snapshot));
    onStored(user, highest);
}

QCoro::Task<> ConfirmingCacheStore::clear() { return m_inner->clear(); }
