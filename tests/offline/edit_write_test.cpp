// An edit's snapshot is written a little after the edit, so that a burst of edits
// costs one write; leaving the app, signing out or asking for a sync writes it at once.
#include "reordering_cache_store.h"
#include "run_task.h"
#include "sync_fixture.h"

using namespace std::chrono_literals;

namespace {

/// Counts the writes it passes on.
class CountingCacheStore final : public CacheStore {
public:
    int writes = 0;
    QCoro::Task<std::optional<CacheSnapshot>> read(QString user) override { return m_inner.read(std::move(user)); }
    QCoro::Task<> write(QString user, CacheSnapshot snapshot) override
    {
        ++writes;
        return m_inner.write(std::move(user), std::move(snapshot));
    }
    QCoro::Task<> clear() override { return m_inner.clear(); }

private:
    ReorderingCacheStore m_inner;
};

class EditWrites : public SyncTest {
protected:
    std::shared_ptr<CountingCacheStore> store = std::make_shared<CountingCacheStore>();
    std::shared_ptr<ScriptedSync> engine;

    void SetUp() override
    {
        store = std::make_shared<CountingCacheStore>();
        engine = std::make_shared<ScriptedSync>("guest", nullptr, store, 20s, clock, random);
        runTask(engine->start());
        settle();
    }
    size_t storedOps()
    {
        const auto saved = runTask(store->read("guest"));
        return saved ? saved->ops.size() : 0;
    }
};

} // namespace

TEST_F(EditWrites, ABurstOfEditsIsStoredByOneWriteOnceTheDelayHasPassed)
{
    const int before = store->writes;
    const size_t opsBefore = storedOps();
    engine->addItem("local", "Milk");
    engine->addItem("local", "Tea");
    clock.advance(OfflineSync::editWriteDelay - 1ms);
    engine->addItem("local", "Bread"); // joins the write already due
    settle();
    EXPECT_EQ(store->writes, before);
    EXPECT_EQ(storedOps(), opsBefore);

    clock.advance(1ms);
    settle();
    EXPECT_EQ(store->writes, before + 1);
    EXPECT_EQ(storedOps(), 7u); // the store "Grocery", three adds and their placements

    // The next edit is due on its own again.
    engine->addItem("local", "Jam");
    writeDue();
    EXPECT_EQ(store->writes, before + 2);
    EXPECT_EQ(storedOps(), 9u);
}

TEST_F(EditWrites, LeavingOrAskingForASyncWritesTheDueEditAtOnce)
{
    struct Case {
        const char* name;
        std::function<void(ScriptedSync&)> act;
    };
    const std::vector<Case> cases = {
        {"dispose (the container drops the engine: a new user, the app quitting)",
         [](ScriptedSync& e) { e.dispose(); }},
        {"sync", [](ScriptedSync& e) { e.sync(); }},
        {"the app leaving the foreground", [](ScriptedSync& e) { e.setActive(false); }},
        {"sign-out", [](ScriptedSync& e) { runTask(e.signOut()); }},
        {"flush", [](ScriptedSync& e) { e.flushWrites(); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        SetUp();
        const int before = store->writes;
        engine->addItem("local", "Milk");
        row.act(*engine);
        settle();
        const int written = store->writes;
        EXPECT_GT(written, before);
        EXPECT_EQ(storedOps(), 3u); // the store "Grocery", the add and its placement
        // Nothing is left due: the delay passing writes nothing more.
        writeDue();
        EXPECT_EQ(store->writes, written);
    }
}

TEST_F(EditWrites, AZeroDelayWritesEveryEditAtOnce)
{
    engine->setEditWriteDelay(0ms);
    const int before = store->writes;
    engine->addItem("local", "Milk");
    engine->addItem("local", "Tea");
    settle();
    EXPECT_EQ(store->writes, before + 2);
    EXPECT_EQ(storedOps(), 5u);
}
