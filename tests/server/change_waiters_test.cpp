// The registry of live-updates requests on its own, on a clock moved by hand.
#include "server/change_waiters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>

using namespace pantrix::server;

namespace {

// Time stands still here until a test adds to `current`, so a deadline can be checked to the exact
// microsecond.
class HandClock final : public ServiceClock {
public:
    Micros now() const override { return current; }
    Micros current = 1'000'000;
};

class ChangeWaitersTest : public ::testing::Test {
protected:
    std::shared_ptr<HandClock> clock = std::make_shared<HandClock>();
    ChangeWaiters waiters{clock};
    /// What each registration (by a test's own name) was answered, and how often.
    std::map<std::string, std::optional<WaitAnswer>> answers;
    std::map<std::string, int> calls;

    // The empty entry made first lets `changedAt` look up a name that has not been answered yet.
    // The timeout is relative and becomes an absolute deadline on the hand clock; the returned id
    // is what `remove` takes.
    ChangeWaiters::Id wait(const std::string& name, std::int64_t account, std::int64_t since,
                           Micros timeout = 25'000'000) {
        answers[name];
        return waiters.add(account, since, clock->current + timeout, [this, name](WaitAnswer a) {
            answers[name] = a;
            ++calls[name];
        });
    }
    // False while no answer has come; a name that was not registered makes `at` throw, so a
    // mistyped name fails the test.
    bool changedAt(const std::string& name, std::int64_t version) const {
        const auto& a = answers.at(name);
        return a && a->changed && a->version == version;
    }
};

TEST_F(ChangeWaitersTest, AWriteAnswersTheAccountsItConcernsThatWaitForAnOlderVersion) {
    wait("ann", 1, 10);
    wait("ann laptop", 1, 10);
    wait("ann ahead", 1, 12);  // already saw version 12
    wait("bea", 2, 10);
    wait("cid", 3, 10);

    waiters.notify(12, {1, 2});

    EXPECT_TRUE(changedAt("ann", 12));
    EXPECT_TRUE(changedAt("ann laptop", 12));
    EXPECT_FALSE(answers["ann ahead"]);
    EXPECT_TRUE(changedAt("bea", 12));
    EXPECT_FALSE(answers["cid"]);
    // Left waiting are "ann ahead", for whom 12 is not newer, and "cid", whose account the write
    // did not name.
    EXPECT_EQ(waiters.size(), 2u);

    // Each registration is answered once; a later write reaches those left.
    waiters.notify(13, {1, 2, 3, 1});
    // Account 1 is named twice in this write, yet "ann" keeps version 12 and the count below stays
    // at one call each.
    EXPECT_TRUE(changedAt("ann", 12));
    EXPECT_TRUE(changedAt("ann ahead", 13));
    EXPECT_TRUE(changedAt("cid", 13));
    for (const auto& [name, count] : calls) EXPECT_EQ(count, 1) << name;
    EXPECT_EQ(waiters.size(), 0u);
}

TEST_F(ChangeWaitersTest, TheDeadlineAnswersNothingChangedWithTheNewestVersionKnown) {
    wait("short", 1, 10, 5'000'000);
    wait("long", 1, 10, 25'000'000);
    wait("ahead", 2, 40, 5'000'000);
    EXPECT_EQ(waiters.nextDeadline(), clock->current + 5'000'000);
    // The version is remembered even though account 7 has no waiter: "short" asked from 10 and is
    // told 20 when it expires.
    waiters.notify(20, {7});  // nobody's

    // One microsecond before the 5 s deadline nothing expires; the next microsecond lands on it,
    // so a deadline counts as passed once it is reached.
    clock->current += 4'999'999;
    EXPECT_EQ(waiters.expire(), 0u);
    clock->current += 1;
    EXPECT_EQ(waiters.expire(), 2u);

    ASSERT_TRUE(answers["short"]);
    EXPECT_FALSE(answers["short"]->changed);
    EXPECT_EQ(answers["short"]->version, 20);
    ASSERT_TRUE(answers["ahead"]);
    EXPECT_EQ(answers["ahead"]->version, 40);  // never below what the request named
    EXPECT_FALSE(answers["long"]);
    EXPECT_EQ(waiters.nextDeadline(), clock->current - 5'000'000 + 25'000'000);
}

TEST_F(ChangeWaitersTest, ARemovedRegistrationIsNeverAnswered) {
    const auto gone = wait("gone", 1, 10, 1'000'000);
    const auto answered = wait("answered", 2, 10);
    EXPECT_TRUE(waiters.remove(gone));
    EXPECT_FALSE(waiters.remove(gone));

    // "gone" would be due by this write and, after the clock moves, by its 1 s deadline as well,
    // so both ways of answering are tried.
    waiters.notify(11, {1, 2});
    clock->current += 2'000'000;
    waiters.expire();

    EXPECT_FALSE(answers["gone"]);
    EXPECT_FALSE(waiters.remove(answered));  // its connection closed after the answer
    EXPECT_EQ(calls["answered"], 1);
    EXPECT_FALSE(waiters.nextDeadline());
}

TEST_F(ChangeWaitersTest, AnAnswerMayStartTheNextWaitFromItsCallback) {
    // As a connection that waits again at once: the callback runs outside the lock.
    int rounds = 0;
    std::function<void(WaitAnswer)> again = [&](WaitAnswer a) {
        ++rounds;
        waiters.add(1, a.version, clock->current + 1'000'000, again);
    };
    waiters.add(1, 5, clock->current + 1'000'000, again);
    waiters.notify(6, {1});
    waiters.notify(7, {1});
    clock->current += 1'000'000;
    waiters.expire();
    // The wait from 5 is answered by 6, the one from 6 by 7, and the one from 7 by its deadline.
    // That third callback registers again, one second further on, which leaves one entry.
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(waiters.size(), 1u);
}

} // namespace
