#include "engine_fixture.h"

// The device's store takes each edit at once, even while an earlier snapshot is
// still being stored: a crash at that moment must not lose the later edits.
TEST_F(EngineTest, EditsReachTheStoreWhileAnEarlierWriteIsStillBeingStored)
{
    auto engine = started();
    prefs->setHoldWrites(true); // the first write is not stored yet when the next edits come
    engine->addItem("1", "Tea");
    engine->renameItem("1", item(*engine, "Milk"), "Oat milk");
    engine->createStore("1", "Corner");
    clock.advance(OfflineSync::editWriteDelay); // their write starts, held
    ASSERT_EQ(engine->pendingCount(), 4);

    // What the store holds right now is what a new life of the app would start from.
    const auto held = runTask(cache->read("u1"));
    ASSERT_TRUE(held);
    EXPECT_EQ(held->ops.size(), 4u);
    prefs->setHoldWrites(false);
    prefs->releaseWrites();
    syncNow(*engine);
    EXPECT_EQ(engine->pendingCount(), 0);
}
