// The live-updates endpoint: a waiting request is answered "changed" exactly
// when the ordinary sync from its version would give the caller something.
#include "service_fixture.h"

#include <functional>
#include <thread>

using namespace pantrix::server;
using namespace pantrix::server::testing;

namespace {

// Those a write does not concern are answered "nothing changed" after this
// wait; it must outlast the write itself, which takes a good part of a second
// on a loaded machine with the sanitizers and the database on PostgreSQL.
constexpr Micros shortWait = 2'000'000;

// Compares the wait endpoint with the ordinary sync. versionOf gives a starting point, waitAround
// holds requests open from there while a write happens, and syncGivesSomething then asks the
// ordinary sync what the answer should have been.
class LiveUpdates : public ServiceFixture {
public:
    // For the table of writes below.
    using ServiceFixture::del;
    using ServiceFixture::listPath;
    using ServiceFixture::patch;
    using ServiceFixture::post;
    using ServiceFixture::userIdOf;

protected:
    // Bounds how long a test takes when nobody is woken: waitAround joins its threads only after
    // the last request has been answered.
    void configure(ServiceConfig& config) override { config.waitTimeout = shortWait; }

    static std::string waitPath(std::int64_t version) {
        return "/api/v1/sync/wait?version=" + std::to_string(version);
    }
    // A sync without a starting version tells the current one. Waiting from it finds nothing
    // pending until someone writes.
    std::int64_t versionOf(const std::string& token) { return sync(token)["version"]; }
    /// Whether the sync from `version` gives the caller anything.
    bool syncGivesSomething(const std::string& token, std::int64_t version) {
        // A full sync counts as something even when its arrays are empty. "removed" is checked
        // along with the records, so that a deletion counts too.
        const auto changes = sync(token, version);
        if (changes["full"] == true) return true;
        for (const auto* key : {"lists", "items", "stores", "sections", "removed"})
            if (!changes[key].empty()) return true;
        return false;
    }
    /// Requests waiting for each token from `version`, started before `action`
    /// runs; their answers once all have come.
    std::vector<Answer> waitAround(const std::vector<std::string>& tokens, std::int64_t version,
                                   const std::function<void()>& action) {
        // Sized before the threads start, so each writes to an element of its own without a lock
        // and nothing is reallocated under them. `version` must be one from which no token has
        // anything to sync: a request answered at once does not stay among the waiting, and the
        // loop below goes on until as many wait as there are tokens.
        std::vector<Answer> answers(tokens.size());
        std::vector<std::thread> waiting;
        for (std::size_t i = 0; i < tokens.size(); ++i)
            waiting.emplace_back([&, i] { answers[i] = get(waitPath(version), tokens[i]); });
        while (service->waitingRequests() < tokens.size()) std::this_thread::yield();
        // Runs on the calling thread, and only when all the requests are waiting. Started earlier,
        // the write could come before a request, which would then be answered at once and prove
        // nothing about being woken.
        action();
        // Joining makes the answers safe to read here and keeps the locals captured by reference
        // alive until the threads are done.
        for (auto& thread : waiting) thread.join();
        return answers;
    }
};

TEST_F(LiveUpdates, AnswersAtOnceWhenTheSyncWouldAlreadyGiveSomething) {
    const auto ann = signUp("ann@example.org");
    const auto before = versionOf(ann);
    createList(ann, "Home");
    const auto now = versionOf(ann);

    // Both get the current version in the answer, also the caller who sent one that is 100 too
    // high.
    for (const auto version : {before, now + 100}) {  // behind, and unknown to the service
        const auto answer = get(waitPath(version), ann);
        EXPECT_EQ(answer.status, 200) << answer.raw;
        EXPECT_EQ(keysOf(answer.body), (std::vector<std::string>{"changed", "version"}));
        EXPECT_EQ(answer.body["changed"], true) << version;
        EXPECT_EQ(answer.body["version"], now);
    }
    EXPECT_EQ(service->waitingRequests(), 0u);
}

TEST_F(LiveUpdates, AnswersNothingChangedAfterTheWaitAndForgetsTheRequest) {
    const auto ann = signUp("ann@example.org");
    const auto bob = signUp("bob@example.org");
    createList(ann, "Home");
    const auto version = versionOf(ann);
    // Bob's list is of no concern to Ann, so her request lasts the whole `shortWait`. His write
    // may still raise the version, which is why hers is compared with "at least" below.
    const auto answers = waitAround({ann}, version, [&] { createList(bob, "Bob's"); });
    EXPECT_EQ(answers[0].status, 200);
    EXPECT_EQ(answers[0].body["changed"], false);
    EXPECT_GE(answers[0].body["version"].get<std::int64_t>(), version);
    EXPECT_EQ(service->waitingRequests(), 0u);
}

TEST_F(LiveUpdates, RefusesWhatTheSyncRefuses) {
    const auto ann = signUp("ann@example.org");
    EXPECT_EQ(get("/api/v1/sync/wait?version=1").status, 401);
    EXPECT_EQ(get("/api/v1/sync/wait?version=1", "nonsense").status, 401);
    // The version is required here, unlike for /api/v1/sync, which can be asked without one.
    const auto missing = get("/api/v1/sync/wait", ann);
    EXPECT_EQ(missing.status, 400);
    EXPECT_EQ(missing.code(), "invalid_request");
    EXPECT_EQ(get("/api/v1/sync/wait?version=x", ann).status, 400);
}

/// What happens while Ann, Bob and Cid wait: Ann's "Home" is shared with
/// Bob and holds "Milk" in the store "Aldi"; Bob has "Bob's" with "Tea";
/// Cid has "Cid's".
struct World {
    // `ann`, `bob` and `cid` are the tokens their requests are sent with; the other fields are
    // ids.
    std::string ann, bob, cid;
    std::string home, bobs, cids;
    std::string milk, tea, aldi;
};

// `name` becomes part of the test's name, so it must be unique and made of letters and digits.
struct WriteCase {
    const char* name;
    /// Makes the write; gives its status.
    std::function<int(LiveUpdates&, const World&)> write;
    // Checked so that a write that failed by mistake cannot pass as one that woke nobody.
    int status;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WriteCase. Without it, a failing case would be shown as raw bytes.
void PrintTo(const WriteCase& write, std::ostream* out) { *out << write.name; }

// WithParamInterface adds only the parameter, because the fixture already brings ::testing::Test
// as a base.
class EveryWrite : public LiveUpdates, public ::testing::WithParamInterface<WriteCase> {};

// The table does not say who should be woken; that is worked out from the ordinary sync after the
// write. For "Jam" added to Bob's own list, Bob's sync has the new item, while Ann and Cid have
// nothing new and wait until the timeout.
TEST_P(EveryWrite, WakesExactlyThoseWhoseSyncGivesSomething) {
    World w;
    w.ann = signUp("ann@example.org");
    w.bob = signUp("bob@example.org");
    w.cid = signUp("cid@example.org");
    w.home = createList(w.ann, "Home")["id"];
    w.bobs = createList(w.bob, "Bob's")["id"];
    w.cids = createList(w.cid, "Cid's")["id"];
    share(w.ann, w.home, "bob@example.org");
    w.milk = addItem(w.ann, w.home, "Milk", "m1")["id"];
    w.tea = addItem(w.bob, w.bobs, "Tea", "t1")["id"];
    w.aldi = addStore(w.ann, w.home, "Aldi", "s1")["id"];
    // Read after the last write of the preparation, so that none of the three has anything
    // pending. One version serves them all.
    const auto version = versionOf(w.ann);

    const std::vector<std::string> people{w.ann, w.bob, w.cid};
    int status = 0;
    const auto answers = waitAround(people, version, [&] { status = GetParam().write(*this, w); });
    EXPECT_EQ(status, GetParam().status);

    const char* names[] = {"Ann", "Bob", "Cid"};
    for (std::size_t i = 0; i < people.size(); ++i) {
        ASSERT_EQ(answers[i].status, 200) << answers[i].raw;
        EXPECT_EQ(answers[i].body["changed"].get<bool>(), syncGivesSomething(people[i], version))
            << names[i];
    }
}

std::string itemPath(const std::string& list, const std::string& item) {
    return LiveUpdates::listPath(list) + "/items/" + item;
}

// Each lambda gets the running fixture to send its request with and the World for ids and tokens.
// The last argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    LiveUpdates, EveryWrite,
    ::testing::Values(
        WriteCase{"AnItemAddedToASharedList",
                  [](LiveUpdates& f, const World& w) {
                      // Bob writes here as a member of the list, not as its owner.
                      return f.post(LiveUpdates::listPath(w.home) + "/items", {{"name", "Eggs"}, {"clientId", "e1"}}, w.bob).status;
                  }, 201},
        WriteCase{"AnItemAddedToOnesOwnList",
                  [](LiveUpdates& f, const World& w) {
                      return f.post(LiveUpdates::listPath(w.bobs) + "/items", {{"name", "Jam"}, {"clientId", "j1"}}, w.bob).status;
                  }, 201},
        WriteCase{"AnAddRetriedThatChangesNothing",
                  [](LiveUpdates& f, const World& w) {
                      // The client id m1 is the one "Milk" was added with, hence 200 and not 201.
                      return f.post(LiveUpdates::listPath(w.home) + "/items", {{"name", "Milk"}, {"clientId", "m1"}}, w.ann).status;
                  }, 200},
        WriteCase{"AnItemChecked",
                  [](LiveUpdates& f, const World& w) {
                      return f.patch(itemPath(w.home, w.milk), {{"checked", true}, {"version", 1}}, w.ann).status;
                  }, 200},
        WriteCase{"ARefusedEdit",
                  [](LiveUpdates& f, const World& w) {
                      // "Milk" is at version 1, so 9 is refused and nothing is written.
                      return f.patch(itemPath(w.home, w.milk), {{"checked", true}, {"version", 9}}, w.ann).status;
                  }, 409},
        WriteCase{"AListRenamed",
                  [](LiveUpdates& f, const World& w) {
                      return f.patch(LiveUpdates::listPath(w.home), {{"name", "House"}, {"version", 1}}, w.ann).status;
                  }, 200},
        WriteCase{"AListSharedWithSomeoneNew",
                  [](LiveUpdates& f, const World& w) {
                      return f.post(LiveUpdates::listPath(w.home) + "/members", {{"email", "cid@example.org"}}, w.ann).status;
                  }, 201},
        WriteCase{"AMemberRemoved",
                  [](LiveUpdates& f, const World& w) {
                      // Bob loses the list by this write, yet he is among those it concerns;
                      // syncGivesSomething covers him by looking at "full" and "removed".
                      return f.del(LiveUpdates::listPath(w.home) + "/members/" + f.userIdOf(w.bob), w.ann).status;
                  }, 204},
        WriteCase{"ASharedListDeleted",
                  [](LiveUpdates& f, const World& w) {
                      return f.del(LiveUpdates::listPath(w.home) + "?version=1", w.ann).status;
                  }, 204},
        WriteCase{"AStoreDeleted",
                  [](LiveUpdates& f, const World& w) {
                      return f.del(LiveUpdates::listPath(w.home) + "/stores/" + w.aldi + "?version=1", w.bob).status;
                  }, 204},
        WriteCase{"AnItemMovedIntoASharedList",
                  [](LiveUpdates& f, const World& w) {
                      // Bob makes both moves, since he can reach the source and the target list.
                      return f.post(itemPath(w.bobs, w.tea) + "/move", {{"targetListId", w.home}, {"version", 1}}, w.bob).status;
                  }, 200},
        WriteCase{"AnItemMovedOutOfASharedList",
                  [](LiveUpdates& f, const World& w) {
                      return f.post(itemPath(w.home, w.milk) + "/move", {{"targetListId", w.bobs}, {"version", 1}}, w.bob).status;
                  }, 200},
        WriteCase{"AnAccountRegistered",
                  [](LiveUpdates& f, const World&) {
                      return f.post("/api/v1/auth/register", {{"email", "dan@example.org"}, {"password", "correct horse"}}).status;
                  }, 201}),
    [](const auto& info) { return std::string(info.param.name); });

class WithoutLiveUpdates : public ServiceFixture {
protected:
    void configure(ServiceConfig& config) override { config.liveUpdates = false; }
};

TEST_F(WithoutLiveUpdates, TheEndpointIsMissingAsOnAnOlderService) {
    const auto ann = signUp("ann@example.org");
    const auto answer = get("/api/v1/sync/wait?version=0", ann);
    // The general "not_found", not an error about the version or the token. The ordinary sync
    // below keeps working, so a client can still ask for changes itself.
    EXPECT_EQ(answer.status, 404);
    EXPECT_EQ(answer.code(), "not_found");
    EXPECT_EQ(get("/api/v1/sync?version=0", ann).status, 200);
}

} // namespace
