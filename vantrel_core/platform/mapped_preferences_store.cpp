/*
 * Serves preference reads from a hash in memory and passes each write on to `changed`, which a
 * derived store implements. The hash is updated before that call, so `changed` already sees the
 * new state in `m_values`.
 */
#include "mapped_preferences_store.h"

namespace {

template <typename T>
std::optional<T> valueOf(const MappedPreferencesStore::Values& values, const QString& key)
{
    const auto it = values.constFind(key);
    if (it == values.cend())
        return std::nullopt;
    // A key holding the other type reads as absent: after setStringList, getString on the same key
    // gives none.
    if (const auto* value = std::get_if<T>(&*it))
        return *value;
    return std::nullopt;
}

} // namespace

std::optional<QString> MappedPreferencesStore::getString(const QString& key) const
{
    return valueOf<QString>(m_values, key);
}

std::optional<QStringList> MappedPreferencesStore::getStringList(const QString& key) const
{
    return valueOf<QStringList>(m_values, key);
}

QFuture<bool> MappedPreferencesStore::setString(const QString& key, const QString& value)
{
    m_values.insert(key, value);
    return changed(key);
}

QFuture<bool> MappedPreferencesStore::setStringList(const QString& key, const QStringList& value)
{
    m_values.insert(key, value);
    return changed(key);
}

QFuture<bool> MappedPreferencesStore::remove(const QString& key)
{
    m_values.remove(key);
    return changed(key);
}
