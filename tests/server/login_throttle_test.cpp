// Password guessing is slowed down per account and per client address.
#include "service_fixture.h"

#include "server/hashing_queue.h"
#include "server/login_throttle.h"

#include <httplib.h>

#include <condition_variable>
#include <mutex>

using namespace pantrix::server;
using namespace pantrix::server::testing;

namespace {

class LoginThrottling : public ServiceFixture {
protected:
    Answer login(const std::string& email, const std::string& password) {
        return post("/api/v1/auth/login", {{"email", email}, {"password", password}});
    }

    static void expectThrottled(const Answer& answer, const std::string& retryAfter) {
        EXPECT_EQ(answer.status, 429);
        EXPECT_EQ(answer.code(), "too_many_attempts");
        EXPECT_EQ(answer.body["error"]["message"],
                  "Too many failed sign-ins. Try again in " + retryAfter +
                      (retryAfter == "1" ? " second." : " seconds."));
    }

    // The Retry-After header of a login, read with a client of its own.
    std::string retryAfterOf(const std::string& email, const std::string& password) {
        httplib::Client client("127.0.0.1", port);
        const auto answer = client.Post("/api/v1/auth/login",
                                        Json{{"email", email}, {"password", password}}.dump(),
                                        "application/json");
        return answer ? answer->get_header_value("Retry-After") : "no answer";
    }
};

TEST_F(LoginThrottling, RepeatedFailuresMakeEveryAttemptWaitLongerEvenWithTheRightPassword) {
    signUp("ann@example.org", "open sesame");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(login("ann@example.org", "guess").status, 401);
    // The sixth failure starts the wait: 1 s, then 2, 4, 8...
    EXPECT_EQ(login("ann@example.org", "guess").status, 401);
    expectThrottled(login("ann@example.org", "open sesame"), "1");
    EXPECT_EQ(retryAfterOf("ann@example.org", "open sesame"), "1");

    clock->advanceSeconds(1);
    EXPECT_EQ(login("ann@example.org", "guess again").status, 401);
    expectThrottled(login("ann@example.org", "open sesame"), "2");
    clock->advanceSeconds(2);
    EXPECT_EQ(login("ann@example.org", "and again").status, 401);
    expectThrottled(login("ann@example.org", "open sesame"), "4");
    EXPECT_EQ(retryAfterOf("ann@example.org", "open sesame"), "4");

    // Another account from the same address is not held up.
    signUp("bob@example.org", "bob's secret");
    EXPECT_EQ(login("bob@example.org", "bob's secret").status, 200);

    clock->advanceSeconds(4);
    EXPECT_EQ(login("ann@example.org", "open sesame").status, 200);
    // Success forgives the account's failures.
    EXPECT_EQ(login("ann@example.org", "guess").status, 401);
    EXPECT_EQ(login("ann@example.org", "open sesame").status, 200);
}

TEST_F(LoginThrottling, OneAddressGuessingAcrossAccountsIsSlowedToo) {
    signUp("ann@example.org", "open sesame");
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(login("nobody" + std::to_string(i) + "@example.org", "guess").status, 401);
    EXPECT_EQ(login("nobody20@example.org", "guess").status, 401);
    expectThrottled(login("ann@example.org", "open sesame"), "1");
    // Signing in to an account of one's own does not clear the address.
    clock->advanceSeconds(1);
    EXPECT_EQ(login("ann@example.org", "open sesame").status, 200);
    EXPECT_EQ(login("nobody21@example.org", "guess").status, 401);
    expectThrottled(login("ann@example.org", "open sesame"), "2");
    // An hour without failures and all is forgotten.
    clock->advanceSeconds(3600);
    EXPECT_EQ(login("ann@example.org", "open sesame").status, 200);
}

class BehindAProxy : public LoginThrottling {
protected:
    void configure(ServiceConfig& config) override { config.clientAddressFromProxy = true; }

    int loginFrom(const std::string& forwardedFor, const std::string& email, const std::string& password) {
        httplib::Client client("127.0.0.1", port);
        const auto answer = client.Post("/api/v1/auth/login", {{"X-Forwarded-For", forwardedFor}},
                                        Json{{"email", email}, {"password", password}}.dump(), "application/json");
        return answer ? answer->status : 0;
    }
};

// Every request comes from the proxy's address; the limit per address
// applies to the address the proxy appended, whatever the client put before it.
TEST_F(BehindAProxy, TheAddressTheProxyForwardedIsTheOneThatIsThrottled) {
    signUp("ann@example.org", "open sesame");
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(loginFrom(std::to_string(i) + ".0.0.1, 203.0.113.7", "nobody" + std::to_string(i) + "@example.org", "guess"), 401);
    EXPECT_EQ(loginFrom("203.0.113.7", "ann@example.org", "open sesame"), 429);
    EXPECT_EQ(loginFrom("198.51.100.2", "ann@example.org", "open sesame"), 200);
    EXPECT_EQ(loginFrom("203.0.113.7, 198.51.100.2", "ann@example.org", "open sesame"), 200);
}

// Jobs of one client wait behind each other, and beyond its share the
// client is refused; another client's job still runs next.
TEST(HashingQueueTurns, OneClientCannotTakeEveryTurn) {
    std::mutex lock;
    std::condition_variable changed;
    bool release = false;
    std::vector<std::string> ran;
    HashingQueue queue(1, 3);
    const auto job = [&](std::string name) {
        return [&, name] {
            std::unique_lock hold(lock);
            ran.push_back(name);
            changed.notify_all();
            changed.wait(hold, [&] { return release; });
        };
    };
    ASSERT_TRUE(queue.submit("greedy", job("g1")));
    {
        std::unique_lock hold(lock);
        changed.wait(hold, [&] { return ran.size() == 1; });  // g1 holds the only thread
    }
    EXPECT_TRUE(queue.submit("greedy", job("g2")));
    EXPECT_TRUE(queue.submit("greedy", job("g3")));
    EXPECT_FALSE(queue.submit("greedy", job("g4")));  // its share is 3
    EXPECT_TRUE(queue.submit("polite", job("p1")));
    {
        std::unique_lock hold(lock);
        release = true;
        changed.notify_all();
        changed.wait(hold, [&] { return ran.size() == 4; });
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"g1", "g2", "p1", "g3"}));
}

} // namespace
