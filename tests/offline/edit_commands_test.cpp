/*
 * Runs the engine's edit commands on a small loaded shop and checks both what its lists, stores,
 * sections and items then look like and which ops wait in the queue. The fixture turns draining
 * off, so the ops stay where queued() can turn them into text. Reads such as itemsFor() already
 * include the queued edits, which lets a test check a command's effect with no service. New ids
 * come from a counting source, so the nth id drawn is lid(n), and the order in which a command
 * draws ids is part of what is checked.
 */
#include "sync_fixture.h"

#include "run_task.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

/// The queue as JSON texts without "at".
std::vector<std::string> queued(const OfflineSync& engine)
{
    std::vector<std::string> out;
    for (const PendingOp* op : engine.outbox().all()) {
        Json json = op->toJson();
        // Erasing the time lets the tests compare against fixed texts.
        json.erase("at");
        out.push_back(json.dump());
    }
    return out;
}

// The nth client id the counting source yields: n padded with zeros to 32 digits, so cid(1) is 31
// zeros and a 1. lid() gives the local id that a record made with it carries until the service
// assigns one.
QString cid(int n) { return QString("%1").arg(n, 32, 10, QChar('0')); }
QString lid(int n) { return localIdFor(cid(n)); }

const UtcTime t0 = UtcTime::fromMillis(1'700'000'000'000);

// Two stores, where Aldi has Dairy and Bakery and Lidl has Fruit. Tests lean on three details:
// Apples was changed last, five seconds after the others; Bread is the one checked item and has
// notes; and the versions differ between the items, so a wrong baseVersion shows in the queue.
CacheSnapshot shop()
{
    CacheSnapshot s;
    s.lists = {ShoppingList{"1", "Week", "owner", 2}};
    s.stores["1"] = {Store{"10", "Aldi", 3, QString("1")}, Store{"11", "Lidl", 1, QString("1")}};
    s.sections["1"] = {Section{"20", "10", "Dairy", 1, QString("1")}, Section{"21", "10", "Bakery", 4, QString("1")},
                       Section{"22", "11", "Fruit", 1, QString("1")}};
    s.items["1"] = {
        ListItem{.id = "30", .listId = "1", .name = "Milk", .checked = false, .version = 5, .updatedAt = t0,
                 .storeId = QString("10"), .sectionId = QString("20")},
        ListItem{.id = "31", .listId = "1", .name = "Apples", .checked = false, .version = 2,
                 .updatedAt = t0 + std::chrono::seconds(5), .storeId = QString("11"), .sectionId = QString("22")},
        ListItem{.id = "32", .listId = "1", .name = "Bread", .notes = QString("rye"), .checked = true, .version = 1,
                 .checkedAt = t0, .updatedAt = t0, .storeId = QString("10"), .sectionId = QString("21")},
    };
    return s;
}

class CommandsTest : public SyncTest {
protected:
    std::shared_ptr<ScriptedSync> engine;
    void SetUp() override
    {
        engine = started("u1", std::chrono::milliseconds(0));
        engine->drain = false;  // keep what the commands queue
        // Loading replaces the queue as well as the data, so a test may load again to start
        // afresh.
        engine->load(shop());
    }
    // Returns a copy of the first match, which does not follow later edits; look the item up again
    // to see their effect. An unknown name fails the test but lets it run on with an empty item.
    ListItem itemNamed(const QString& name) const
    {
        for (const auto& i : engine->itemsFor("1"))
            if (i.name == name)
                return i;
        ADD_FAILURE() << name.toStdString();
        return {};
    }
};

} // namespace

TEST_F(CommandsTest, AddItemFollowsTheLatestChangedItemsStoreAndReusesSections)
{
    EXPECT_EQ(engine->addItem("1", "  "), std::nullopt);
    EXPECT_TRUE(queued(*engine).empty());

    // No store is given, so Pears goes where the latest changed item is: Apples, in store 11. The
    // name is trimmed, and "fruit" finds the section Fruit there despite its case, so no section
    // is made.
    EXPECT_EQ(engine->addItem("1", " Pears ", QString("fruit")), lid(1));
    // An add op carries only the name. The placement follows as an update of the local id, with
    // baseVersion 0 as the service has no version of the item yet.
    EXPECT_THAT(queued(*engine),
                ElementsAre(R"({"type":"add","listId":"1","clientId":")" + cid(1).toStdString() + R"(","name":"Pears"})",
                            R"({"type":"update","listId":"1","itemId":")" + lid(1).toStdString() +
                                R"(","baseVersion":0,"name":null,"notes":null,"checked":null,"placement":{"storeId":"11","sectionId":"22"}})"));

    // A store that is given wins over the latest changed item's. No section there has this name,
    // so one is made first and takes the second id; the item gets its id after that.
    engine->addItem("1", "Cheese", QString("Cheese counter"), QString("10"));
    const auto cheese = itemNamed("Cheese");
    EXPECT_EQ(cheese.storeId, QString("10"));
    EXPECT_EQ(cheese.sectionId, lid(2));
    EXPECT_EQ(engine->sectionsFor("1").back().name, "Cheese counter");
}

TEST_F(CommandsTest, AddItemToAListWithoutStoresCreatesGrocery)
{
    CacheSnapshot empty;
    empty.lists = {ShoppingList{"2", "Empty", "owner", 1}};
    engine->load(empty);
    engine->addItem("2", "Milk");
    // The store must be queued before the item's placement, which refers to it by its local id. It
    // therefore draws the first id and the item the second.
    EXPECT_THAT(queued(*engine),
                ElementsAre(R"({"type":"addStore","listId":"2","clientId":")" + cid(1).toStdString() + R"(","name":"Grocery"})",
                            R"({"type":"add","listId":"2","clientId":")" + cid(2).toStdString() + R"(","name":"Milk"})",
                            R"({"type":"update","listId":"2","itemId":")" + lid(2).toStdString() +
                                R"(","baseVersion":0,"name":null,"notes":null,"checked":null,"placement":{"storeId":")" +
                                lid(1).toStdString() + R"(","sectionId":null}})"));
}

TEST_F(CommandsTest, LimitsRefuseSilently)
{
    CacheSnapshot full = shop();
    auto& items = full.items["1"];
    // Milk and Apples are unchecked, so 998 more make 1000, the most a list may hold. Bread is
    // checked and does not count.
    for (int i = 0; i < 998; ++i)
        items.push_back(ListItem{.id = QString::number(1000 + i), .listId = "1", .name = "x", .checked = false, .version = 1});
    auto& stores = full.stores["1"];
    // With Aldi and Lidl this makes 100 stores, the limit for a list.
    for (int i = 0; i < 98; ++i)
        stores.push_back(Store{QString::number(5000 + i), QString("S%1").arg(i), 1, QString("1")});
    engine->load(full);
    EXPECT_EQ(engine->uncheckedCount("1"), 1000);
    EXPECT_EQ(engine->addItem("1", "One too many"), std::nullopt);
    // Unchecking counts like adding: Bread would be the 1001st unchecked item, so the command is
    // refused.
    engine->setChecked("1", itemNamed("Bread"), false);
    EXPECT_FALSE(engine->createStore("1", "Spar"));
    EXPECT_TRUE(queued(*engine).empty());

    // Checking one off leaves 999, which makes room for one more.
    engine->setChecked("1", itemNamed("Milk"), true);
    EXPECT_EQ(engine->uncheckedCount("1"), 999);
    EXPECT_TRUE(engine->addItem("1", "Now it fits"));
}

TEST_F(CommandsTest, CreateStoreRefusesDuplicatesInAnyCase)
{
    EXPECT_FALSE(engine->createStore("1", "ALDI"));
    EXPECT_FALSE(engine->createStore("1", " "));
    EXPECT_TRUE(engine->createStore("1", " Spar "));
    EXPECT_EQ(engine->storesFor("1").back().name, "Spar");
    // The store it clashes with exists only in the queue so far, so the check must look at the
    // projected stores and not just the loaded ones.
    EXPECT_FALSE(engine->createStore("1", "spar"));
}

TEST_F(CommandsTest, BlankNamesChangeNothing)
{
    // A command that takes a name, wrapped so that all can be tried with the same blanks. The
    // engine is not reloaded between them, as none may leave a trace.
    struct Case {
        const char* name;
        std::function<void(OfflineSync&, const QString& blank)> command;
    };
    // Looks the item up at the time of the call, so each command gets it as it is then.
    const auto apples = [&] { return itemNamed("Apples"); };
    const Case cases[] = {
        {"addItem", [&](OfflineSync& e, const QString& b) { e.addItem("1", b); }},
        {"createStore", [&](OfflineSync& e, const QString& b) { e.createStore("1", b); }},
        {"renameItem", [&](OfflineSync& e, const QString& b) { e.renameItem("1", apples(), b); }},
        {"nameUnknownStore", [&](OfflineSync& e, const QString& b) { e.nameUnknownStore("1", {apples()}, b); }},
        {"sectionUnsectionedItems",
         [&](OfflineSync& e, const QString& b) { e.sectionUnsectionedItems("1", "11", {apples()}, b); }},
        {"renameList", [&](OfflineSync& e, const QString& b) { e.renameList(e.lists()[0], b); }},
        {"renameStore", [&](OfflineSync& e, const QString& b) { e.renameStore("1", e.storesFor("1")[0], b); }},
        {"renameSection", [&](OfflineSync& e, const QString& b) { e.renameSection("1", e.sectionsFor("1")[0], b); }},
        // Undoing a move into a section of store "10" by its name.
        {"restoreItemPlacement",
         [&](OfflineSync& e, const QString& b) { e.restoreItemPlacement("1", apples(), b, QString("10")); }},
    };
    for (const auto& c : cases) {
        // A null string, spaces, and other whitespace: a check for emptiness alone would let the
        // last two through.
        for (const QString& blank : {QString(), QString("   "), QString("\t\n")}) {
            SCOPED_TRACE(std::string(c.name) + " with \"" + blank.toStdString() + "\"");
            const int seen = notifications;
            c.command(*engine, blank);
            EXPECT_TRUE(queued(*engine).empty());
            // A refused command must not notify listeners either, as nothing changed for them to
            // redraw.
            EXPECT_EQ(notifications, seen);
            // Several of the commands would move Apples, the last one to store 10, so staying in
            // 11 shows that the blank name stopped the whole move and not just the naming.
            EXPECT_EQ(itemNamed("Apples").storeId, QString("11"));
        }
    }
}

TEST_F(CommandsTest, CommandsDoNothingBeforeLoading)
{
    // This engine was made but given no snapshot. Commands must then refuse instead of queueing
    // edits against data they have not seen.
    auto fresh = makeEngine("u2", std::chrono::milliseconds(0));
    EXPECT_EQ(fresh->addItem("1", "Milk"), std::nullopt);
    EXPECT_FALSE(fresh->createStore("1", "Aldi"));
    fresh->renameList(ShoppingList{"1", "A", "owner", 1}, "B");
    fresh->deleteList(ShoppingList{"1", "A", "owner", 1});
    EXPECT_EQ(fresh->pendingCount(), 0);
}

TEST_F(CommandsTest, ItemEditsUseTheServiceVersionAndSkipNoChanges)
{
    const auto milk = itemNamed("Milk");
    // Values are compared after trimming, so " Milk " is the same name, blank notes equal no
    // notes, and " rye " equals "rye". None of these may cost an op.
    engine->renameItem("1", milk, " Milk ");
    engine->setChecked("1", milk, false);
    engine->setNotes("1", milk, QString("  "));
    engine->setNotes("1", itemNamed("Bread"), QString(" rye "));
    EXPECT_TRUE(queued(*engine).empty());

    // Both edits of Milk end up in one update with baseVersion 5, the version the service knows,
    // although the second is made with a copy of the item from before the first.
    engine->renameItem("1", milk, "Oat milk");
    engine->setChecked("1", milk, true);
    engine->setNotes("1", itemNamed("Bread"), QString(" "));
    // In an update null means "leave as it is", so clearing notes needs a value of its own: the
    // empty string. In the item itself cleared notes read as absent.
    EXPECT_THAT(queued(*engine),
                ElementsAre(R"({"type":"update","listId":"1","itemId":"30","baseVersion":5,"name":"Oat milk","notes":null,"checked":true})",
                            R"({"type":"update","listId":"1","itemId":"32","baseVersion":1,"name":null,"notes":"","checked":null})"));
    EXPECT_EQ(itemNamed("Bread").notes, std::nullopt);
}

TEST_F(CommandsTest, MovesKeepOrCarryTheSection)
{
    // One move of Milk, which starts in Aldi's Dairy (store 10, section 20). `unsectioned` tells
    // "take it out of its section" from "no section was named"; both leave `section` empty.
    struct Case {
        const char* name;
        std::optional<QString> store;
        std::optional<QString> section;
        bool unsectioned;
        std::optional<QString> expectStore;
        std::optional<QString> expectSection;
        int queuedOps;
    };
    // With no section named, the item keeps its section inside the same store and takes the
    // section's name along to another. Lidl has no Dairy, so that move costs two ops: a new
    // section, lid(1), and the item's update.
    const Case cases[] = {
        {"same place", QString("10"), std::nullopt, false, QString("10"), QString("20"), 0},
        {"other section", QString("10"), QString("21"), false, QString("10"), QString("21"), 1},
        {"unsectioned", QString("10"), std::nullopt, true, QString("10"), std::nullopt, 1},
        {"to a store without that section", QString("11"), std::nullopt, false, QString("11"), lid(1), 2},
        {"to no store", std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, 1},
    };
    for (const auto& c : cases) {
        engine->load(shop());
        engine->moveItem("1", itemNamed("Milk"), c.store, c.section, c.unsectioned);
        EXPECT_EQ(int(queued(*engine).size()), c.queuedOps) << c.name;
        const auto milk = itemNamed("Milk");
        EXPECT_EQ(milk.storeId, c.expectStore) << c.name;
        EXPECT_EQ(milk.sectionId, c.expectSection) << c.name;
        // Starts the ids over, so that the first one drawn in any case is lid(1).
        random = CountingRandom();
    }
    engine->load(shop());
    CacheSnapshot withDairy = shop();
    // Now Lidl has a section of that name in other case, so the move must use 23 and make none.
    withDairy.sections["1"].push_back(Section{"23", "11", "DAIRY", 1, QString("1")});
    engine->load(withDairy);
    engine->moveItem("1", itemNamed("Milk"), QString("11"), std::nullopt);
    EXPECT_EQ(itemNamed("Milk").sectionId, QString("23"));
}

TEST_F(CommandsTest, NewSectionsAndStoresGetNumberedDefaultNames)
{
    // Each call makes a section in store 10. The second finds "New Section 1" taken by the first,
    // still queued, and goes on to 2. Apples also changes store, as a section belongs to one
    // store.
    engine->moveItemToNewSection("1", itemNamed("Milk"), "10");
    engine->moveItemToNewSection("1", itemNamed("Apples"), "10");
    std::vector<QString> names;
    for (const auto& s : engine->sectionsFor("1"))
        names.push_back(s.name);
    EXPECT_THAT(names, ElementsAre("Dairy", "Bakery", "Fruit", "New Section 1", "New Section 2"));
    EXPECT_EQ(itemNamed("Apples").storeId, QString("10"));
    EXPECT_EQ(itemNamed("Apples").sectionId, lid(2));

    // The new store takes id 3. Bread's section name comes along as in any move between stores, so
    // a Bakery is made there with id 4.
    engine->moveItemToNewStore("1", itemNamed("Bread"));
    const auto bread = itemNamed("Bread");
    EXPECT_EQ(engine->storesFor("1").back().name, "New Store 1");
    EXPECT_EQ(bread.storeId, lid(3));
    EXPECT_EQ(engine->sectionsFor("1").back(), (Section{lid(4), lid(3), "Bakery", 0, std::nullopt}));
    EXPECT_EQ(bread.sectionId, lid(4));
    // The lowest free number is used, not one past the highest: with 1 and 3 taken the answer is
    // 2.
    EXPECT_EQ(nextDefaultName("New Store", {"New Store 1", "New Store 3"}), "New Store 2");
}

TEST_F(CommandsTest, MoveToListAndRestorePlacement)
{
    // The op carries the name and notes along with the target list, and the version of the item
    // being moved.
    engine->moveItemToList("1", itemNamed("Bread"), "2");
    EXPECT_THAT(queued(*engine), ElementsAre(R"({"type":"moveToList","listId":"1","itemId":"32","baseVersion":1,)"
                                             R"("targetListId":"2","name":"Bread","notes":"rye"})"));
    // An item that still has only a local id cannot be moved to another list: the call leaves the
    // queue at the length it had after the add.
    const auto local = engine->addItem("1", "New");
    const size_t count = queued(*engine).size();
    for (const auto& i : engine->itemsFor("1"))
        if (i.id == *local)
            engine->moveItemToList("1", i, "2");
    EXPECT_EQ(queued(*engine).size(), count);

    // A placement is restored by section name, in any case, within the given store: "dairy" in
    // store 10 is section 20.
    engine->restoreItemPlacement("1", itemNamed("Apples"), QString("dairy"), QString("10"));
    EXPECT_EQ(itemNamed("Apples").sectionId, QString("20"));
    // Store 99 does not exist, perhaps deleted since, so the item ends up in no store and no
    // section.
    engine->restoreItemPlacement("1", itemNamed("Apples"), QString("Dairy"), QString("99"));
    EXPECT_EQ(itemNamed("Apples").storeId, std::nullopt);
    EXPECT_EQ(itemNamed("Apples").sectionId, std::nullopt);
}

TEST_F(CommandsTest, NamingTheUnknownStoreAndSectioningItems)
{
    CacheSnapshot s = shop();
    s.items["1"].push_back(ListItem{.id = "33", .listId = "1", .name = "Soap", .checked = false, .version = 1});
    engine->load(s);
    // The name fits an existing store in any case, so Soap goes to Lidl and no store is made.
    engine->nameUnknownStore("1", {itemNamed("Soap")}, "lidl");
    EXPECT_EQ(itemNamed("Soap").storeId, QString("11"));
    engine->nameUnknownStore("1", {itemNamed("Soap")}, "Drugstore");
    EXPECT_EQ(itemNamed("Soap").storeId, lid(1));
    // With no items to place, no store may be made. The checks below show it: the next id drawn is
    // still the second, and there are three stores, not four.
    engine->nameUnknownStore("1", {}, "Other");
    engine->sectionUnsectionedItems("1", *itemNamed("Soap").storeId, {itemNamed("Soap")}, "Hygiene");
    EXPECT_EQ(itemNamed("Soap").sectionId, lid(2));
    EXPECT_EQ(engine->storesFor("1").size(), 3u);
}

// Two sections of one store may not share a name, so renaming Bakery to "dairy" moves its
// unchecked items to Dairy instead. Bakery keeps its name, and the checked Bread stays in it.
TEST_F(CommandsTest, RenamingASectionToASiblingsNameMergesUncheckedItems)
{
    CacheSnapshot s = shop();
    s.items["1"].push_back(ListItem{.id = "34", .listId = "1", .name = "Buns", .checked = false, .version = 1,
                                    .storeId = QString("10"), .sectionId = QString("21")});
    engine->load(s);
    const Section bakery = engine->sectionsFor("1")[1];
    engine->renameSection("1", bakery, "dairy");
    EXPECT_EQ(engine->sectionsFor("1")[1].name, "Bakery");
    EXPECT_EQ(itemNamed("Buns").sectionId, QString("20"));
    EXPECT_EQ(itemNamed("Bread").sectionId, QString("21"));

    // No sibling has this name, so this time the section itself is renamed.
    engine->renameSection("1", bakery, "Bread & Buns");
    EXPECT_EQ(engine->sectionsFor("1")[1].name, "Bread & Buns");
}

TEST_F(CommandsTest, ListAndStoreCommandsQueueWithTheRecordsVersion)
{
    const auto list = engine->lists()[0];
    engine->renameList(list, "Week");
    engine->renameList(list, "Weekend");
    engine->renameStore("1", engine->storesFor("1")[0], "Aldi Süd");
    engine->deleteStore("1", engine->storesFor("1")[1]);
    engine->deleteList(list);
    // Deleting the list drops the ops queued for it before, as they would have nothing left to act
    // on. Only the deletion remains, with version 2 from the loaded record.
    EXPECT_THAT(queued(*engine), ElementsAre(R"({"type":"deleteList","listId":"1","baseVersion":2})"));
    EXPECT_TRUE(engine->lists().empty());
}

TEST_F(CommandsTest, StoreDeletionReleasesItsItems)
{
    engine->deleteStore("1", engine->storesFor("1")[0]);
    EXPECT_EQ(itemNamed("Milk").storeId, std::nullopt);
    EXPECT_EQ(itemNamed("Milk").sectionId, std::nullopt);
    // Aldi's Dairy and Bakery go with the store, which leaves Lidl's Fruit.
    EXPECT_EQ(engine->sectionsFor("1").size(), 1u);
}

TEST_F(CommandsTest, StatisticsComeFromTheProjectedItems)
{
    engine->setChecked("1", itemNamed("Milk"), true);
    // Counts are kept under the lower-case name. Bread was checked in the loaded data and Milk
    // only by a queued op, yet both count.
    const auto counts = engine->checkOffCounts();
    EXPECT_EQ(counts.value("milk"), 1);
    EXPECT_EQ(counts.value("bread"), 1);
    // The place holds the store's id but the section's name, and the item's name as it was
    // written.
    EXPECT_EQ(engine->checkedPlaces().value("milk"), (CheckedPlace{QString("10"), QString("Dairy"), "Milk"}));
    EXPECT_EQ(engine->checkHistory().value("milk"), QList<UtcTime>{clock.now()});
    engine->setChecked("1", itemNamed("Milk"), false);
    // Unchecking takes the name out of the counts altogether, rather than leaving it at zero.
    EXPECT_FALSE(engine->checkOffCounts().contains("milk"));
}

TEST_F(CommandsTest, CheckOffCountsFollowTheOrderOfCheckOff)
{
    // Bread was checked off when the copy was made, Apples only now.
    engine->setChecked("1", itemNamed("Apples"), true);
    // Sorting by name would put apples first, so this order can only come from the times of
    // check-off.
    EXPECT_EQ(engine->checkOffCounts().keys(), (QStringList{"bread", "apples"}));
}

TEST_F(CommandsTest, GuestCannotCreateAList)
{
    // A second engine beside the fixture's, for the user id "guest". Creating a list needs the
    // service to assign its id, so the call must throw rather than queue something.
    auto guest = started("guest");
    try {
        runTask(guest->createList("Party"));
        ADD_FAILURE() << "no error";
    } catch (const SyncStateError& e) {
        EXPECT_STREQ(e.what(), "A guest cannot create a list on the server.");
    }
}
