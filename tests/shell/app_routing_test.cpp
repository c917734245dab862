/*
 * Checks where the app's router ends up after start-up, sign-in, guest use and the end of a
 * session. A hook fills the credential and preference stores before the app starts, and a scripted
 * server answers the session check and the login. Tests wait for a location when it depends on
 * such an answer and compare directly when the redirect happens within the call. The stored last
 * location is checked alongside, because it decides where a restored user lands. The closing tests
 * cover the start-up overrides without opening a window.
 */
#include "app_harness.h"
#include "support/await_task.h"
#include "support/scripted_http_server.h"
#include "vantrel_auth/auth_providers.h"
#include "vantrel_core/platform/router.h"
#include "vantrel_pantrix/app_providers.h"
#include "vantrel_pantrix/features/offline/cache_store.h"
#include "vantrel_pantrix/features/offline/offline_providers.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Serves as the session check's reply, as the cached user and as a part of the login reply. Its id
// "u1" is the suffix of the last_location key used below.
const char* userJson = R"({"id":"u1","email":"ann@example.com","displayName":null})";

// A returning user: token in the keychain, user in the cache, and a location.
std::function<void(AppHarness&)> returningUser(std::optional<QString> lastLocation)
{
    return [lastLocation](AppHarness& h) {
        h.credentials->setValue("pantrix.auth_token", "tok-u1");
        h.preferences->setString("signed_in_user", userJson);
        if (lastLocation)
            h.preferences->setString("last_location.u1", *lastLocation);
    };
}

} // namespace

class AppRouting : public ::testing::Test {
protected:
    // Declared in the fixture so that it outlives the harness created in a test body.
    ScriptedHttpServer server;

    std::unique_ptr<AppHarness> start(std::function<void(AppHarness&)> before = {})
    {
        return std::make_unique<AppHarness>(
            std::vector<Override>{apiBaseUrlProvider.overrideWithValue(server.url("/api"))}, std::move(before));
    }
    static bool reaches(AppHarness& h, const QString& location)
    {
        return AppHarness::waitFor([&] { return h.location() == location; });
    }
};

TEST_F(AppRouting, FirstStartGoesFromTheSplashToLogin)
{
    auto prefs = std::make_shared<MemoryPreferencesStore>();
    // Uses the container without a window, so the location can be read before the event loop has
    // moved it on.
    ProviderContainer c(startupOverrides(prefs, std::make_shared<MemoryCredentialStore>()));
    auto router = c.read(routerProvider);
    EXPECT_EQ(router->location(), "/splash"); // the platform's "/" was redirected
    // Attached after the redirect to the splash, so the single recorded move is the one to login.
    QSignalSpy moves(router.get(), &Router::locationChanged);
    ASSERT_TRUE(AppHarness::waitFor([&] { return router->location() == "/login"; }));
    EXPECT_EQ(moves.size(), 1);
    EXPECT_FALSE(prefs->contains("last_location.guest"));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AppRouting, TheSplashShowsUntilTheSessionIsChecked)
{
    // The request is taken but never answered, which keeps the session check pending and the
    // splash in place.
    server.enqueue(ScriptedResponse::hang());
    auto h = start(returningUser(std::nullopt));
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(h->location(), "/splash");
    QQuickItem* splash = h->find("splash-screen");
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(h->find("splash-progress")->isVisible());
    EXPECT_EQ(h->find("app-title-brand")->property("text").toString(), "Vantrel");
}

TEST_F(AppRouting, ARestoredUserReturnsToTheLastRestorableLocation)
{
    struct Case {
        std::optional<QString> stored;
        QString expected;
    };
    // Only a list location with an id is restored. The login page, a list path without an id and a
    // missing entry all lead to "/".
    const Case cases[] = {
        {QStringLiteral("/lists/42"), "/lists/42"},
        {QStringLiteral("/login"), "/"},
        {QStringLiteral("/lists/"), "/"},
        {QStringLiteral("/lists/7"), "/lists/7"},
        {std::nullopt, "/"},
    };
    for (const auto& c : cases) {
        // Each start makes its own session check, so a reply is queued per case. The harness is
        // also new per case and carries no stored location over.
        server.enqueue(ScriptedResponse::json(200, userJson));
        auto h = start(returningUser(c.stored));
        EXPECT_TRUE(reaches(*h, c.expected)) << c.stored.value_or("(none)").toStdString() << " -> "
                                             << h->location().toStdString();
        EXPECT_EQ(h->container().read(authProvider).status(), AuthStatus::signedIn);
    }
}

TEST_F(AppRouting, SignedOutPeopleAreSentToLogin)
{
    auto h = start();
    ASSERT_TRUE(reaches(*h, "/login"));
    // Signed out, a list location is redirected to login at once, while the register page is
    // allowed. The splash leads to login too, as the session check is already over.
    h->app->go("/lists/3");
    EXPECT_EQ(h->location(), "/login");
    h->app->go("/register");
    EXPECT_EQ(h->location(), "/register");
    h->app->go("/splash");
    EXPECT_EQ(h->location(), "/login");
}

TEST_F(AppRouting, GuestLocationsAreStoredUnderGuestAndLoginScreensStayOpen)
{
    auto h = start();
    ASSERT_TRUE(reaches(*h, "/login"));
    h->container().notifier(authProvider)->continueAsGuest();
    EXPECT_EQ(h->location(), "/login"); // a guest may stay on the sign-in screens
    h->app->go("/lists/local-1");
    EXPECT_EQ(h->preferences->getString("last_location.guest"), "/lists/local-1");
    // push() keeps the list underneath, so it can be popped back to, and the login page does not
    // replace the stored location.
    h->app->push("/login"); // the guest banner opens the login screen on top
    EXPECT_TRUE(h->app->canPop());
    EXPECT_EQ(h->preferences->getString("last_location.guest"), "/lists/local-1");
    h->app->pop();
    EXPECT_EQ(h->location(), "/lists/local-1");
}

TEST_F(AppRouting, AnEndedSessionSendsThePersonToLogin)
{
    server.enqueue(ScriptedResponse::json(200, userJson));
    auto h = start(returningUser(QStringLiteral("/lists/5")));
    ASSERT_TRUE(reaches(*h, "/lists/5"));
    h->container().notifier(authProvider)->sessionExpired();
    EXPECT_EQ(h->location(), "/login");
    // The forced move to login leaves the stored location untouched.
    EXPECT_EQ(h->preferences->getString("last_location.u1"), "/lists/5");
}

TEST_F(AppRouting, ALoginGoesToTheListsNotToTheStoredLocation)
{
    // Only a location is stored, no token, so the app starts signed out.
    auto h = start([](AppHarness& a) { a.preferences->setString("last_location.u1", "/lists/42"); });
    ASSERT_TRUE(reaches(*h, "/login"));
    // Wraps the user JSON into {"token":"t","user":{...}}, the shape of a login reply.
    server.enqueue(ScriptedResponse::json(200, QByteArray(R"({"token":"t","user":)") + userJson + "}"));
    h->container().notifier(authProvider)->login("ann@example.com", "password1");
    // The login call returns before the reply is in, so the test waits for the status.
    ASSERT_TRUE(AppHarness::waitFor(
        [&] { return h->container().read(authProvider).status() == AuthStatus::signedIn; }));
    EXPECT_EQ(h->location(), "/");
    // Arriving at "/" has replaced the stored "/lists/42".
    EXPECT_EQ(h->preferences->getString("last_location.u1"), "/");
}

TEST(StartupOverrides, SevenOverridesInTheirOrderThenThePreferencesStore)
{
    const auto overrides =
        startupOverrides(std::make_shared<MemoryPreferencesStore>(), std::make_shared<MemoryCredentialStore>());
    std::vector<std::string> names;
    for (const auto& o : overrides)
        names.push_back(o.provider->name());
    // Comparing whole vectors makes a missing, added or swapped override fail.
    EXPECT_EQ(names, (std::vector<std::string>{"tokenStoreProvider", "apiBaseUrlProvider", "lastLocationProvider",
                                               "collapsedGroupsStoreProvider", "userCacheProvider",
                                               "themeModeStoreProvider", "sectionOrderStoreProvider",
                                               "preferencesStoreProvider"}));
}

TEST(StartupOverrides, UserCachesAreKeptInTheOpenedPreferencesStore)
{
    auto prefs = std::make_shared<MemoryPreferencesStore>();
    ProviderContainer c(startupOverrides(prefs, std::make_shared<MemoryCredentialStore>()));
    CacheSnapshot snapshot;
    // Awaited, so the write has finished before the store is examined. The user id "guest" becomes
    // the end of the key.
    awaitTask(c.read(cacheStoreProvider)->write(QStringLiteral("guest"), snapshot));
    EXPECT_TRUE(prefs->getString(QStringLiteral("pantrix.cache.v1.guest")).has_value());
}
