#pragma once

#include "vantrel_pantrix/features/offline/cache_snapshot.h"

#include <QCoroTask>

#include <optional>
#include <stdexcept>

class Clock;
class PreferencesStore;

/// The preferences store reported a failed write or removal.
class CacheWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The per-user persisted snapshot.
class CacheStore {
public:
    virtual ~CacheStore() = default;
    /// The user's snapshot; none when there is none or it was damaged (then it is removed).
    virtual QCoro::Task<std::optional<CacheSnapshot>> read(QString user) = 0;
    /// Replaces the user's snapshot. Writes take effect in the order they are started,
    /// before they complete. Throws CacheWriteError when the store could not keep it.
    virtual QCoro::Task<> write(QString user, CacheSnapshot snapshot) = 0;
    /// Removes the guest's snapshot once its data has been taken over.
    virtual QCoro::Task<> clear() = 0;
};

/// Keeps each snapshot as one compact JSON string under "pantrix.cache.v1." + user key.
class SharedPrefsCacheStore final : public CacheStore {
public:
    SharedPrefsCacheStore(PreferencesStore& prefs, const Clock& clock);

    QCoro::Task<std::optional<CacheSnapshot>> read(QString user) override;
    QCoro::Task<> write(QString user, CacheSnapshot snapshot) override;
    QCoro::Task<> clear() override;

    static QString key(const QString& user);

private:
    PreferencesStore& m_prefs;
    const Clock& m_clock;
};
