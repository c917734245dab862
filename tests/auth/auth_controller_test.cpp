/*
 * Checks how AuthController moves between unknown, guest, signed in and signed out, and what each
 * move does to the stored token and the cached user. The restore tests begin with stored data and
 * vary the service's answer; the session tests sign in, log out or let a token expire. The fixture
 * supplies the scripted server, the stores, a clock moved by hand and the list of states seen.
 * State and stores are checked separately because they do not always change together.
 */
#include "auth_fixture.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

using RestoreTest = AuthFixture;
using SessionTest = AuthFixture;

} // namespace

TEST_F(RestoreTest, BuildStartsUnknownAndRestoresRightAfter)
{
    prefs->setString(userKey, userJson); // a stale user without a token
    // build() returns at once with unknown, and the restore runs later from the event loop.
    EXPECT_EQ(controller->build().status(), AuthStatus::unknown);
    EXPECT_EQ(controller->state().status(), AuthStatus::unknown);
    // Nothing here holds the task of that restore, so the test runs the event loop until the state
    // changes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->state().status() != AuthStatus::unknown; }));
    expectState(AuthStatus::signedOut);
    EXPECT_EQ(storedUser(), std::nullopt);
    // Without a token there is nothing to confirm, so the leftover user is removed without asking
    // the service.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(RestoreTest, ConfirmedSessionSignsInAndRefreshesTheCache)
{
    // The cache holds Ben while the service answers with Ann, which proves that the state and the
    // refreshed cache come from the answer.
    storeSession(ben());
    server.enqueue(ScriptedResponse::json(200, userJson));
    awaitTask(controller->restoreSession());
    expectState(AuthStatus::signedIn, false, ann());
    EXPECT_EQ(server.requests().last().target, "/api/v1/me");
    EXPECT_EQ(server.requests().last().header("Authorization"), QByteArray("Bearer stored-token"));
    EXPECT_EQ(storedUser(), QString::fromUtf8(userJson));
    EXPECT_EQ(storedToken(), "stored-token");
}

// Only a rejected token ends a stored session. With any of these answers the token stays for a
// later attempt, and the cached user alone decides between signed in and signed out.
TEST_F(RestoreTest, ServiceThatCannotConfirmGivesTheCachedUserAndKeepsTheToken)
{
    struct Case {
        const char* name;
        ScriptedResponse answer;
        bool cachedUser;
        AuthStatus expected;
    };
    const Case cases[] = {
        {"unreachable, cached user", ScriptedResponse::drop(), true, AuthStatus::signedIn},
        {"500, cached user", ScriptedResponse::json(500, "{}"), true, AuthStatus::signedIn},
        {"500, no cached user", ScriptedResponse::json(500, "{}"), false, AuthStatus::signedOut},
        {"403, cached user", ScriptedResponse::json(403, R"({"error":{"code":"forbidden"}})"), true,
         AuthStatus::signedIn},
        {"answer that is not a user", ScriptedResponse::json(200, R"({"id":7})"), true, AuthStatus::signedIn},
        {"empty answer, no cached user", ScriptedResponse::empty(204), false, AuthStatus::signedOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller for each case, since the one before has already left the unknown state.
        controller = std::make_unique<AuthController>(repository);
        prefs->remove(userKey);
        // Set even when no user is cached, because without a token the restore would not ask the
        // service at all.
        credentials->setValue(tokenKey, "stored-token");
        if (c.cachedUser)
            storeSession(ann());
        // A handler repeats the same answer however often the request is sent, so a resend after a
        // dropped connection meets the same failure.
        server.setHandler([&](const RecordedRequest&) { return c.answer; });
        awaitTask(controller->restoreSession());
        if (c.expected == AuthStatus::signedIn)
            expectState(AuthStatus::signedIn, false, ann());
        else
            expectState(AuthStatus::signedOut);
        EXPECT_EQ(storedToken(), "stored-token");
    }
}

TEST_F(RestoreTest, SlowServiceIsGivenUpAfterFiveSeconds)
{
    storeSession(ann());
    server.enqueue(ScriptedResponse::hang());
    auto restoring = controller->restoreSession();
    // The request has to be under way before the clock moves, otherwise the time advanced might
    // not count towards its limit.
    ASSERT_TRUE(server.waitForRequests(1));
    // One millisecond short of the limit. Processing events gives an early timeout the chance to
    // show, and the state must still be unknown. The next step reaches 5000 ms exactly.
    clock->advance(4999ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->state().status(), AuthStatus::unknown);
    clock->advance(1ms);
    awaitTask(std::move(restoring));
    expectState(AuthStatus::signedIn, false, ann());
    EXPECT_EQ(storedToken(), "stored-token");
}

TEST_F(RestoreTest, RejectedTokenEndsTheStoredSessionWithoutNotice)
{
    for (const char* code : {"unauthorized", "invalid_token"}) {
        SCOPED_TRACE(code);
        // Stored anew in each round, because the rejection in the round before cleared both token
        // and user.
        storeSession(ann());
        server.enqueue(ScriptedResponse::json(
            401, QByteArray(R"({"error":{"code":")") + code + R"(","message":"Sign in again"}})"));
        awaitTask(controller->restoreSession());
        // The user has not been working in this session yet, so it ends as a plain sign-out and
        // not as an expired session.
        expectState(AuthStatus::signedOut, false);
        EXPECT_EQ(storedToken(), std::nullopt);
        EXPECT_EQ(storedUser(), std::nullopt);
    }
}

TEST_F(SessionTest, LoginAndRegisterSignInAndStoreTheSession)
{
    struct Case {
        const char* name;
        std::function<QCoro::Task<>(AuthController&)> call;
        QByteArray path;
    };
    const Case cases[] = {
        {"login", [](AuthController& c) { return c.login(" a@example.com", "p\u00e4ss"); }, "/api/v1/auth/login"},
        {"register", [](AuthController& c) { return c.registerUser(" a@example.com", "p\u00e4ss"); },
         "/api/v1/auth/register"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller->continueAsGuest();
        // The token contains characters that URL or form encoding would change, so storing it in
        // any altered form is noticed.
        server.enqueue(signInAnswer(ann(), "tok/=+"));
        awaitTask(c.call(*controller));
        expectState(AuthStatus::signedIn, false, ann());
        const RecordedRequest& r = server.requests().last();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, c.path);
        EXPECT_EQ(r.body, "{\"email\":\" a@example.com\",\"password\":\"p\xc3\xa4ss\"}");
        EXPECT_EQ(storedToken(), "tok/=+");
        EXPECT_EQ(storedUser(), QString::fromUtf8(userJson));
        // Clears the stores so that the next row cannot pass on what this one left behind.
        awaitTask(controller->logout());
    }
}

TEST_F(SessionTest, FailedSignInLeavesStateAndStoresAlone)
{
    controller->continueAsGuest();
    server.enqueue(ScriptedResponse::json(401, R"({"error":{"code":"invalid_credentials","message":"Wrong password"}})"));
    try {
        awaitTask(controller->login("a@example.com", "bad"));
        ADD_FAILURE() << "login did not fail";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.message, "Wrong password");
    }
    expectState(AuthStatus::guest);
    EXPECT_EQ(storedToken(), std::nullopt);

    // A missing token, a token that is a number, an array and an empty body all fail before
    // anything is stored, despite the 200 status.
    for (const char* body : {R"({"user":{"id":"7","email":"a@example.com"}})", R"({"token":5})", "[]", ""}) {
        server.enqueue(ScriptedResponse::json(200, body));
        EXPECT_THROW(awaitTask(controller->login("a@example.com", "pw")), JsonTypeError) << body;
        expectState(AuthStatus::guest);
        EXPECT_EQ(storedToken(), std::nullopt) << body;
    }

    // A valid token is stored before the user is read.
    server.enqueue(ScriptedResponse::json(200, R"({"token":"t1","user":{"id":"7"}})"));
    // The user has only an id, so decoding fails after t1 has been written. The state stays guest
    // and no user is cached, but the token remains.
    EXPECT_THROW(awaitTask(controller->registerUser("a@example.com", "pw")), JsonTypeError);
    expectState(AuthStatus::guest);
    EXPECT_EQ(storedToken(), "t1");
    EXPECT_EQ(storedUser(), std::nullopt);
}

TEST_F(SessionTest, LogoutClearsTheSessionOnlineOrOffline)
{
    for (bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        server.enqueue(signInAnswer(ann()));
        awaitTask(controller->login("a@example.com", "pw"));
        // A preference unrelated to the session, there to show that logout removes its own keys
        // and does not empty the store.
        prefs->setString("theme_mode", "dark");
        server.enqueue(online ? ScriptedResponse::empty(204) : ScriptedResponse::drop());
        if (!online)
            server.enqueue(ScriptedResponse::drop()); // the transport's one resend
        awaitTask(controller->logout());
        expectState(AuthStatus::signedOut, false);
        EXPECT_EQ(server.requests().last().target, "/api/v1/auth/logout");
        // The header proves that the request goes out while the token still exists; deleting it
        // first would leave the service with no token to end.
        EXPECT_EQ(server.requests().last().header("Authorization"), QByteArray("Bearer new-token"));
        EXPECT_EQ(storedToken(), std::nullopt);
        EXPECT_EQ(storedUser(), std::nullopt);
        EXPECT_EQ(prefs->getString("theme_mode"), "dark");
    }
    // The repository passes the failure on after cleaning up.
    credentials->setValue(tokenKey, "t");
    server.enqueue(ScriptedResponse::json(500, "{}"));
    // The controller's logout completed quietly even offline, whereas the repository's own throws.
    // Both leave the token deleted.
    EXPECT_THROW(awaitTask(repository->logout()), ApiException);
    EXPECT_EQ(storedToken(), std::nullopt);
}

TEST_F(SessionTest, InvalidTokenDuringUseEndsTheSessionButKeepsTheStores)
{
    server.enqueue(signInAnswer(ann()));
    awaitTask(controller->login("a@example.com", "pw"));
    server.enqueue(ScriptedResponse::json(401, R"({"error":{"code":"invalid_token","message":"Expired"}})"));
    // Sent through the client directly, so the controller learns of the rejection only by the
    // client's notification.
    EXPECT_THROW(awaitTask(api->get("/v1/lists")), ApiException);
    expectState(AuthStatus::signedOut, true);
    // Unlike a rejection during restore, expiry in use changes only the state and leaves token and
    // user stored.
    EXPECT_EQ(storedToken(), "new-token");
    EXPECT_EQ(storedUser(), QString::fromUtf8(userJson));

    // The next sign-in replaces the ended session.
    server.enqueue(signInAnswer(ben(), "second"));
    awaitTask(controller->login("b@example.com", "pw"));
    expectState(AuthStatus::signedIn, false, ben());
    EXPECT_EQ(storedToken(), "second");
}

TEST_F(SessionTest, EverySignInNotifiesButARepeatedFixedStateDoesNot)
{
    controller->continueAsGuest();
    controller->continueAsGuest();
    // The second call gives the same guest state, so one notification is expected for two calls.
    EXPECT_EQ(seen.size(), 1u);
    for (int i = 0; i < 2; ++i) {
        server.enqueue(signInAnswer(ann()));
        awaitTask(controller->login("a@example.com", "pw"));
    }
    EXPECT_EQ(seen.size(), 3u);
    // Both sign-ins are by the same user, yet they count as different states, so listeners hear of
    // each. That takes the count from 1 to 3.
    EXPECT_FALSE(seen[1].isSameAs(seen[2]));
    controller->sessionExpired();
    controller->sessionExpired();
    // The repeated expiry adds nothing: one guest state, two sign-ins and one expiry make four.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[3].isSameAs(AuthState::sessionExpired()));
    EXPECT_EQ(seen[0].status(), AuthStatus::guest);
}
