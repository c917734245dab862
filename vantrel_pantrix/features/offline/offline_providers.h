#pragma once

#include "vantrel_auth/auth_state.h"
#include "vantrel_core/platform/provider_container.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class AppLifecycle;
class CacheStore;
class Clock;
class OfflineSync;
class PreferencesStore;
class RandomSource;
class RefusalLog;

// The offline data layer's entries of the dependency container.

/// The platform facilities the sync engine runs on.
struct OfflinePlatform {
    std::shared_ptr<Clock> clock;
    std::shared_ptr<RandomSource> random;
    /// May be null: then the engine stays active.
    std::shared_ptr<AppLifecycle> lifecycle;
    bool operator==(const OfflinePlatform&) const = default;
};

/// The user key of a sign-in state: "guest", the user's id, or none without a user.
std::optional<QString> userKeyOf(const AuthState& state);

/// A cache store over a preferences store; the store and clock live as long as it.
std::shared_ptr<CacheStore> makeCacheStore(std::shared_ptr<PreferencesStore> prefs, std::shared_ptr<Clock> clock);

/// System clock, secure random source and the application's lifecycle.
extern const Provider<OfflinePlatform> offlinePlatformProvider;
/// Follows the sign-in state: "guest", the signed-in user's id, or none.
extern const Provider<std::optional<QString>> currentUserIdProvider;
/// The process's preferences store. In memory unless the entry point overrides it
/// with the store it opened at start-up.
extern const Provider<std::shared_ptr<PreferencesStore>> preferencesStoreProvider;
/// The per-user snapshots, kept in the process's preferences store.
extern const Provider<std::shared_ptr<CacheStore>> cacheStoreProvider;
/// The base interval between syncs: 20 seconds.
extern const Provider<std::chrono::milliseconds> syncIntervalProvider;
/// How long after an edit the engine writes its snapshot (`OfflineSync::editWriteDelay`);
/// zero writes every edit at once.
extern const Provider<std::chrono::milliseconds> cacheWriteDelayProvider;
/// The refused edits of the signed-in user, kept beside the cache; null for the
/// guest and without a user. The engine of the same key reports to it.
extern const Provider<std::shared_ptr<RefusalLog>> refusalLogProvider;
/// The engine of the current user key, started on creation; null without a user.
/// With a lifecycle, a signed-in engine also gets live updates (`LiveUpdates`).
/// A new key disposes the old engine and builds a new one.
extern const Provider<std::shared_ptr<OfflineSync>> offlineSyncProvider;
