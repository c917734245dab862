/*
 * Checks how queued operations are sent: in which order, with which ids and versions, and what a
 * failure does to the rest of the queue. Most tests hold the fake service's answers while edits
 * are made, release them, let a run finish and compare the writes logged since a remembered
 * position. A transient failure stops the run and keeps the operation, while a refusal settles it
 * and the run goes on. Edits waiting in the queue may be merged, moved to a new version or dropped
 * before they are sent.
 */
#include "engine_fixture.h"

using Calls = std::vector<QString>;

TEST_F(EngineTest, ItemAddedOfflineAndRenamedTwiceIsOneAddAndOneUpdateOfTheServiceId)
{
    auto engine = started();
    service->hold(); // offline edits: nothing answers until the run
    // Remembered after the start, so the comparison below covers the writes of this test's edits
    // alone.
    const auto from = service->calls.size();
    const QString local = *engine->addItem("1", "Tea");
    engine->renameItem("1", item(*engine, "Tea"), "Green tea");
    engine->renameItem("1", item(*engine, "Green tea"), "Black tea");
    service->release();
    syncNow(*engine);

    // Both renames and the placement went into one update, and "Green tea" is never sent. The
    // update names 100, the id the service gave the item, not the local one. An item added without
    // a store is still placed, here in store 10.
    EXPECT_EQ(writesSince(from),
              (Calls{"addItem 1 Tea 00000000000000000000000000000001",
                     R"(updateItem 1 100 {"name":"Black tea","placement":{"storeId":"10","sectionId":null},"version":1})"}));
    EXPECT_EQ(engine->pendingCount(), 0);
    EXPECT_EQ(item(*engine, "Black tea").id, "100");
    EXPECT_FALSE(local.isEmpty());
}

TEST_F(EngineTest, StoreSectionAndItemCreatedOfflineAreSentInOrderWithServiceIds)
{
    auto engine = started();
    const auto from = service->calls.size();
    service->hold();
    ASSERT_TRUE(engine->createStore("1", "Corner"));
    // A new store is appended, so the last one is the one just made; its id is still local.
    const QString store = engine->storesFor("1").back().id;
    engine->addItem("1", "Eggs", QString("Fresh"), store);
    service->release();
    syncNow(*engine);

    const Calls writes = writesSince(from);
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_TRUE(writes[0].startsWith("addStore 1 Corner "));
    // The service numbers new records in sequence: store 100, section 101, item 102. The section
    // was queued with the store's local id, which had to be replaced by 100 once the store was
    // added.
    EXPECT_TRUE(writes[1].startsWith("addSection 1 Fresh 100 ")) << writes[1].toStdString();
    EXPECT_TRUE(writes[2].startsWith("addItem 1 Eggs "));
    EXPECT_EQ(writes[3], R"(updateItem 1 102 {"placement":{"storeId":"100","sectionId":"101"},"version":1})");
    const ListItem eggs = item(*engine, "Eggs");
    EXPECT_EQ(eggs.storeId, QString("100"));
    EXPECT_EQ(eggs.sectionId, QString("101"));
}

TEST_F(EngineTest, TransientFailuresKeepTheOperationAtTheHeadAndStopTheRun)
{
    struct Row {
        // Status 0 stands for no connection and is the one row that sets the offline flag.
        int status;
        bool offline;
    };
    // 408, 425 and 429 come from a proxy in front of the service as often as from the service.
    for (const Row row : {Row{0, true}, Row{401, false}, Row{408, false}, Row{425, false}, Row{429, false},
                          Row{500, false}, Row{503, false}}) {
        SCOPED_TRACE(row.status);
        auto engine = started();
        const auto from = service->calls.size();
        service->hold();
        engine->renameItem("1", item(*engine, "Milk"), "Oat milk");
        writeDue(); // stored, it goes out
        engine->setChecked("1", item(*engine, "Oat milk"), true); // queued meanwhile
        // An edit of another record behind the failing one: had the run gone on, this rename would
        // appear among the writes.
        engine->renameList(engine->lists()[0], "Weekend");
        service->failNext("updateItem", row.status);
        service->release();
        settle();
        EXPECT_EQ(writesSince(from).size(), 1u); // nothing after the failed operation
        EXPECT_EQ(service->count("fetchChanges"), 1); // the start's pull only: this run stopped
        EXPECT_EQ(engine->offline(), row.offline);
        // Three operations were queued, the item rename, the check-off and the list rename. The
        // first two are now one.
        EXPECT_EQ(engine->pendingCount(), 2); // the two updates merged at the head
        // The merged update must keep its place before the list rename, as edits are sent in the
        // order they were made.
        EXPECT_TRUE(dynamic_cast<const UpdateItemOp*>(engine->outbox().queue().front().get()));
        EXPECT_EQ(item(*engine, "Oat milk").checked, true);
        // The next run sends it again.
        syncNow(*engine);
        EXPECT_EQ(engine->pendingCount(), 0);
        EXPECT_FALSE(engine->offline());
        engine->dispose();
        settle();
        SetUp();
        // The pull count above looks at the whole log, so the log has to be empty before the next
        // row starts.
        service->calls.clear();
    }
}

TEST_F(EngineTest, EditsMadeWhileAnOperationFailsAreMergedIntoIt)
{
    auto engine = started();
    engine->setChecked("1", item(*engine, "Milk"), true);
    service->hold();
    service->failNext("updateItem", 0);
    // Starts a run without waiting for its end, because the answer is held and the next edit has
    // to fall in between.
    engine->sync();
    settle(); // sent once the device has stored it
    ASSERT_TRUE(service->calls.back().startsWith("updateItem"));
    engine->renameItem("1", item(*engine, "Milk"), "Oat milk"); // queued while the first is out
    service->release();
    settle();
    ASSERT_EQ(engine->pendingCount(), 1);
    const auto from = service->calls.size();
    syncNow(*engine);
    // The failed attempt changed nothing on the service, so the merged update still carries
    // version 3.
    EXPECT_EQ(writesSince(from), (Calls{R"(updateItem 1 7 {"name":"Oat milk","checked":true,"version":3})"}));
}

TEST_F(EngineTest, RefusalIsHandledAndTheRunGoesOnWithTheNextOperation)
{
    auto engine = started();
    // Queues two operations, the add and the placement update that depends on it. When the add is
    // refused, both have to go.
    engine->addItem("1", "Tea");
    engine->renameList(engine->lists()[0], "Weekend");
    service->failNext("addItem", 422, "invalid", "The name is too long.");
    syncNow(*engine);
    EXPECT_EQ(engine->notice(), QString("The name is too long."));
    EXPECT_EQ(service->lists[0].name, "Weekend");
    EXPECT_EQ(engine->pendingCount(), 0);
    // The update of the dropped add names a local id: dropped without a request.
    EXPECT_EQ(service->count("updateItem"), 0);
    EXPECT_EQ(engine->itemsFor("1").size(), 1u);
}

TEST_F(EngineTest, UnexpectedErrorEndsTheRunAndKeepsTheOperation)
{
    auto engine = started();
    engine->renameList(engine->lists()[0], "Weekend");
    // An error that is neither a refusal nor a lost connection: the operation stays queued, and
    // the next run that succeeds clears the message.
    service->failNext("renameList", -1, "", "bad answer");
    syncNow(*engine);
    EXPECT_EQ(engine->lastError(), QString("Sync failed: bad answer"));
    EXPECT_EQ(engine->pendingCount(), 1);
    syncNow(*engine);
    EXPECT_EQ(engine->pendingCount(), 0);
    EXPECT_EQ(engine->lastError(), std::nullopt);
}

TEST_F(EngineTest, ItemEditsOfAListQueuedForDeletionAreDroppedWithoutARequest)
{
    auto engine = started();
    service->hold();
    engine->setChecked("1", item(*engine, "Milk"), true); // goes in flight and fails offline
    service->failNext("updateItem", 0);
    writeDue();
    engine->deleteList(engine->lists()[0]); // queued behind it
    service->release();
    settle();
    ASSERT_TRUE(engine->offline());
    ASSERT_EQ(engine->pendingCount(), 2);

    syncNow(*engine);
    // The check-off is still first in the queue, but with the list's deletion behind it the next
    // run drops it and sends the deletion alone.
    EXPECT_EQ(service->count("updateItem"), 1); // only the failed attempt
    EXPECT_EQ(service->count("deleteList 1 v1"), 1);
    EXPECT_FALSE(engine->offline());
    EXPECT_EQ(engine->pendingCount(), 0);
    EXPECT_TRUE(engine->lists().empty());
}

TEST_F(EngineTest, VersionRuleMovesQueuedOperationsOnlyAfterTheDevicesOwnChange)
{
    // The step is how far the service raises a version per change. A step of 2 looks like a change
    // by another device in between.
    for (const qint64 step : {1, 2}) {
        SCOPED_TRACE(step);
        auto engine = started();
        service->step = step;
        service->hold();
        engine->renameList(engine->lists()[0], "A");
        // Both renames are based on version 1. After the first answer, 2 is one step on and the
        // second rename follows it; 3 is two steps on and the second rename stays at 1.
        writeDue();
        ASSERT_TRUE(service->calls.back().startsWith("renameList 1 A v1"));
        engine->renameList(engine->lists()[0], "B");
        service->release();
        settle();
        // base + 1: the second rename follows the new version; base + 2: it keeps the old one and is refused.
        EXPECT_EQ(service->count(step == 1 ? "renameList 1 B v2" : "renameList 1 B v1"), 1);
        if (step == 2) {
            // The notice names the list as the service has it, which is the first rename's "A".
            EXPECT_EQ(engine->notice(), QString("\"A\" was changed on another device, so your rename was not saved."));
        }
        engine->dispose();
        settle();
        SetUp();
        service->step = 1;
    }
}

TEST_F(EngineTest, DisposedEngineFinishesPushingButDoesNotPull)
{
    auto engine = started();
    service->hold();
    engine->renameList(engine->lists()[0], "A");
    engine->renameItem("1", item(*engine, "Milk"), "Oat milk");
    // Counted before the engine is disposed, so the check below shows that no pull was added
    // afterwards.
    const int pulls = service->count("fetchChanges");
    engine->dispose();
    service->release();
    settle();
    EXPECT_EQ(service->lists[0].name, "A");
    EXPECT_EQ(service->items["1"][0].name, "Oat milk");
    EXPECT_EQ(service->count("fetchChanges"), pulls);
    // Nothing may be left in the snapshot, or the next start would send the same edits again.
    EXPECT_TRUE(runTask(cache->read("u1"))->ops.empty());
}

// A store made on this device and deleted before it was sent: the item dragged
// into it keeps its other changes, and lands in no store, as it is shown.
TEST_F(EngineTest, DeletingAStoreMadeOfflineKeepsTheOtherChangesOfItsItems)
{
    struct Case {
        const char* name;
        bool intoSection; // dragged into a new section of the new store, not just the store
    };
    for (const Case c : {Case{"into the store", false}, Case{"into a section of it", true}}) {
        SCOPED_TRACE(c.name);
        auto engine = started();
        const auto from = service->calls.size();
        service->hold();
        ASSERT_TRUE(engine->createStore("1", "Corner"));
        const Store corner = engine->storesFor("1").back();
        if (c.intoSection)
            engine->moveItemToNewSection("1", item(*engine, "Milk"), corner.id);
        else
            engine->moveItem("1", item(*engine, "Milk"), corner.id, std::nullopt, true);
        engine->renameItem("1", item(*engine, "Milk"), "Oat milk");
        engine->setNotes("1", item(*engine, "Oat milk"), QString("2 l"));
        engine->setChecked("1", item(*engine, "Oat milk"), true);
        engine->deleteStore("1", corner);
        const ListItem shown = item(*engine, "Oat milk");
        // Checked before anything is sent: the item leaves the deleted store on the screen at
        // once.
        EXPECT_EQ(shown.storeId, std::nullopt);
        EXPECT_EQ(shown.sectionId, std::nullopt);
        service->release();
        syncNow(*engine);

        // One write for six edits. The store and its section are never sent, the other changes
        // share an update, and the placement is sent as null for both ids.
        EXPECT_EQ(writesSince(from),
                  (Calls{R"(updateItem 1 7 {"name":"Oat milk","notes":"2 l","checked":true,)"
                         R"("placement":{"storeId":null,"sectionId":null},"version":3})"}));
        EXPECT_EQ(engine->notice(), std::nullopt);
        EXPECT_EQ(engine->pendingCount(), 0);
        const ListItem stored = item(*engine, "Oat milk");
        EXPECT_EQ(stored.notes, QString("2 l"));
        EXPECT_TRUE(stored.checked);
        EXPECT_EQ(stored.storeId, std::nullopt);
        engine->dispose();
        settle();
        SetUp();
        service->calls.clear();
    }
}
