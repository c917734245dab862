/*
 * Wires the offline layer together: the sign-in state gives a user key, and the key decides which
 * engine and refusal log exist. offlineSyncProvider draws on the other entries, configures and
 * starts the engine, and ties its shutdown to its own disposal. Because it watches what it reads,
 * a change in one of those entries leads to a new engine. The guest gets an engine without a
 * repository, refusal log or live updates.
 */
#include "offline_providers.h"

#include "vantrel_auth/auth_providers.h"
#include "vantrel_core/platform/app_lifecycle.h"
#include "vantrel_core/platform/clock.h"
#include "vantrel_core/platform/memory_preferences_store.h"
#include "vantrel_core/platform/random_source.h"
#include "vantrel_pantrix/features/lists/list_repository.h"
#include "vantrel_pantrix/features/offline/cache_store.h"
#include "vantrel_pantrix/features/offline/live_updates.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"
#include "vantrel_pantrix/features/offline/refusal_log.h"

#include <QGuiApplication>

namespace {

/// A `SharedPrefsCacheStore` that owns what it runs on.
class OwningCacheStore final : public CacheStore {
public:
    // Both pointers must be non-null, as they are dereferenced here to build the inner store.
    OwningCacheStore(std::shared_ptr<PreferencesStore> prefs, std::shared_ptr<Clock> clock)
        : m_prefs(std::move(prefs)), m_clock(std::move(clock)), m_store(*m_prefs, *m_clock)
    {
    }
    QCoro::Task<std::optional<CacheSnapshot>> read(QString user) override { return m_store.read(std::move(user)); }
    QCoro::Task<> write(QString user, CacheSnapshot snapshot) override
    {
        return m_store.write(std::move(user), std::move(snapshot));
    }
    QCoro::Task<> clear() override { return m_store.clear(); }

private:
    std::shared_ptr<PreferencesStore> m_prefs;
    std::shared_ptr<Clock> m_clock;
    // Holds references into the two members above, so it must stay declared after them: it is then
    // built last and destroyed first.
    SharedPrefsCacheStore m_store;
};

} // namespace

std::optional<QString> userKeyOf(const AuthState& state)
{
    switch (state.status()) {
    case AuthStatus::guest:
        return OfflineSync::guestUserId;
    case AuthStatus::signedIn:
        if (state.user())
            return state.user()->id;
        // Signed in but without a user object counts as having no key, so no engine is built.
        return std::nullopt;
    case AuthStatus::unknown:
    case AuthStatus::signedOut:
        break;
    }
    return std::nullopt;
}

std::shared_ptr<CacheStore> makeCacheStore(std::shared_ptr<PreferencesStore> prefs, std::shared_ptr<Clock> clock)
{
    return std::make_shared<OwningCacheStore>(std::move(prefs), std::move(clock));
}

const Provider<OfflinePlatform> offlinePlatformProvider{"offlinePlatformProvider", [](Ref&) {
    std::shared_ptr<AppLifecycle> lifecycle;
    // Without a GUI application there is no lifecycle, and offlineSyncProvider then sets up
    // neither foreground tracking nor live updates.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        lifecycle = std::make_shared<QtAppLifecycle>();
    return OfflinePlatform{std::make_shared<SystemClock>(), std::make_shared<SystemRandomSource>(), lifecycle};
}};

const Provider<std::optional<QString>> currentUserIdProvider{
    "currentUserIdProvider", [](Ref& ref) { return userKeyOf(ref.watch(authProvider)); }};

const Provider<std::shared_ptr<PreferencesStore>> preferencesStoreProvider{
    "preferencesStoreProvider",
    [](Ref&) -> std::shared_ptr<PreferencesStore> { return std::make_shared<MemoryPreferencesStore>(); }};

const Provider<std::shared_ptr<CacheStore>> cacheStoreProvider{"cacheStoreProvider", [](Ref& ref) {
    return makeCacheStore(ref.watch(preferencesStoreProvider), ref.watch(offlinePlatformProvider).clock);
}};

const Provider<std::chrono::milliseconds> syncIntervalProvider{
    "syncIntervalProvider", [](Ref&) { return std::chrono::milliseconds(std::chrono::seconds(20)); }};

const Provider<std::chrono::milliseconds> cacheWriteDelayProvider{
    "cacheWriteDelayProvider", [](Ref&) { return OfflineSync::editWriteDelay; }};

const Provider<std::shared_ptr<RefusalLog>> refusalLogProvider{
    "refusalLogProvider", [](Ref& ref) -> std::shared_ptr<RefusalLog> {
        const auto key = ref.watch(currentUserIdProvider);
        // The guest's engine has no repository to send edits to, so there are no refusals to keep.
        if (!key || *key == OfflineSync::guestUserId)
            return nullptr;
        return std::make_shared<RefusalLog>(*key, ref.watch(preferencesStoreProvider),
                                            ref.watch(offlinePlatformProvider).clock);
    }};

const Provider<std::shared_ptr<OfflineSync>> offlineSyncProvider{
    "offlineSyncProvider", [](Ref& ref) -> std::shared_ptr<OfflineSync> {
        const auto key = ref.watch(currentUserIdProvider);
        if (!key)
            return nullptr;
        const OfflinePlatform platform = ref.watch(offlinePlatformProvider);
        const auto interval = ref.watch(syncIntervalProvider);
        const auto cache = ref.watch(cacheStoreProvider);
        const bool guest = *key == OfflineSync::guestUserId;
        // For the guest the repository provider is not even watched, so changes to it do not
        // rebuild the guest's engine.
        std::shared_ptr<ListRepository> repository = guest ? nullptr : ref.watch(listRepositoryProvider);
        const std::shared_ptr<RefusalLog> refusals = guest ? nullptr : ref.watch(refusalLogProvider);
        // The engine may outlive its provider while a run finishes: it keeps the
        // platform and the log it reports to alive.
        std::shared_ptr<OfflineSync> engine(
            new OfflineSync(*key, repository, cache, interval, *platform.clock, *platform.random),
            [platform, refusals](OfflineSync* e) { delete e; });
        // The engine gets a plain pointer, null for the guest; the log stays alive through the
        // copy held by the deleter above.
        engine->setOperationObserver(refusals.get());
        // Set before start(), so that the first run already uses the configured delay.
        engine->setEditWriteDelay(ref.watch(cacheWriteDelayProvider));
        engine->start();
        // An interval of zero turns off more than the periodic sync: foreground tracking and live
        // updates are left out as well.
        if (interval.count() > 0 && !guest && platform.lifecycle) {
            const auto connection =
                QObject::connect(platform.lifecycle.get(), &AppLifecycle::foregroundChanged, engine.get(),
                                 [e = engine.get()](bool foreground) { e->setActive(foreground); });
            // The engine can outlive this provider, so the connection is cut at disposal rather
            // than left until the engine is destroyed; otherwise a disposed engine would still be
            // told of foreground changes.
            ref.onDispose([connection] { QObject::disconnect(connection); });
            // Changes of shared lists arrive while the window is in front.
            std::shared_ptr<LiveUpdates> live(new LiveUpdates(engine, repository, *platform.clock, platform.lifecycle),
                                              [platform](LiveUpdates* l) { delete l; });
            // This callback holds the only lasting reference to the live updates, so it keeps them
            // alive until disposal as well as stopping them. They refer back to the engine only
            // weakly, so there is no ownership cycle.
            ref.onDispose([live] { live->stop(); });
        }
        // Disposal ends the engine's work, but other holders of the shared pointer may keep the
        // object itself for longer.
        ref.onDispose([engine] { engine->dispose(); });
        return engine;
    }};
