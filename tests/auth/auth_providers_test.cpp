/*
 * Checks the provider graph an app gets from the library: which providers must be overridden, and
 * that the rest wire themselves up from those two. The second test follows one session through a
 * container, from a stored token to a signed-in user and on to a signed-out state after a 401.
 */
#include "vantrel_auth/auth_providers.h"
#include "vantrel_auth/auth_repository.h"
#include "vantrel_auth/user_cache.h"
#include "vantrel_core/api_client.h"
#include "vantrel_core/platform/memory_credential_store.h"
#include "vantrel_core/token_store.h"

#include "support/await_task.h"
#include "support/scripted_http_server.h"

#include <QTest>
#include <gtest/gtest.h>

TEST(AuthProviders, TokenStoreAndBaseUrlMustBeOverridden)
{
    ProviderContainer container;
    try {
        container.read(tokenStoreProvider);
        ADD_FAILURE();
    } catch (const UnimplementedProviderError& e) {
        EXPECT_STREQ(e.what(), "The app must override tokenStoreProvider.");
    }
    try {
        container.read(apiBaseUrlProvider);
        ADD_FAILURE();
    } catch (const UnimplementedProviderError& e) {
        EXPECT_STREQ(e.what(), "The app must override apiBaseUrlProvider.");
    }
    // The user cache has a usable default, so a container without overrides can still build it.
    EXPECT_NE(container.read(userCacheProvider), nullptr);
}

TEST(AuthProviders, WiredGraphRestoresAndEndsSessions)
{
    ScriptedHttpServer server;
    auto credentials = std::make_shared<MemoryCredentialStore>();
    credentials->setValue("pantrix.auth_token", "stored");
    ProviderContainer container({
        tokenStoreProvider.overrideWithValue(std::make_shared<SecureTokenStore>(credentials)),
        apiBaseUrlProvider.overrideWithValue(server.url("/api")),
    });
    // Queued before listen builds the auth state, so the request that checks the stored token
    // finds its answer.
    server.enqueue(ScriptedResponse::json(200, R"({"id":"7","email":"a@example.com","displayName":null})"));

    std::vector<AuthStatus> statuses;
    // The final true reports the current state at once. That gives the leading unknown in the
    // expected list, and statuses.back() below needs at least one element.
    auto subscription = container.listen(
        authProvider, [&](const AuthState&, const AuthState& next) { statuses.push_back(next.status()); }, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return statuses.back() != AuthStatus::unknown; }));
    EXPECT_EQ(statuses, (std::vector<AuthStatus>{AuthStatus::unknown, AuthStatus::signedIn}));
    EXPECT_EQ(container.read(authProvider).user()->id, "7");
    // Both must be the same client object, or a 401 met by other callers would not reach this
    // session.
    EXPECT_EQ(container.read(authRepositoryProvider)->api(), container.read(apiClientProvider));

    server.enqueue(ScriptedResponse::json(401, R"({"error":{"code":"invalid_token","message":"x"}})"));
    // The caller gets the exception and the session ends as well; the state has already changed
    // when the await returns, so no further wait is needed.
    EXPECT_THROW(awaitTask(container.read(apiClientProvider)->get("/v1/lists")), ApiException);
    EXPECT_EQ(container.read(authProvider).status(), AuthStatus::signedOut);
    EXPECT_TRUE(container.read(authProvider).sessionEnded());
}
