/*
 * Keeps each user's snapshot as text in the preferences store and decodes it on reading. Text that
 * no longer decodes is removed and reads as if nothing had been stored, while failed writes and a
 * failed guest removal reach the caller as CacheWriteError.
 */
#include "cache_store.h"

#include "vantrel_core/platform/clock.h"
#include "vantrel_core/platform/preferences_store.h"

#include <QCoroFuture>

SharedPrefsCacheStore::SharedPrefsCacheStore(PreferencesStore& prefs, const Clock& clock)
    : m_prefs(prefs), m_clock(clock)
{
}

QString SharedPrefsCacheStore::key(const QString& user)
{
    return QStringLiteral("pantrix.cache.v1.") + user;
}

QCoro::Task<std::optional<CacheSnapshot>> SharedPrefsCacheStore::read(QString user)
{
    const QString k = key(user);
    const std::optional<QString> text = m_prefs.getString(k);
    if (!text)
        co_return std::nullopt;
    std::optional<CacheSnapshot> snapshot;
    try {
        snapshot = CacheSnapshot::decode(*text, m_clock.now());
    } catch (const JsonTypeError&) {
    } catch (const FormatError&) {
    } catch (const Json::exception&) {
    }
    if (!snapshot) {
        // A damaged snapshot cannot be repaired; drop it so the next start is clean.
        co_await m_prefs.remove(k);
        co_return std::nullopt;
    }
    co_return snapshot;
}

QCoro::Task<> SharedPrefsCacheStore::write(QString user, CacheSnapshot snapshot)
{
    // A QCoro task starts running when called, so setString is reached before write() can first
    // suspend, and writes reach the store in the order they were started.
    const bool stored = co_await m_prefs.setString(key(user), snapshot.encode());
    if (!stored)
        throw CacheWriteError("Could not store the cache snapshot");
}

QCoro::Task<> SharedPrefsCacheStore::clear()
{
    // Only the guest's entry goes; the snapshots of signed-in users stay.
    const bool removed = co_await m_prefs.remove(key(QStringLiteral("guest")));
    if (!removed)
        throw CacheWriteError("Could not remove the guest cache snapshot");
}
