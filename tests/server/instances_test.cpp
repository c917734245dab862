// Two instances of the service on one PostgreSQL database, written to at
// the same time. On SQLite these are skipped: one file has one service.
#include "service_instance.h"

#include "server/database.h"

#include <httplib.h>

#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <set>

using namespace pantrix::server;
using namespace pantrix::server::testing;

namespace {

// Runs two services with the same configuration, storage and clock. The account is registered
// through the first and the list made through the second, so the setup itself already needs a
// token issued by one to be accepted by the other.
class TwoInstances : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TestStorage::postgresRequested()) GTEST_SKIP() << "Instances share a PostgreSQL database.";
        if (TestStorage::postgresMissing()) FAIL() << TestStorage::missingMessage();
        storage = std::make_unique<TestStorage>("");
        ServiceConfig config;
        config.databasePath = storage->location();
        config.clock = clock;
        config.passwordHashing = PasswordHashing::fastForTests();
        config.waitTimeout = Micros(20) * 1'000'000;
        // Read while the configuration is built, so a derived fixture has to set `maxUnchecked`
        // before it calls this `SetUp`.
        config.maxUncheckedItemsPerList = maxUnchecked;
        first = std::make_unique<ServiceInstance>(config);
        second = std::make_unique<ServiceInstance>(config);
        const auto registered = send(0, "POST", "/api/v1/auth/register",
                                     {{"email", "ann@example.org"}, {"password", "correct horse"}});
        ASSERT_EQ(registered.status, 201) << registered.raw;
        token = registered.body["token"];
        const auto list = send(1, "POST", "/api/v1/lists", {{"name", "Weekly"}});
        ASSERT_EQ(list.status, 201) << list.raw;
        listId = list.body["id"];
    }

    // An even `which` goes to the first instance and an odd one to the second, so callers can pass
    // a running index to alternate between them.
    Answer send(int which, const std::string& method, const std::string& path, const Json& body = {}) {
        return (which % 2 == 0 ? *first : *second).send(method, path, body, token);
    }
    std::string items() const { return "/api/v1/lists/" + listId + "/items"; }

    /// Runs `work(index)` on `count` threads at once.
    template <typename Work>
    static void together(int count, Work work) {
        // The threads block on this promise until all have been created, so their work overlaps
        // instead of the early ones finishing first. Joining before the return keeps the
        // references they capture valid.
        std::promise<void> go;
        // Shared, because a plain future may be waited for by one holder only, and here every
        // thread waits on it.
        const auto start = go.get_future().share();
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i)
            threads.emplace_back([&, i] {
                start.wait();
                work(i);
            });
        go.set_value();
        for (auto& thread : threads) thread.join();
    }

    int maxUnchecked = 1000;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Declared before the instances so that it is destroyed after them; they use its database
    // until they are gone.
    std::unique_ptr<TestStorage> storage;
    std::unique_ptr<ServiceInstance> first;
    std::unique_ptr<ServiceInstance> second;
    std::string token;
    std::string listId;
};

// The incremental feed, read in a loop while writers on both instances add,
// check off and delete items, ends with exactly what a full sync gives.
TEST_F(TwoInstances, AnIncrementalReaderMissesNoChangeOfConcurrentWriters) {
    std::atomic<bool> writing{true};
    std::map<std::string, std::int64_t> seen;  // item id -> version
    std::int64_t version = 0;
    int rounds = 0;
    // Applies one answer to `seen` the way a client would: a full answer starts afresh, items
    // overwrite by id, removals erase, and the answer's version becomes the starting point of the
    // next read. It takes no lock, so only one thread may call it at a time.
    auto readOnce = [&](int which) {
        const auto answer = send(which, "GET", "/api/v1/sync?version=" + std::to_string(version));
        ASSERT_EQ(answer.status, 200) << answer.raw;
        if (answer.body["full"].get<bool>()) seen.clear();
        for (const auto& item : answer.body["items"]) seen[item["id"]] = item["version"];
        for (const auto& gone : answer.body["removed"])
            if (gone["kind"] == "item") seen.erase(gone["id"].get<std::string>());
        version = answer.body["version"];
        ++rounds;
    };
    std::thread reader([&] {
        // The index alternates the instances, so a version handed out by one is used to read from
        // the other.
        for (int i = 0; writing; ++i) readOnce(i);
    });
    together(8, [&](int writer) {
        for (int n = 0; n < 25; ++n) {
            // Adding goes through one instance and the follow-up below, with `writer + n + 1`,
            // through the other, so each edit depends on a row its instance did not write.
            const auto added = send(writer + n, "POST", items(),
                                    {{"name", "item " + std::to_string(writer) + "." + std::to_string(n)},
                                     {"clientId", "w" + std::to_string(writer) + "-" + std::to_string(n)}});
            ASSERT_EQ(added.status, 201) << added.raw;
            const auto path = items() + "/" + added.body["id"].get<std::string>();
            // Of every three items the first is left alone, the second checked off and the third
            // deleted.
            if (n % 3 == 1) {
                EXPECT_EQ(send(writer + n + 1, "PATCH", path,
                               {{"checked", true}, {"version", added.body["version"]}}).status, 200);
            } else if (n % 3 == 2) {
                EXPECT_EQ(send(writer + n + 1, "DELETE", path + "?version=1").status, 204);
            }
        }
    });
    // The reader may have made its last read before the last write, so one more read follows. It
    // comes after the join because `seen` and `version` are not guarded.
    writing = false;
    reader.join();
    readOnce(0);

    const auto full = send(1, "GET", "/api/v1/sync");
    std::map<std::string, std::int64_t> expected;
    for (const auto& item : full.body["items"]) expected[item["id"]] = item["version"];
    // For n from 0 to 24, n % 3 is 2 eight times (2, 5, up to 23), so each of the 8 writers leaves
    // 17 items, 136 in all.
    EXPECT_EQ(expected.size(), 8u * 17u);
    // Versions are compared along with ids, so a missed check-off shows up as well as a missed add
    // or delete.
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(version, full.body["version"].get<std::int64_t>());
    // The final read counts as one, so at least two must have happened in the reader thread.
    EXPECT_GT(rounds, 2);
}

// The rules that need one writer at a time hold across instances: of edits
// made at once from the same version one wins; an add retried on the other
// instance makes one item.
TEST_F(TwoInstances, VersionsAddKeysAndLimitsHoldUnderConcurrentWrites) {
    const auto added = send(0, "POST", items(), {{"name", "Milk"}, {"clientId", "milk"}});
    ASSERT_EQ(added.status, 201);
    const auto path = items() + "/" + added.body["id"].get<std::string>();
    std::mutex lock;
    std::multiset<int> statuses;
    together(10, [&](int i) {
        // The request is sent before the lock is taken; holding the lock here would line the edits
        // up one after another and leave nothing to race.
        const auto status =
            send(i, "PATCH", path, {{"name", "Milk " + std::to_string(i)}, {"version", 1}}).status;
        const std::lock_guard hold(lock);
        statuses.insert(status);
    });
    // All ten name version 1. The winner raises it to 2, so the other nine are out of date and get
    // 409.
    EXPECT_EQ(statuses.count(200), 1u);
    EXPECT_EQ(statuses.count(409), 9u);

    std::set<std::string> ids;
    together(10, [&](int i) {
        const auto answer = send(i, "POST", items(), {{"name", "Eggs"}, {"clientId", "eggs"}});
        const std::lock_guard hold(lock);
        // The add that makes the item answers 201, and a repeat with the same client id answers
        // 200 with the same item.
        EXPECT_TRUE(answer.status == 201 || answer.status == 200) << answer.raw;
        ids.insert(answer.body.value("id", ""));
    });
    EXPECT_EQ(ids.size(), 1u);
    // One Milk and one Eggs, whichever instance is asked.
    EXPECT_EQ(send(1, "GET", items()).body.size(), 2u);
}

class FewUnchecked : public TwoInstances {
protected:
    void SetUp() override {
        maxUnchecked = 5;
        TwoInstances::SetUp();
    }
};

TEST_F(FewUnchecked, TheLimitIsNotOvershotByAddsOnBothInstances) {
    // Names and client ids differ, so no add counts as a retry of another. Six go through each
    // instance: five of the twelve may pass, and the other seven must be refused for the limit.
    std::atomic<int> created{0};
    together(12, [&](int i) {
        const auto answer = send(i, "POST", items(),
                                 {{"name", "n" + std::to_string(i)}, {"clientId", "n" + std::to_string(i)}});
        if (answer.status == 201) ++created;
        else EXPECT_EQ(answer.code(), "item_count_limit") << answer.raw;
    });
    EXPECT_EQ(created.load(), 5);
    EXPECT_EQ(send(1, "GET", items()).body.size(), 5u);
}

// A live-updates request waiting on one instance is answered by a write
// made through the other.
TEST_F(TwoInstances, AWriteThroughOneInstanceWakesAWaiterOnTheOther) {
    // Waiting from the current version leaves nothing to report until the write below.
    const auto version = send(0, "GET", "/api/v1/sync").body["version"].get<std::int64_t>();
    auto waiting = std::async(std::launch::async, [&] {
        return send(0, "GET", "/api/v1/sync/wait?version=" + std::to_string(version));
    });
    // The request waits (it would answer "nothing changed" only after 20 s).
    ASSERT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    ASSERT_EQ(send(1, "POST", items(), {{"name", "Bread"}, {"clientId", "bread"}}).status, 201);
    // Ten seconds is well under the 20 s wait timeout, so an answer by then comes from the write
    // and not from the deadline.
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto answer = waiting.get();
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body["changed"], true);
    EXPECT_GT(answer.body["version"].get<std::int64_t>(), version);
}

} // namespace

namespace {

// Instances starting at once on an empty database make its tables once; a
// database written by a newer service is refused.
TEST(SharedSchema, InstancesStartingTogetherMakeTheTablesOnceAndANewerSchemaIsRefused) {
    if (!TestStorage::postgresRequested()) GTEST_SKIP() << "Instances share a PostgreSQL database.";
    if (TestStorage::postgresMissing()) FAIL() << TestStorage::missingMessage();
    TestStorage storage("");
    std::vector<std::thread> starting;
    std::atomic<int> started{0};
    for (int i = 0; i < 4; ++i)
        starting.emplace_back([&] {
            // An exception that leaves a thread's function ends the whole program, so it is caught
            // here and reported as a failure.
            try {
                const auto database = openDatabase({storage.location()});
                ++started;
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what();
            }
        });
    for (auto& thread : starting) thread.join();
    EXPECT_EQ(started.load(), 4);

    const auto database = openDatabase({storage.location()});
    {
        // The block ends the transaction and its statement before the database is opened again
        // below.
        Transaction tx(*database, Transaction::Mode::write);
        Statement versions(tx.db(), "SELECT COUNT(*), MAX(version) FROM schema_version");
        versions.step();
        // A single row shows that one of the four starts recorded the schema and the others found
        // it in place.
        EXPECT_EQ(versions.integer(0), 1);
        EXPECT_EQ(versions.integer(1), 1);
        // Imitates a newer service by raising the highest recorded version from 1 to 2. It has to
        // be committed for another connection to see it.
        Statement(tx.db(), "INSERT INTO schema_version (version) VALUES (2)").run();
        tx.commit();
    }
    try {
        openDatabase({storage.location()});
        ADD_FAILURE() << "a newer schema was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The database was written by a newer version of the service.");
    }
}

} // namespace
