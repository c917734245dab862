/*
 * Keeps credentials in a hash and gives each result through a future that finishes later. The hash
 * is read or changed during the call itself; only the delivery waits, as `later` parks it in
 * `m_pending` and queues a call to run it.
 */
#include "memory_credential_store.h"

#include <QPromise>

#include <memory>
#include <utility>

MemoryCredentialStore::MemoryCredentialStore() = default;
MemoryCredentialStore::~MemoryCredentialStore()
{
    // The map is moved out first, so a continuation run by a delivery cannot alter the map being
    // iterated.
    for (auto& [call, deliver] : std::exchange(m_pending, {}))
        deliver();
}

template <typename T>
QFuture<T> MemoryCredentialStore::later(T value)
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    auto future = promise->future();
    const quint64 call = ++m_nextCall;
    m_pending.emplace(call, [promise, value = std::move(value)] {
        promise->addResult(value);
        promise->finish();
    });
    QMetaObject::invokeMethod(
        &m_context,
        [this, call] {
            // Taking the entry out before running it means it is delivered once, and code it
            // triggers may call the store again.
            auto node = m_pending.extract(call);
            if (!node.empty())
                node.mapped()();
        },
        Qt::QueuedConnection);
    return future;
}

QFuture<std::optional<QString>> MemoryCredentialStore::read(const QString& key)
{
    return later<std::optional<QString>>(m_failing ? std::nullopt : value(key));
}

QFuture<bool> MemoryCredentialStore::write(const QString& key, const QString& value)
{
    if (m_failing)
        return later(false);
    m_values.insert(key, value);
    return later(true);
}

QFuture<bool> MemoryCredentialStore::remove(const QString& key)
{
    if (m_failing)
        return later(false);
    m_values.remove(key);
    return later(true);
}

std::optional<QString> MemoryCredentialStore::value(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}
