/*
 * Drives the account endpoints over HTTP: registration, login, logout, token lifetime and
 * invitations. Most tests begin with signUp, whose token then identifies the caller in later
 * requests, and judge a refusal by its status and its error code. Expiry is tested by moving the
 * fixture's clock instead of waiting, under a lifetime set in a derived fixture. One test opens
 * the service's database directly to see what was stored.
 */
#include "service_fixture.h"

#include "server/database.h"

#include <httplib.h>

using namespace pantrix::server;
using namespace pantrix::server::testing;

namespace {

class Accounts : public ServiceFixture {};

// The address is sent with spaces and capitals and must come back trimmed and in lower case. The
// password has exactly eight characters, the shortest length accepted. The key lists are compared
// as sequences, so an added, missing or reordered field fails the test.
TEST_F(Accounts, RegisterAnswersTokenAndUserAndMeAnswersTheUser) {
    const auto answer =
        post("/api/v1/auth/register", {{"email", "  Ann@Example.ORG "}, {"password", "12345678"}});
    ASSERT_EQ(answer.status, 201) << answer.raw;
    EXPECT_EQ(keysOf(answer.body), (std::vector<std::string>{"token", "user"}));
    const auto token = answer.body["token"].get<std::string>();
    EXPECT_EQ(token.size(), 64u);
    const auto& user = answer.body["user"];
    EXPECT_EQ(keysOf(user), (std::vector<std::string>{"id", "email", "displayName"}));
    EXPECT_EQ(user["email"], "ann@example.org");
    EXPECT_TRUE(user["displayName"].is_null());

    const auto me = get("/api/v1/me", token);
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(me.body, user);
}

// The second request differs in case, leading space and password, yet it must meet the same
// account and be refused with 409.
TEST_F(Accounts, AnAddressRegistersOnceWhateverItsCaseAndSpaces) {
    signUp("ann@example.org");
    const auto again =
        post("/api/v1/auth/register", {{"email", " ANN@example.org"}, {"password", "another one"}});
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.code(), "email_taken");
}

TEST_F(Accounts, RegistrationRefusesBadAddressesAndShortPasswords) {
    struct Case {
        Json body;
        std::string code;
    };
    // A field that is missing or of the wrong type gives invalid_request, while a string that is
    // present but unacceptable gets a code of its own. The seven-character password sits just
    // below the limit of eight.
    const std::vector<Case> cases = {
        {{{"email", "ab"}, {"password", "12345678"}}, "invalid_email"},
        {{{"email", "  "}, {"password", "12345678"}}, "invalid_email"},
        {{{"email", "ann@"}, {"password", "12345678"}}, "invalid_email"},
        {{{"email", "a b@c.d"}, {"password", "12345678"}}, "invalid_email"},
        {{{"email", "ann@example.org"}, {"password", "1234567"}}, "weak_password"},
        {{{"email", "ann@example.org"}}, "invalid_request"},
        {{{"password", "12345678"}}, "invalid_request"},
        {{{"email", 7}, {"password", "12345678"}}, "invalid_request"},
    };
    for (const auto& c : cases) {
        const auto answer = post("/api/v1/auth/register", c.body);
        EXPECT_EQ(answer.status, 400) << c.body.dump();
        EXPECT_EQ(answer.code(), c.code) << c.body.dump();
        EXPECT_FALSE(answer.body["error"]["message"].get<std::string>().empty());
    }
    // Length counts as the app counts it: four emoji are eight UTF-16 units.
    const auto emoji = post("/api/v1/auth/register",
                            {{"email", "emoji@example.org"}, {"password", "😀😀😀😀"}});
    // Counting code points would give 4 and refuse this password as weak, so the 201 rules that
    // out.
    EXPECT_EQ(emoji.status, 201) << emoji.raw;
}

TEST_F(Accounts, LoginChecksThePasswordAndAnswersLikeRegistration) {
    const auto first = signUp("ann@example.org", "open sesame");
    const auto login =
        post("/api/v1/auth/login", {{"email", " Ann@Example.org "}, {"password", "open sesame"}});
    ASSERT_EQ(login.status, 200) << login.raw;
    EXPECT_EQ(keysOf(login.body), (std::vector<std::string>{"token", "user"}));
    // A login issues a new token instead of handing back the one from registration.
    EXPECT_NE(login.body["token"], first);
    EXPECT_EQ(get("/api/v1/me", login.body["token"]).status, 200);

    // A wrong password and an unknown address must give the same status, code and message, so that
    // the answer does not tell whether an address is registered.
    for (const auto& [email, password] : std::vector<std::pair<std::string, std::string>>{
             {"ann@example.org", "open sesame!"}, {"nobody@example.org", "open sesame"}}) {
        const auto refused = post("/api/v1/auth/login", {{"email", email}, {"password", password}});
        EXPECT_EQ(refused.status, 401) << email;
        EXPECT_EQ(refused.code(), "invalid_credentials");
        EXPECT_EQ(refused.body["error"]["message"], "Wrong email or password.");
    }
}

TEST_F(Accounts, RequestsWithoutAUsableTokenAreRefused) {
    const auto missing = get("/api/v1/me");
    EXPECT_EQ(missing.status, 401);
    EXPECT_EQ(missing.code(), "missing_token");

    // This token has the length of a real one, 64 characters, but was never issued.
    const auto unknown = get("/api/v1/me", std::string(64, 'a'));
    EXPECT_EQ(unknown.status, 401);
    EXPECT_EQ(unknown.code(), "invalid_token");

    // A plain client lets the test write the Authorization header itself. A header with another
    // scheme counts as an invalid token, not a missing one, and the word "bearer" is accepted in
    // lower case.
    httplib::Client client("127.0.0.1", port);
    const auto basic = client.Get("/api/v1/me", {{"Authorization", "Basic YTpi"}});
    ASSERT_TRUE(basic);
    EXPECT_EQ(basic->status, 401);
    EXPECT_NE(basic->body.find("invalid_token"), std::string::npos);

    const auto token = signUp("ann@example.org");
    const auto lower = client.Get("/api/v1/me", {{"Authorization", "bearer " + token}});
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->status, 200);
}

// Two tokens of the same user are live here. Logging out with the first must leave the second
// working, so revocation goes by token and not by user.
TEST_F(Accounts, LogoutRevokesOnlyThatToken) {
    const auto first = signUp("ann@example.org", "open sesame");
    const auto second =
        post("/api/v1/auth/login", {{"email", "ann@example.org"}, {"password", "open sesame"}})
            .body["token"]
            .get<std::string>();
    const auto logout = post("/api/v1/auth/logout", Json::object(), first);
    EXPECT_EQ(logout.status, 204);
    EXPECT_TRUE(logout.raw.empty());

    const auto after = get("/api/v1/me", first);
    EXPECT_EQ(after.status, 401);
    EXPECT_EQ(after.code(), "invalid_token");
    EXPECT_EQ(get("/api/v1/me", second).status, 200);
}

TEST_F(Accounts, TokensAndPasswordsAreNotStoredInTheClear) {
    const auto token = signUp("ann@example.org", "open sesame");
    const auto database = openDatabase({storage->location()});
    Transaction tx(*database, Transaction::Mode::read);
    Statement users(tx.db(), "SELECT password_hash FROM users");
    ASSERT_TRUE(users.step());
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(users.text(0).rfind("$argon2id$", 0), 0u);
    // The token is compared with the column as it is and as text, so that a token kept as raw
    // bytes would be found too.
    Statement tokens(tx.db(), "SELECT COUNT(*) FROM tokens WHERE hash = ?1 OR CAST(hash AS TEXT) = ?1");
    tokens.bind(1, token).step();
    EXPECT_EQ(tokens.integer(0), 0);
}

class TokenExpiry : public ServiceFixture {
protected:
    // One hour in microseconds. The product, 3,600,000,000, does not fit a 32-bit int, so the
    // multiplication has to start from Micros.
    void configure(ServiceConfig& config) override { config.tokenLifetime = Micros(3600) * 1'000'000; }
};

TEST_F(TokenExpiry, AnUnusedTokenExpiresAfterItsLifetime) {
    const auto token = signUp("ann@example.org");
    clock->advanceSeconds(3599);
    EXPECT_EQ(get("/api/v1/me", token).status, 200);
    // The check at 3599 s used Ann's token and so renewed it. Expiry is therefore tested on a
    // second token that has not been used since it was issued.
    const auto fresh = signUp("bob@example.org");
    clock->advanceSeconds(3601);
    const auto expired = get("/api/v1/me", fresh);
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.code(), "invalid_token");
}

// The steps add up to more than the lifetime while each gap stays below it: 40 minutes, then 90,
// then 149 after sign-up. The write at 90 minutes succeeds only because the read at 40 renewed the
// token. The final gap of 61 minutes, counted from the last use, ends it.
TEST_F(TokenExpiry, UsingATokenExtendsIt) {
    const auto token = signUp("ann@example.org");
    clock->advanceSeconds(40 * 60);
    EXPECT_EQ(get("/api/v1/me", token).status, 200);  // read request renews
    clock->advanceSeconds(50 * 60);
    EXPECT_EQ(createList(token)["role"], "owner");  // write request renews
    clock->advanceSeconds(59 * 60);
    EXPECT_EQ(get("/api/v1/me", token).status, 200);
    clock->advanceSeconds(61 * 60);
    EXPECT_EQ(get("/api/v1/me", token).code(), "invalid_token");
}

// Sharing with an unregistered address already gives it a user id, but it cannot log in yet.
// Registering takes over that same id, which is how the shared list appears at once with the role
// of member. After that the address counts as taken.
TEST_F(Accounts, AnInvitedAddressGetsItsListsWhenItRegisters) {
    const auto owner = signUp("owner@example.org");
    const auto list = createList(owner, "Party");
    const auto member = share(owner, list["id"], "Guest@Example.org");
    EXPECT_EQ(member["email"], "guest@example.org");

    const auto early =
        post("/api/v1/auth/login", {{"email", "guest@example.org"}, {"password", "anything at all"}});
    EXPECT_EQ(early.code(), "invalid_credentials");

    const auto registered =
        post("/api/v1/auth/register", {{"email", "guest@example.org"}, {"password", "new password"}});
    ASSERT_EQ(registered.status, 201) << registered.raw;
    EXPECT_EQ(registered.body["user"]["id"], member["userId"]);
    const auto lists = get("/api/v1/lists", registered.body["token"]);
    ASSERT_EQ(lists.body.size(), 1u);
    EXPECT_EQ(lists.body[0]["id"], list["id"]);
    EXPECT_EQ(lists.body[0]["role"], "member");

    const auto twice =
        post("/api/v1/auth/register", {{"email", "guest@example.org"}, {"password", "other password"}});
    EXPECT_EQ(twice.code(), "email_taken");
}

} // namespace
