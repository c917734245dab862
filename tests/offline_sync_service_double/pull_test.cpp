/*
 * Checks what the answers to a pull do to the device's copy. A full answer replaces it, an
 * incremental one is merged by id, and a failed or malformed one leaves it alone. The tests put
 * answers into the fake service's changes, trigger a pull by syncing or by moving the clock, and
 * then look at the engine and, where lists go away, at the stored snapshot too. One test also
 * follows the delay until the next pull.
 */
#include "engine_fixture.h"

using namespace std::chrono_literals;

namespace {

// Items start at version 1, so a test can tell one that an answer left alone.
ListItem row(const QString& id, const QString& listId, const QString& name, bool checked = false)
{
    return ListItem{.id = id, .listId = listId, .name = name, .checked = checked, .version = 1};
}

// Keeps the order, so comparing ids also checks the sorting.
std::vector<QString> idsOf(const std::vector<ListItem>& items)
{
    std::vector<QString> ids;
    for (const auto& i : items)
        ids.push_back(i.id);
    return ids;
}

// Without further fields this is an answer with nothing new; the tests fill in items, stores or
// removals as needed.
SyncChanges incremental(qint64 version)
{
    SyncChanges c;
    c.version = version;
    return c;
}

} // namespace

TEST_F(EngineTest, FullAnswerReplacesEverythingAndDropsListsThatAreGone)
{
    // Added before the start, so the first pull brings the list to the device.
    service->lists.push_back({"2", "Party", "owner", 1});
    service->items["2"] = {row("30", "2", "Cake")};
    auto engine = started();
    ASSERT_EQ(engine->lists().size(), 2u);
    ASSERT_EQ(engine->itemsFor("2").size(), 1u);

    std::erase_if(service->lists, [](const ShoppingList& l) { return l.id == "2"; });
    service->items.erase("2");
    syncNow(*engine);
    EXPECT_EQ(engine->lists(), service->lists);
    EXPECT_TRUE(engine->itemsFor("2").empty());
    // The stored snapshot is checked as well, since a later start reads it. The key itself has to
    // be gone, not just its items.
    const CacheSnapshot saved = *runTask(cache->read("u1"));
    EXPECT_FALSE(saved.items.contains("2"));
}

TEST_F(EngineTest, IncrementalAnswerMergesByIdAndResortsUncheckedFirst)
{
    service->items["1"] = {row("5", "1", "Apples"), row("7", "1", "Milk"), row("9", "1", "Tea")};
    auto engine = started();
    SyncChanges c = incremental(50);
    c.items = {row("5", "1", "Apples", true), row("6", "1", "Bread")};
    service->changes.push_back(c);
    syncNow(*engine);
    // Bread (6) is inserted, and Milk (7) and Tea (9), which the answer does not mention, stay.
    // Apples (5) is now checked and moves from first to last.
    EXPECT_EQ(idsOf(engine->itemsFor("1")), (std::vector<QString>{"6", "7", "9", "5"}));
    EXPECT_EQ(item(*engine, "Milk").version, 1);

    // The next pull asks from the answer's version.
    service->changes.push_back(incremental(51));
    syncNow(*engine);
    EXPECT_EQ(service->calls.back(), "fetchChanges 50");
}

TEST_F(EngineTest, RemovalsMatchKindListAndId)
{
    service->lists.push_back({"3", "Other", "owner", 1});
    service->items["1"] = {row("7", "1", "Milk")};
    // Id 7 is shared by an item in list 1, an item in list 3 and a store in list 3, so matching by
    // id alone would remove too much.
    service->items["3"] = {row("7", "3", "Also 7"), row("8", "3", "Jam")};
    service->stores["3"] = {Store{"7", "Shop", 1, "3"}};
    auto engine = started();

    SyncChanges c = incremental(60);
    // Only the first entry has a match, item 7 of list 3. The second has the id of an item but
    // names a section.
    c.removed = {RemovedEntity{"item", "7", QString("3")}, RemovedEntity{"section", "8", QString("3")},
                 RemovedEntity{"item", "8", std::nullopt}};
    service->changes.push_back(c);
    syncNow(*engine);
    EXPECT_EQ(idsOf(engine->itemsFor("1")), std::vector<QString>{"7"});
    EXPECT_EQ(idsOf(engine->itemsFor("3")), std::vector<QString>{"8"}); // no list id: matches nothing
    EXPECT_EQ(engine->storesFor("3").size(), 1u); // an item removal is not a store removal

    SyncChanges gone = incremental(61);
    // The same answer brings an item for the list it removes; the removal has to win, or the item
    // would be left without a list.
    gone.items = {row("40", "3", "Late")};
    gone.removed = {RemovedEntity{"list", "3", std::nullopt}};
    service->changes.push_back(gone);
    syncNow(*engine);
    EXPECT_EQ(engine->lists().size(), 1u);
    EXPECT_TRUE(engine->itemsFor("3").empty());
    EXPECT_TRUE(engine->storesFor("3").empty());
    const CacheSnapshot saved = *runTask(cache->read("u1"));
    EXPECT_FALSE(saved.items.contains("3"));
    EXPECT_FALSE(saved.stores.contains("3"));
}

TEST_F(EngineTest, StoresWithoutAListAreFiledUnderTheEmptyListId)
{
    auto engine = started();
    SyncChanges c = incremental(70);
    c.stores = {Store{"90", "Nowhere", 1, std::nullopt}};
    c.sections = {Section{"91", "90", "Aisle", 1, std::nullopt}};
    service->changes.push_back(c);
    syncNow(*engine);
    // List 1 keeps its own store; the one without a list is not mixed in.
    EXPECT_EQ(engine->storesFor("1").size(), 1u);
    ASSERT_EQ(engine->storesFor("").size(), 1u);
    EXPECT_EQ(engine->storesFor("")[0].id, "90");
    EXPECT_EQ(engine->sectionsFor("")[0].id, "91");
}

TEST_F(EngineTest, RecoveryFromAFailedPullCountsAsAChange)
{
    // The last argument is the delay after a pull that changed something. After one that changed
    // nothing, or failed, the next pull is 30 seconds away.
    auto engine = started("u1", nullptr, 20s);
    // The whole vector is compared, so a second timer left running would fail the test too.
    EXPECT_EQ(clock.pendingDelays(), std::vector<std::chrono::milliseconds>{20s}); // the full answer changed

    service->failNext("fetchChanges", 0, "network", "Could not reach the server. Check your connection.");
    clock.advance(20s);
    settle();
    EXPECT_TRUE(engine->offline());
    EXPECT_EQ(engine->lastError(), QString("Could not reach the server. Check your connection."));
    EXPECT_EQ(clock.pendingDelays(), std::vector<std::chrono::milliseconds>{30s});
    EXPECT_EQ(engine->lists().size(), 1u); // the copy is kept

    // The answer is empty, but it ends a failure, so the delay is the short one. The next empty
    // answer follows a success and gets 30 seconds.
    service->changes.push_back(incremental(80)); // nothing new
    clock.advance(30s);
    settle();
    EXPECT_FALSE(engine->offline());
    EXPECT_EQ(engine->lastError(), std::nullopt);
    EXPECT_EQ(clock.pendingDelays(), std::vector<std::chrono::milliseconds>{20s});

    service->changes.push_back(incremental(81));
    clock.advance(20s);
    settle();
    EXPECT_EQ(clock.pendingDelays(), std::vector<std::chrono::milliseconds>{30s});

    // A refusal other than a lost connection clears the offline flag but keeps the message.
    service->failNext("fetchChanges", 503, "unavailable", "Try again later.");
    clock.advance(30s);
    settle();
    EXPECT_FALSE(engine->offline());
    EXPECT_EQ(engine->lastError(), QString("Try again later."));
    engine->dispose();
}

TEST_F(EngineTest, MalformedAnswerEndsTheRunWithoutChangingTheCopy)
{
    auto engine = started();
    // Status -1 makes the fake fail with an unexpected error rather than a refusal; its text is
    // shown behind "Sync failed: ".
    service->failNext("fetchChanges", -1, "", "Missing key \"version\"");
    syncNow(*engine);
    EXPECT_EQ(engine->lastError(), QString("Sync failed: Missing key \"version\""));
    EXPECT_EQ(engine->itemsFor("1").size(), 1u);
}
