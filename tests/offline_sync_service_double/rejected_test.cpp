/*
 * Checks how the engine decides about an edit that the service refuses, usually because another
 * device changed the same record first. The tests change the fake service after the engine has
 * started, so that the engine edits from an outdated copy, and then let a run send the edit. For a
 * version conflict the engine fetches the record's current state and compares: what is already as
 * wanted passes silently, the rest is dropped with a notice. Other tests cover refusals by status
 * or code, edits that depend on a refused one, and a refresh that fails.
 */
#include "engine_fixture.h"

#include <functional>

namespace {

// One row: a change on the service, an edit on the device and the notice the user should see.
struct Rejection {
    const char* name;
    /// What another device did on the service before this device's edit arrives.
    std::function<void(FakeListService&)> elsewhere;
    std::function<void(OfflineSync&)> edit;
    // Empty when nothing was lost, so there is nothing to tell the user.
    std::optional<QString> notice;
};

// Fetches the item from the engine at the moment of the call, so it carries the version the device
// knows, which is behind the service's in most rows.
ListItem milk(OfflineSync& engine)
{
    return engine.itemsFor("1").front();
}

} // namespace

TEST_F(EngineTest, EveryRefusalEndsInItsDecisionAndNotice)
{
    // Changes made elsewhere raise the record's version, for instance a list from 1 to 2 or an
    // item from 3 to 4, and the edit still carries the lower one. Renaming to the name the service
    // already has, or deleting what is already gone, counts as done and gives no notice. The move
    // to another list is the exception in wording: it shows the service's own "Changed meanwhile."
    const std::vector<Rejection> rows = {
        {"list renamed elsewhere", [](auto& s) { s.lists[0] = {"1", "Month", "owner", 2}; },
         [](auto& e) { e.renameList(e.lists()[0], "Weekend"); },
         "\"Month\" was changed on another device, so your rename was not saved."},
        {"list removed before a rename", [](auto& s) { s.lists.clear(); },
         [](auto& e) { e.renameList(e.lists()[0], "Weekend"); },
         "A list was removed on another device, so your rename was not saved."},
        {"same list name elsewhere", [](auto& s) { s.lists[0] = {"1", "Weekend", "owner", 2}; },
         [](auto& e) { e.renameList(e.lists()[0], "Weekend"); }, std::nullopt},
        {"list changed before a delete", [](auto& s) { s.lists[0] = {"1", "Month", "owner", 2}; },
         [](auto& e) { e.deleteList(e.lists()[0]); },
         "\"Month\" was changed on another device, so it was not deleted."},
        {"list deleted before a delete", [](auto& s) { s.lists.clear(); }, [](auto& e) { e.deleteList(e.lists()[0]); },
         std::nullopt},
        {"item checked off elsewhere too", [](auto& s) { s.items["1"][0].checked = true, s.items["1"][0].version = 4; },
         [](auto& e) { e.setChecked("1", milk(e), true); }, std::nullopt},
        {"item renamed elsewhere", [](auto& s) { s.items["1"][0].name = "Whole milk", s.items["1"][0].version = 4; },
         [](auto& e) { e.setChecked("1", milk(e), true); },
         "\"Whole milk\" was changed on another device, so your change was not saved."},
        {"item removed before a rename", [](auto& s) { s.items["1"].clear(); },
         [](auto& e) { e.renameItem("1", milk(e), "Oat milk"); },
         "An item was removed on another device, so your change was not saved."},
        {"item deleted elsewhere first", [](auto& s) { s.items["1"].clear(); },
         [](auto& e) { e.deleteItem("1", milk(e)); }, std::nullopt},
        {"item changed before a delete", [](auto& s) { s.items["1"][0].version = 4; },
         [](auto& e) { e.deleteItem("1", milk(e)); },
         "An item was changed on another device, so your change was not saved."},
        {"item moved before a move", [](auto& s) { s.items["1"][0].version = 4; },
         [](auto& e) { e.moveItemToList("1", milk(e), "2"); }, "Changed meanwhile."},
        {"store renamed elsewhere", [](auto& s) { s.stores["1"][0] = {"10", "Market", 2, "1"}; },
         [](auto& e) { e.renameStore("1", e.storesFor("1")[0], "Corner"); },
         "\"Market\" was changed on another device, so your rename was not saved."},
        {"same store name elsewhere", [](auto& s) { s.stores["1"][0] = {"10", "Corner", 2, "1"}; },
         [](auto& e) { e.renameStore("1", e.storesFor("1")[0], "Corner"); }, std::nullopt},
        {"store removed before a rename", [](auto& s) { s.stores["1"].clear(); },
         [](auto& e) { e.renameStore("1", e.storesFor("1")[0], "Corner"); },
         "A store was removed on another device, so your rename was not saved."},
        {"store changed before a delete", [](auto& s) { s.stores["1"][0].version = 2; },
         [](auto& e) { e.deleteStore("1", e.storesFor("1")[0]); },
         "A store was changed on another device, so it was not deleted."},
        {"store deleted before a delete", [](auto& s) { s.stores["1"].clear(); },
         [](auto& e) { e.deleteStore("1", e.storesFor("1")[0]); }, std::nullopt},
        {"section renamed elsewhere", [](auto& s) { s.sections["1"][0] = {"20", "10", "Milk bar", 2, "1"}; },
         [](auto& e) { e.renameSection("1", e.sectionsFor("1")[0], "Cheese"); },
         "\"Milk bar\" was changed on another device, so your rename was not saved."},
        {"same section name elsewhere", [](auto& s) { s.sections["1"][0] = {"20", "10", "Cheese", 2, "1"}; },
         [](auto& e) { e.renameSection("1", e.sectionsFor("1")[0], "Cheese"); }, std::nullopt},
        {"section removed before a rename", [](auto& s) { s.sections["1"].clear(); },
         [](auto& e) { e.renameSection("1", e.sectionsFor("1")[0], "Cheese"); },
         "A section was removed on another device, so your rename was not saved."},
    };
    for (const Rejection& row : rows) {
        SCOPED_TRACE(row.name);
        // Repeated by hand for each row, as the framework calls it just once for the whole test.
        SetUp();
        auto engine = started();
        // The order matters: after the start, so the device does not know of the change, and
        // before the edit, so the edit is outdated when it arrives.
        row.elsewhere(*service);
        row.edit(*engine);
        syncNow(*engine);
        EXPECT_EQ(engine->notice(), row.notice);
        EXPECT_EQ(engine->pendingCount(), 0);
        EXPECT_FALSE(engine->offline());
        // After the run's pull the copy is the service's.
        EXPECT_EQ(engine->lists(), service->lists);
        // Rows that clear the lists leave the fake's items and stores in place, while the engine
        // drops those of a list that is gone. The two would differ, so they are compared only
        // while the list exists.
        if (!service->lists.empty()) {
            EXPECT_EQ(engine->itemsFor("1"), service->items.at("1"));
            EXPECT_EQ(engine->storesFor("1"), service->stores.at("1"));
        }
        engine->dispose();
        settle();
        // Replaces what the row changed. The preferences come first because the cache is built on
        // them.
        prefs = std::make_shared<MemoryPreferencesStore>();
        cache = std::make_shared<SharedPrefsCacheStore>(*prefs, clock);
        service = std::make_shared<FakeListService>();
    }
}

TEST_F(EngineTest, MatchingCheckOffMovesTheQueuedLaterChangeToTheNewVersion)
{
    auto engine = started();
    // The same check-off made by another device, which took the item from version 3 to 4.
    service->items["1"][0].checked = true;
    service->items["1"][0].version = 4;
    service->hold();
    engine->setChecked("1", milk(*engine), true);
    writeDue();
    // Queued with version 3, like the check-off that is about to be refused.
    engine->renameItem("1", milk(*engine), "Oat milk"); // queued while the check-off is out
    service->release();
    settle();
    EXPECT_EQ(engine->notice(), std::nullopt);
    // The check-off turns out to be done already, so the device knows version 4 and the waiting
    // rename moves to it. With version 3 it would be refused as well, and the new name would be
    // lost.
    EXPECT_EQ(service->count(R"(updateItem 1 7 {"name":"Oat milk","version":4})"), 1);
    EXPECT_EQ(service->items["1"][0].name, "Oat milk");
}

TEST_F(EngineTest, StoreLimitDropsTheStoreAndWhatWasPutInIt)
{
    // The rows build on each other: the store alone, a section in it, and an item in that section.
    // An item without a section is not among them.
    struct Row {
        bool section; // a section was created in the new store
        bool item; // and an item placed into it
        QString notice; // the last sentence of the run
    };
    const std::vector<Row> rows = {
        {false, false, "Could not add \"Corner\": A list holds at most 100 stores."},
        {true, false, "A store could not be saved, so a section was dropped."},
        {true, true, "A store or section could not be saved, so an item move was dropped."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.notice.toStdString());
        SetUp();
        service->calls.clear();
        auto engine = started();
        // The code decides here, not the status: the observer test gets the same wording with a
        // 409.
        service->failNext("addStore", 403, "store_count_limit", "A list holds at most 100 stores.");
        service->hold();
        engine->createStore("1", "Corner");
        writeDue(); // stored, the store goes out; what follows is queued behind it
        // The add is out and unanswered, so this is still the local id. What is queued with it has
        // no store to go to once the add is refused.
        const QString store = engine->storesFor("1").back().id;
        if (row.section) {
            engine->addItem("1", "Eggs", QString("Fresh"), store);
            // Deleting the item before it was sent takes its add and its placement out of the
            // queue and leaves the section, which gives the middle row.
            if (!row.item)
                engine->deleteItem("1", item(*engine, "Eggs"));
        }
        service->release();
        settle();
        // Each dropped operation replaces the notice, so the last one in the queue decides: store,
        // then section, then item move.
        EXPECT_EQ(engine->notice(), row.notice);
        EXPECT_EQ(service->count("addSection"), 0);
        EXPECT_EQ(service->count("updateItem"), 0);
        // The item itself does not need the store. It is still added, and just its placement is
        // dropped.
        EXPECT_EQ(service->count("addItem 1 Eggs"), row.item ? 1 : 0);
        EXPECT_EQ(engine->storesFor("1").size(), 1u); // the new store is gone
        EXPECT_EQ(engine->pendingCount(), 0);
        // The item must not keep the id of a store that was never made.
        if (row.item) {
            EXPECT_EQ(item(*engine, "Eggs").storeId, std::nullopt);
        }
        engine->dispose();
        settle();
        prefs = std::make_shared<MemoryPreferencesStore>();
        cache = std::make_shared<SharedPrefsCacheStore>(*prefs, clock);
        service = std::make_shared<FakeListService>();
    }
}

TEST_F(EngineTest, RefusalWhoseRefreshCannotReachTheServiceStaysAtTheHead)
{
    auto engine = started();
    // Raises the version and keeps the name, so the rename is refused as outdated.
    service->items["1"][0].version = 4;
    engine->renameItem("1", milk(*engine), "Oat milk");
    // The update is refused first, and the fetch that should settle the matter then fails without
    // a connection.
    service->failNext("fetchItems", 0);
    syncNow(*engine);
    EXPECT_TRUE(engine->offline());
    EXPECT_EQ(engine->notice(), std::nullopt);
    // Undecided, so the operation stays queued and the new name stays visible; no notice is given,
    // because nothing has been lost yet.
    ASSERT_EQ(engine->pendingCount(), 1);
    EXPECT_EQ(milk(*engine).name, "Oat milk");

    // Refused again once the service is back, and decided then.
    syncNow(*engine);
    EXPECT_FALSE(engine->offline());
    EXPECT_EQ(engine->pendingCount(), 0);
    EXPECT_EQ(engine->notice(), QString("\"Milk\" was changed on another device, so your change was not saved."));
}

TEST_F(EngineTest, OtherRefusalsShowTheServiceMessage)
{
    auto engine = started();
    // Neither a version conflict nor the store limit, so the service's sentence is shown as it is
    // and the store is dropped.
    service->failNext("addStore", 422, "invalid_name", "That name cannot be used.");
    engine->createStore("1", "Corner");
    syncNow(*engine);
    EXPECT_EQ(engine->notice(), QString("That name cannot be used."));
    engine->dismissNotice();

    service->failNext("renameStore", 400, "bad", "Names must be shorter.");
    // The refused store is gone again, so the first store is the one that was there from the
    // start.
    engine->renameStore("1", engine->storesFor("1")[0], "Corner");
    syncNow(*engine);
    EXPECT_EQ(engine->notice(), QString("Names must be shorter."));
    EXPECT_EQ(service->count("fetchStores"), 0); // no refresh for other statuses
}

TEST_F(EngineTest, ChangeToAListDeletedElsewhereIsDroppedAndLaterEditsAreSent)
{
    // A second list gives the later edit a place that still exists.
    service->lists.push_back(ShoppingList{"2", "Party", "owner", 1});
    auto engine = started();
    // Another device deletes list 1: the service now refuses the list and everything in it.
    service->lists.erase(service->lists.begin());
    service->items.erase("1");
    service->stores.erase("1");
    service->sections.erase("1");
    // The list id is part of the match, so calls for list 2 are answered normally. The refresh
    // gets a 404 too, which has to be read as "the item is gone" and not as a failure that keeps
    // the operation in the queue.
    service->failNext("updateItem 1 ", 404, "list_not_found", "This list no longer exists.");
    service->failNext("fetchItems 1", 404, "list_not_found", "This list no longer exists.");
    engine->setChecked("1", milk(*engine), true);
    engine->createStore("2", "Corner");
    syncNow(*engine);
    EXPECT_EQ(engine->pendingCount(), 0);
    EXPECT_EQ(engine->notice(), "An item was removed on another device, so your change was not saved.");
    // The edit queued behind the refused one was sent in the same run.
    EXPECT_EQ(service->count("addStore 2 Corner"), 1);
    EXPECT_EQ(engine->lists(), service->lists);
}

TEST_F(EngineTest, RefusedOperationStaysPendingAndStoredWhileItsRefusalIsDecided)
{
    auto engine = started();
    service->items["1"][0].version = 4; // changed elsewhere: the check-off is refused
    engine->setChecked("1", milk(*engine), true);
    clock.advance(OfflineSync::editWriteDelay);
    // Handles events only until the refresh has been requested. Settling would run on past the
    // decision, and the state in between is what this test looks at. The limit of 200 rounds keeps
    // it from hanging if the request never comes.
    for (int i = 0; i < 200 && !service->calls.back().startsWith("fetchItems"); ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(service->calls.back().startsWith("fetchItems")); // deciding: the list is fetched again
    // Refused but not decided: the operation still counts as pending.
    EXPECT_EQ(engine->pendingCount(), 1);
    engine->renameList(engine->lists()[0], "Weekend"); // an edit writes a snapshot meanwhile
    // Lets the write delay pass, so the snapshot with the new edit is stored while the decision is
    // still open.
    clock.advance(OfflineSync::editWriteDelay);
    const auto stored = runTask(cache->read("u1"));
    ASSERT_TRUE(stored);
    // The check-off and the list rename. Had the refused operation been taken out of the queue for
    // the time of the decision, this snapshot would hold one, and a restart would lose the
    // check-off without a notice.
    EXPECT_EQ(stored->ops.size(), 2u); // the check-off is still there, should the app stop now
    syncNow(*engine);
    EXPECT_EQ(engine->pendingCount(), 0);
}
