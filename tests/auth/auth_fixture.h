/*
 * Builds the sign-in stack by hand for tests: a client that talks to the scripted server, a
 * repository over client, token store and user cache, and a controller on top. A rejected session
 * travels the other way, from the client's callback into the controller. Tests put a session into
 * the two memory stores or queue answers on the server, drive the controller, then compare its
 * state, the recorded states and what the stores hold.
 */
#pragma once

#include "vantrel_auth/auth_controller.h"
#include "vantrel_auth/auth_repository.h"
#include "vantrel_auth/user_cache.h"
#include "vantrel_core/api_client.h"
#include "vantrel_core/platform/memory_credential_store.h"
#include "vantrel_core/platform/memory_preferences_store.h"
#include "vantrel_core/token_store.h"

#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/scripted_http_server.h"

#include <gtest/gtest.h>

// The sign-in pieces wired as the app wires them, over a scripted service,
// a credential store and a preferences store in memory, and a fake clock.
class AuthFixture : public ::testing::Test {
protected:
    static constexpr auto tokenKey = "pantrix.auth_token";
    static constexpr auto userKey = "signed_in_user";
    static constexpr auto userJson = R"({"id":"7","email":"a@example.com","displayName":"Ann"})";

    AuthFixture()
    {
        // The callback looks up the controller when it runs, not when it is made, so it can be
        // handed over while controller is still null. No request may be sent before the
        // constructor has filled it in.
        api = std::make_shared<ApiClient>(server.url("/api"), tokens, [this] { controller->sessionExpired(); }, clock);
        repository = std::make_shared<AuthRepository>(api, tokens, userCache, clock);
        controller = std::make_unique<AuthController>(repository);
        // Connected after construction, so seen holds the state at each change and not the one the
        // controller was built with.
        QObject::connect(controller.get(), &AuthController::changed, [this] { seen.push_back(controller->state()); });
    }

    static User ann() { return User{"7", "a@example.com", QStringLiteral("Ann")}; }
    static User ben() { return User{"9", "b@example.com", std::nullopt}; }

    void storeSession(const User& cached)
    {
        // Writes to the stores underneath, not through tokens and userCache, so a restore has to
        // read what an earlier run would have left.
        credentials->setValue(tokenKey, "stored-token");
        prefs->setString(userKey, json::toQString(cached.toJson().dump()));
    }
    std::optional<QString> storedToken() const { return credentials->value(tokenKey); }
    std::optional<QString> storedUser() const { return prefs->getString(userKey); }

    static ScriptedResponse signInAnswer(const User& user, const char* token = "new-token")
    {
        const Json body = {{"token", token}, {"user", user.toJson()}};
        return ScriptedResponse::json(200, QByteArray::fromStdString(body.dump()));
    }

    void expectState(AuthStatus status, bool sessionEnded = false, std::optional<User> user = std::nullopt)
    {
        EXPECT_EQ(controller->state().status(), status);
        EXPECT_EQ(controller->state().sessionEnded(), sessionEnded);
        // Leaving out the user demands that there is none; it does not skip the check.
        EXPECT_EQ(controller->state().user(), user);
    }

    // Declaration order matters: clock, credentials and prefs must exist before the members built
    // from them, and the server outlives the client that calls it.
    ScriptedHttpServer server;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
    std::shared_ptr<MemoryPreferencesStore> prefs = std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<SecureTokenStore> tokens = std::make_shared<SecureTokenStore>(credentials);
    std::shared_ptr<UserCache> userCache = std::make_shared<UserCache>(prefs);
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<AuthRepository> repository;
    std::unique_ptr<AuthController> controller;
    std::vector<AuthState> seen;
};
