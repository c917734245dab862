/*
 * Checks that the provider container holds one sync engine for the current user key, replaces it
 * when the key changes and disposes of it when the container goes. The tests override the user
 * provider with a key they set themselves, and the platform with a fake clock, so timers can be
 * counted and time stands still unless moved. After a change they pump the event loop before
 * looking at the engine. What was saved is read through a second cache store over the same
 * preferences.
 */
#include "vantrel_pantrix/features/offline/offline_providers.h"

#include "vantrel_core/api_exception.h"
#include "vantrel_core/platform/app_lifecycle.h"
#include "vantrel_core/platform/memory_preferences_store.h"
#include "vantrel_core/platform/random_source.h"
#include "vantrel_pantrix/features/lists/list_repository.h"
#include "vantrel_pantrix/features/offline/cache_store.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"
#include "support/fake_clock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

/// A list service that cannot be reached: the engines' runs end offline.
class UnreachableRepository final : public ListRepository {
public:
    UnreachableRepository() : ListRepository(nullptr) {}
    QCoro::Task<SyncChanges> fetchChanges(std::optional<qint64>) override
    {
        // The co_return after the throw is never reached, but it makes the function a coroutine.
        // The exception is then kept in the task and raised where the caller awaits it, not at the
        // call itself.
        throw ApiException::network();
        co_return SyncChanges{};
    }
};

/// The user key, set by the test.
class UserKey : public QObject {
    Q_OBJECT
public:
    std::optional<QString> key() const { return m_key; }
    void set(std::optional<QString> key)
    {
        // The key is stored before the signal goes out, so a listener that calls key() from its
        // slot gets the new value.
        m_key = std::move(key);
        emit changed();
    }
signals:
    void changed();

private:
    std::optional<QString> m_key;
};

// Ties the value to key() and its refresh to changed(). Providers that watch it, such as the
// overridden user id, are worked out again after each set().
const NotifierProvider<UserKey, std::optional<QString>> testKeyProvider{
    "testKeyProvider", [](Ref&) { return std::make_shared<UserKey>(); }, &UserKey::key, &UserKey::changed};

void settle()
{
    // One handled event may queue another, so a single pass would not be enough. The fixed number
    // of passes also makes the wait end if events keep coming.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(UserKeyOf, FollowsTheSignInState)
{
    // The three states without a usable user give no key, and so no engine. A guest shares the
    // fixed key "guest", while a signed-in user is known by the id, not the email.
    EXPECT_EQ(userKeyOf(AuthState::unknown()), std::nullopt);
    EXPECT_EQ(userKeyOf(AuthState::signedOut()), std::nullopt);
    EXPECT_EQ(userKeyOf(AuthState::sessionExpired()), std::nullopt);
    EXPECT_EQ(userKeyOf(AuthState::guest()), QString("guest"));
    EXPECT_EQ(userKeyOf(AuthState::signedIn(User{.id = "42", .email = "a@b.c"})), QString("42"));
}

TEST(OfflineSyncProvider, BuildsOneEnginePerUserKeyAndDisposesTheOldOne)
{
    auto clock = std::make_shared<FakeClock>();
    auto lifecycle = std::make_shared<ManualAppLifecycle>();
    auto prefs = std::make_shared<MemoryPreferencesStore>();
    {
        // The container lives in its own block, so it is destroyed before the last settle(), which
        // then runs the events its end leaves behind.
        ProviderContainer container({
            offlinePlatformProvider.overrideWithValue(
                OfflinePlatform{clock, std::make_shared<SystemRandomSource>(), lifecycle}),
            cacheStoreProvider.overrideWithValue(makeCacheStore(prefs, clock)),
            listRepositoryProvider.overrideWithValue(std::shared_ptr<ListRepository>(std::make_shared<UnreachableRepository>())),
            currentUserIdProvider.overrideWith([](Ref& ref) { return ref.watch(testKeyProvider); }),
        });
        EXPECT_EQ(container.read(offlineSyncProvider), nullptr);
        EXPECT_EQ(container.read(syncIntervalProvider), std::chrono::seconds(20));

        container.notifier(testKeyProvider)->set(QString("guest"));
        settle();
        // This copy of the pointer keeps the engine alive after the container has let go of it, so
        // isDisposed() can still be asked below.
        const auto guest = container.read(offlineSyncProvider);
        ASSERT_TRUE(guest);
        EXPECT_TRUE(guest->isGuest());
        EXPECT_EQ(guest->lists().size(), 1u);

        container.notifier(testKeyProvider)->set(QString("u1"));
        settle();
        const auto user = container.read(offlineSyncProvider);
        ASSERT_TRUE(user);
        EXPECT_EQ(user->userId(), "u1");
        EXPECT_TRUE(guest->isDisposed());
        EXPECT_FALSE(user->isDisposed());
        // One timer for both engines together: the new engine's next run. A second would mean that
        // the replaced engine was still scheduling.
        EXPECT_EQ(clock->activeTimerCount(), 1);

        lifecycle->setForeground(false);
        EXPECT_EQ(clock->activeTimerCount(), 0);
        lifecycle->setForeground(true);
        EXPECT_EQ(clock->activeTimerCount(), 1);
        settle();
    }
    settle();
}

// Quitting drops the container: an edit whose write was still due is stored then.
TEST(OfflineSyncProvider, AnEditStillDueIsStoredWhenTheContainerGoes)
{
    auto clock = std::make_shared<FakeClock>();
    auto prefs = std::make_shared<MemoryPreferencesStore>();
    {
        ProviderContainer container({
            offlinePlatformProvider.overrideWithValue(
                OfflinePlatform{clock, std::make_shared<SystemRandomSource>(), nullptr}),
            cacheStoreProvider.overrideWithValue(makeCacheStore(prefs, clock)),
            currentUserIdProvider.overrideWith([](Ref& ref) { return ref.watch(testKeyProvider); }),
        });
        EXPECT_EQ(container.read(cacheWriteDelayProvider), OfflineSync::editWriteDelay);
        container.notifier(testKeyProvider)->set(QString("guest"));
        settle();
        const auto guest = container.read(offlineSyncProvider);
        ASSERT_TRUE(guest);
        guest->addItem("local", "Milk");
        settle();
        // A fresh store over the same preferences shows what was really saved. Asking the engine
        // would show the edit already, since it holds it in memory.
        const auto before = QCoro::waitFor(makeCacheStore(prefs, clock)->read("guest"));
        ASSERT_TRUE(before);
        EXPECT_TRUE(before->ops.empty()); // not yet written: the clock has not moved
    }
    settle();
    const auto saved = QCoro::waitFor(makeCacheStore(prefs, clock)->read("guest"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->ops.size(), 3u); // the store "Grocery", the add and its placement
}

#include "offline_providers_test.moc"
