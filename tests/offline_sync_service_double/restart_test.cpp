/*
 * Plays a process that ends in the middle of a push and checks that its queued edits survive. The
 * first engine edits while the fake service is held, then is dropped without being disposed. A
 * second fake service gets a copy of the same data, so its call log shows exactly what the
 * restarted engine sends, and in which order.
 */
#include "engine_fixture.h"

TEST_F(EngineTest, EngineDroppedMidPushLosesNoOperationAfterARestart)
{
    auto engine = started();
    service->hold(); // the service never answers this engine again
    const QString local = *engine->addItem("1", "Tea");
    writeDue();
    ASSERT_TRUE(service->calls.back().startsWith("addItem 1 Tea "));
    const QString addCall = service->calls.back();
    engine->renameItem("1", item(*engine, "Milk"), "Oat milk");
    engine->renameList(engine->lists()[0], "Weekend");
    engine->createStore("1", "Corner");
    ASSERT_EQ(engine->pendingCount(), 5); // the add in flight, its placement, three more
    writeDue();
    engine.reset(); // the process ends: no dispose()

    auto fresh = std::make_shared<FakeListService>();
    fresh->lists = service->lists;
    fresh->items = service->items;
    fresh->stores = service->stores;
    fresh->sections = service->sections;
    auto restarted = started("u1", fresh);
    std::vector<QString> writes;
    for (const auto& c : fresh->calls)
        if (!c.startsWith("fetch"))
            writes.push_back(c);
    ASSERT_EQ(writes.size(), 5u);
    EXPECT_EQ(writes[0], addCall); // the same client id
    // The placement travels as its own update because it needs the id, here 100, that the repeated
    // add has just been given.
    EXPECT_EQ(writes[1], R"(updateItem 1 100 {"placement":{"storeId":"10","sectionId":null},"version":1})");
    EXPECT_EQ(writes[2], R"(updateItem 1 7 {"name":"Oat milk","version":3})");
    EXPECT_EQ(writes[3], "renameList 1 Weekend v1");
    EXPECT_TRUE(writes[4].startsWith("addStore 1 Corner "));
    EXPECT_EQ(restarted->pendingCount(), 0);
    EXPECT_EQ(restarted->lists()[0].name, "Weekend");
    EXPECT_FALSE(local.isEmpty());
}
