// A reverse proxy in front of the service answers "too many requests" (or
// "request timeout", "too early") with an HTML page, perhaps with Retry-After:
// the edit waits and goes out later, over real HTTP on loopback.
#include "engine_fixture.h"

#include "vantrel_core/api_client.h"
#include "support/scripted_http_server.h"

using namespace std::chrono_literals;

namespace {

// The name is pasted in without JSON escaping, so it must hold no quotes or backslashes.
QByteArray itemJson(const char* name, int version)
{
    return QByteArray(R"({"id":"7","listId":"1","name":")") + name + R"(","notes":null,"checked":false,"version":)" +
           QByteArray::number(version) + R"(,"checkedAt":null,"updatedAt":null,"storeId":null,"sectionId":null})";
}

// Wraps one item in a full snapshot of list 1. The snapshot's own version stays 1 whatever the
// item's version is.
QByteArray syncAnswer(const QByteArray& item)
{
    return R"({"version":1,"full":true,"lists":[{"id":"1","name":"Week","role":"owner","version":1}],"items":[)" +
           item + R"(],"stores":[],"sections":[],"removed":[]})";
}

class RetryLaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler reads firstUpdateAnswer when a request arrives, so a test must set it before
        // its engine sends an update. Requests other than PATCH get a snapshot that follows the
        // counter: Milk at version 3 until a second update has come in, then Oat milk at version
        // 4.
        server.setHandler([this](const RecordedRequest& request) {
            // The first update is turned away; the next one is stored.
            if (request.method == "PATCH") {
                ++updates;
                if (updates == 1)
                    return firstUpdateAnswer;
                return ScriptedResponse::json(200, itemJson("Oat milk", 4));
            }
            return ScriptedResponse::json(200, syncAnswer(updates < 2 ? itemJson("Milk", 3) : itemJson("Oat milk", 4)));
        });
    }
    void TearDown() override
    {
        // The engine is already null when the loop below ran to its end; this covers a test that
        // stopped at a failed ASSERT, and the one that leaves its engine running.
        if (engine)
            engine->dispose();
        settle();
    }

    // The cache is built from the clock and the store behind prefs, and members are initialised in
    // declaration order, so both must stay above it.
    FakeClock clock;
    CountingRandom random;
    std::shared_ptr<MemoryPreferencesStore> prefs = std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<SharedPrefsCacheStore> cache = std::make_shared<SharedPrefsCacheStore>(*prefs, clock);
    ScriptedHttpServer server;
    ScriptedResponse firstUpdateAnswer;
    int updates = 0;
    std::shared_ptr<OfflineSync> engine;
};

} // namespace

TEST_F(RetryLaterTest, TryLaterAnswersKeepTheEditUntilTheWaitIsOver)
{
    struct Case {
        const char* name;
        int status;
        QByteArray retryAfter; // empty: none given
        std::chrono::milliseconds wait; // until the next sync
    };
    // The header counts seconds, so "120" means a wait of 120 s. "7200" would be two hours, but
    // the wait is capped at one. Without a header, the first back-off of 30 s applies.
    const Case cases[] = {
        {"too many requests, wait given", 429, "120", 120s},
        {"wait longer than the longest delay", 429, "7200", 1h},
        {"too many requests, no wait given: the back-off", 429, {}, 30s},
        {"request timeout", 408, {}, 30s},
        {"too early", 425, "45", 45s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from zero so that its own first update is the one turned away.
        updates = 0;
        firstUpdateAnswer = ScriptedResponse::raw(c.status, "text/html", "<html><body>Try later</body></html>");
        if (!c.retryAfter.isEmpty())
            firstUpdateAnswer.headers.append({"Retry-After", c.retryAfter});
        // A new store, with a cache built on it, keeps one case's saved state from reaching the
        // next.
        prefs = std::make_shared<MemoryPreferencesStore>();
        cache = std::make_shared<SharedPrefsCacheStore>(*prefs, clock);
        engine = std::make_shared<OfflineSync>("u1", std::make_shared<ListRepository>(std::make_shared<ApiClient>(
                                                         server.url("/api"), nullptr)),
                                               cache, 20s, clock, random);
        runTask(engine->start());
        ASSERT_EQ(engine->itemsFor("1").size(), 1u);

        engine->renameItem("1", engine->itemsFor("1").front(), "Oat milk");
        await(engine->sync());
        EXPECT_EQ(updates, 1);
        EXPECT_EQ(engine->pendingCount(), 1); // kept, not refused
        EXPECT_EQ(engine->notice(), std::nullopt);
        EXPECT_FALSE(engine->offline());
        // The service still reports Milk at this point, so this name can only come from the edit
        // kept on the device.
        EXPECT_EQ(engine->itemsFor("1").front().name, "Oat milk");
        EXPECT_EQ(clock.nextDelay(), std::optional(c.wait));

        // Stops one second short of the wait, for example at 119 s of 120, where no sync may have
        // begun. The last second must then start one by itself, before the test calls sync()
        // again.
        clock.advance(c.wait - 1s);
        settle();
        EXPECT_FALSE(engine->isRunning());
        clock.advance(1s);
        ASSERT_TRUE(engine->isRunning());
        await(engine->sync());
        EXPECT_EQ(updates, 2);
        EXPECT_EQ(engine->pendingCount(), 0);
        EXPECT_EQ(engine->itemsFor("1").front().name, "Oat milk");
        EXPECT_EQ(engine->notice(), std::nullopt);
        engine->dispose();
        settle();
        engine.reset();
    }
}

// "Too large" cannot heal by waiting: the edit is refused with a sentence that
// says so, also when the proxy's answer carries none the person could read.
TEST_F(RetryLaterTest, TooLargeIsRefusedWithAClearNotice)
{
    firstUpdateAnswer = ScriptedResponse::raw(413, "text/html", "<html><body>413 Request Entity Too Large</body></html>");
    engine = std::make_shared<OfflineSync>(
        "u1", std::make_shared<ListRepository>(std::make_shared<ApiClient>(server.url("/api"), nullptr)), cache, 20s,
        clock, random);
    runTask(engine->start());
    engine->renameItem("1", engine->itemsFor("1").front(), "Oat milk");
    await(engine->sync());
    EXPECT_EQ(updates, 1);
    // Unlike the answers above, a 413 takes the edit out of the queue after a single attempt, and
    // the item goes back to the service's name, Milk.
    EXPECT_EQ(engine->pendingCount(), 0);
    EXPECT_EQ(engine->notice(), QString("A change was too large for the server, so it was not saved."));
    EXPECT_EQ(engine->itemsFor("1").front().name, "Milk");
}
