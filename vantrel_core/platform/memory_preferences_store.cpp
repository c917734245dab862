#include "memory_preferences_store.h"

#include <QPromise>

#include <memory>

MemoryPreferencesStore::MemoryPreferencesStore() = default;

MemoryPreferencesStore::MemoryPreferencesStore(QHash<QString, Value> initial)
    : m_values(std::move(initial))
{
}

MemoryPreferencesStore::~MemoryPreferencesStore() = default;

QFuture<void> MemoryPreferencesStore::open() { return QtFuture::makeReadyFuture(); }

std::optional<QString> MemoryPreferencesStore::getString(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    if (const auto* text = std::get_if<QString>(&*it))
        return *text;
    return std::nullopt;
}

std::optional<QStringList> MemoryPreferencesStore::getStringList(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    if (const auto* list = std::get_if<QStringList>(&*it))
        return *list;
    return std::nullopt;
}

QFuture<bool> MemoryPreferencesStore::setString(const QString& key, const QString& value)
{
    m_values.insert(key, value);
    return complete();
}

QFuture<bool> MemoryPreferencesStore::setStringList(const QString& key, const QStringList& value)
{
    m_values.insert(key, value);
    return complete();
}

QFuture<bool> MemoryPreferencesStore::remove(const QString& key)
{
    m_values.remove(key);
    return complete();
}

void MemoryPreferencesStore::releaseWrites()
{
    auto held = std::move(m_held);
    m_held.clear();
    for (auto& finish : held)
        finish();
}

QFuture<bool> MemoryPreferencesStore::complete()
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
    if (m_holdWrites)
        m_held.push_back(std::move(finish));
    else if (m_asyncWrites)
        QMetaObject::invokeMethod(&m_context, std::move(finish), Qt::QueuedConnection);
    else
        finish();
    return future;
}
