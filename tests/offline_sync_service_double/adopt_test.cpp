#include "engine_fixture.h"

namespace {

std::vector<QString> names(const std::vector<ListItem>& items)
{
    std::vector<QString> out;
    for (const auto& i : items)
        out.push_back(i.name);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST_F(EngineTest, GuestDataIsAdoptedIntoTheFirstListOnSignIn)
{
    auto guest = started("guest");
    guest->createStore("local", "Bakery");
    guest->createStore("local", "Market");
    const auto stores = guest->storesFor("local");
    guest->addItem("local", "Milk", QString("Dairy"), stores[1].id);
    guest->addItem("local", "Bread", std::nullopt, stores[0].id);
    guest->addItem("local", "Tea");
    guest->setChecked("local", item(*guest, "Tea", "local"), true);
    guest->dispose();
    settle();

    service->lists.push_back({"5", "Later", "owner", 1}); // the first list by id is "1"
    auto engine = started();
    EXPECT_EQ(service->count("addStore 1 "), 2);
    EXPECT_EQ(service->count("addSection 1 Dairy "), 1);
    EXPECT_EQ(service->count("addItem 1 "), 3);
    EXPECT_EQ(service->count("updateItem 1 "), 3);
    EXPECT_EQ(engine->pendingCount(), 0);
    EXPECT_EQ(names(engine->itemsFor("1")), (std::vector<QString>{"Bread", "Milk", "Milk", "Tea"}));

    const auto storeNamed = [&](const QString& name) {
        for (const auto& s : engine->storesFor("1"))
            if (s.name == name)
                return s.id;
        return QString();
    };
    for (const auto& i : engine->itemsFor("1")) {
        if (i.name == "Milk" && i.id != "7") {
            EXPECT_EQ(i.storeId, storeNamed("Market"));
            EXPECT_EQ(i.sectionId, engine->sectionsFor("1").back().id);
        }
        if (i.name == "Bread") {
            EXPECT_EQ(i.storeId, storeNamed("Bakery"));
        }
        if (i.name == "Tea") {
            EXPECT_TRUE(i.checked);
        }
    }
    EXPECT_EQ(runTask(cache->read("guest")), std::nullopt);
    EXPECT_EQ(engine->notice(), std::nullopt);
}

TEST_F(EngineTest, AdoptionRespectsTheStoreLimitOfTheTargetList)
{
    struct Row {
        int existing;
        int adds;
        std::optional<QString> notice;
    };
    const std::vector<Row> rows = {
        {90, 5, std::nullopt},
        {98, 2, "3 stores from guest mode could not be added, because a list holds at most 100 stores."},
        {96, 4, "1 store from guest mode could not be added, because a list holds at most 100 stores."},
        {100, 0, "5 stores from guest mode could not be added, because a list holds at most 100 stores."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.existing);
        prefs = std::make_shared<MemoryPreferencesStore>();
        cache = std::make_shared<SharedPrefsCacheStore>(*prefs, clock);
        service = std::make_shared<FakeListService>();
        SetUp();
        for (int i = 1; i < r.existing; ++i) // store "10" is already there
            service->stores["1"].push_back(Store{QString::number(1000 + i), "S" + QString::number(i), 1, "1"});

        CacheSnapshot guestData;
        guestData.lists = {ShoppingList{"local", "Shopping List", "owner", 0}};
        for (int i = 0; i < 5; ++i)
            guestData.ops.push_back(std::make_shared<AddStoreOp>("local", clock.now(), QString(31, 'a') + QChar('0' + i),
                                                                 "G" + QString::number(i)));
        runTask(cache->write("guest", guestData));

        auto engine = started();
        EXPECT_EQ(service->count("addStore 1 G"), r.adds);
        EXPECT_EQ(engine->notice(), r.notice);
        engine->dispose();
        settle();
    }
}

TEST_F(EngineTest, SameAccountSigningInAgainKeepsAndPushesTheEditsMadeWhileSignedOut)
{
    auto account = started();
    account->dispose(); // sign-out: the copy goes to the guest slot
    settle();
    EXPECT_EQ(runTask(cache->read("guest"))->owner, QString("u1"));

    auto guest = started("guest");
    ASSERT_EQ(guest->lists().size(), 1u);
    guest->renameItem("1", item(*guest, "Milk"), "Oat milk");
    guest->addItem("1", "Jam");
    guest->dispose();
    settle();
    EXPECT_EQ(runTask(cache->read("guest"))->owner, QString("u1"));
    EXPECT_EQ(service->count("addItem"), 0); // the guest never talks to the service

    const auto from = service->calls.size();
    auto again = started();
    const auto writes = writesSince(from);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0], R"(updateItem 1 7 {"name":"Oat milk","version":3})");
    EXPECT_TRUE(writes[1].startsWith("addItem 1 Jam "));
    EXPECT_TRUE(writes[2].startsWith("updateItem 1 100 "));
    EXPECT_EQ(names(again->itemsFor("1")), (std::vector<QString>{"Jam", "Oat milk"}));
    EXPECT_EQ(runTask(cache->read("guest")), std::nullopt);
}

TEST_F(EngineTest, AnotherAccountAdoptsOnlyTheLocalItemsWithoutPlacements)
{
    auto account = started();
    account->dispose();
    settle();
    auto guest = started("guest");
    guest->addItem("1", "Jam"); // placed into store "10" of user u1's list
    guest->renameItem("1", item(*guest, "Milk"), "Oat milk");
    guest->setChecked("1", item(*guest, "Jam"), true);
    guest->dispose();
    settle();

    auto other = std::make_shared<FakeListService>();
    other->lists = {ShoppingList{"2", "Mine", "owner", 4}};
    auto engine = started("u2", other);
    std::vector<QString> writes;
    for (const auto& c : other->calls)
        if (!c.startsWith("fetch"))
            writes.push_back(c);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_TRUE(writes[0].startsWith("addItem 2 Jam "));
    EXPECT_EQ(writes[1], R"(updateItem 2 100 {"checked":true,"version":1})");
    EXPECT_EQ(service->count("updateItem"), 0); // nothing goes to user u1's list
    EXPECT_EQ(runTask(cache->read("guest")), std::nullopt);
}

// Items the first account added and could not send before signing out are its
// own: they stay out of the next account's list, and reach the first account's
// list when it signs in again.
TEST_F(EngineTest, AnotherAccountNeverAdoptsTheFirstAccountsUnsentItems)
{
    auto account = started();
    for (int i = 0; i < 2; ++i) // the device is offline while signing out
        service->failNext("addItem", 0, "network", "Could not reach the server. Check your connection.");
    account->addItem("1", "Surprise gift");
    EXPECT_FALSE(runTask(account->signOut())); // the warning: not everything was sent
    account->dispose();
    settle();

    auto guest = started("guest");
    guest->addItem("1", "Jam"); // made while nobody is signed in
    guest->dispose();
    settle();

    auto other = std::make_shared<FakeListService>();
    other->lists = {ShoppingList{"2", "Mine", "owner", 4}};
    auto engine = started("u2", other);
    EXPECT_EQ(other->count("addItem 2 Jam "), 1);
    EXPECT_EQ(other->count("addItem 2 Surprise"), 0);
    EXPECT_EQ(names(engine->itemsFor("2")), (std::vector<QString>{"Jam"}));
    engine->dispose();
    settle();

    service->failures.clear(); // back online
    auto back = started();
    EXPECT_EQ(back->pendingCount(), 0);
    EXPECT_EQ(names(service->items["1"]), (std::vector<QString>{"Milk", "Surprise gift"}));
    EXPECT_EQ(service->count("addItem 1 Jam"), 0);
}

// An adopted item with no notes, no check mark and no placement is sent as its
// add alone, without an update that changes nothing.
TEST_F(EngineTest, AdoptedItemsWithNothingToChangeAreSentAsAddsAlone)
{
    auto account = started();
    account->dispose();
    settle();
    auto guest = started("guest");
    guest->addItem("1", "Jam");
    guest->addItem("1", "Tea");
    guest->setNotes("1", item(*guest, "Tea"), QString("green"));
    guest->dispose();
    settle();

    auto other = std::make_shared<FakeListService>();
    other->lists = {ShoppingList{"2", "Mine", "owner", 4}};
    started("u2", other);
    std::vector<QString> writes;
    for (const auto& c : other->calls)
        if (!c.startsWith("fetch"))
            writes.push_back(c);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_TRUE(writes[0].startsWith("addItem 2 Jam "));
    EXPECT_TRUE(writes[1].startsWith("addItem 2 Tea "));
    EXPECT_EQ(writes[2], R"(updateItem 2 101 {"notes":"green","version":1})");
}

TEST_F(EngineTest, GuestWhoAddedNothingLeavesNoPendingAdoption)
{
    auto guest = started("guest");
    guest->dispose();
    settle();
    ASSERT_TRUE(runTask(cache->read("guest")));
    auto engine = started();
    EXPECT_EQ(service->count("add"), 0);
    EXPECT_TRUE(runTask(cache->read("guest"))); // left as it was
}

TEST_F(EngineTest, AdoptionWaitsForASuccessfulPullAndIsNotOverwrittenMeanwhile)
{
    auto guest = started("guest");
    guest->addItem("local", "Tea");
    guest->dispose();
    settle();

    CacheSnapshot cached;
    cached.lists = service->lists; // the account's copy is there, so only the failed pull holds adoption back
    runTask(cache->write("u1", cached));
    service->failNext("fetchChanges", 0, "network", "Could not reach the server. Check your connection.");
    auto engine = started();
    EXPECT_TRUE(engine->offline());
    EXPECT_EQ(service->count("addItem"), 0);
    engine->dispose(); // no copy at sign-out while guest data waits
    settle();
    const auto slot = runTask(cache->read("guest"));
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->owner, std::nullopt);

    auto next = started();
    EXPECT_EQ(service->count("addItem 1 Tea"), 1);
    EXPECT_EQ(runTask(cache->read("guest")), std::nullopt);
}

// An account with no list signs out: the signed-out person works in the device's
// own list, which the service does not know. Signing in again as the same person
// adopts what was made there into the account's first list once it has one,
// instead of sending edits of a list the service has never seen.
TEST_F(EngineTest, EditsInTheDevicesOwnListAreAdoptedWhenAnAccountWithoutListsSignsInAgain)
{
    service->lists.clear();
    service->items.clear();
    service->stores.clear();
    service->sections.clear();
    auto account = started();
    ASSERT_TRUE(account->lists().empty());
    account->dispose();
    settle();
    auto guest = started("guest");
    ASSERT_EQ(guest->lists().front().id, OfflineSync::guestListId);
    guest->createStore("local", "Bakery");
    guest->addItem("local", "Bread", std::nullopt, guest->storesFor("local").front().id);
    guest->addItem("local", "Tea");
    guest->dispose();
    settle();

    // Still without a list: nothing is sent and the data waits.
    auto waiting = started();
    EXPECT_EQ(service->count("add"), 0);
    EXPECT_TRUE(waiting->hasPendingGuest());
    waiting->dispose();
    settle();
    ASSERT_TRUE(runTask(cache->read("guest")));

    // The account gets a list (shared with the person meanwhile).
    service->lists = {ShoppingList{"1", "Week", "member", 1}};
    auto engine = started();
    EXPECT_EQ(service->count("addStore 1 Bakery "), 1);
    EXPECT_EQ(service->count("addItem 1 "), 2);
    for (const QString& call : service->calls)
        EXPECT_FALSE(call.contains(QStringLiteral(" local"))) << call.toStdString();
    EXPECT_EQ(names(engine->itemsFor("1")), (std::vector<QString>{"Bread", "Tea"}));
    EXPECT_EQ(engine->pendingCount(), 0);
    EXPECT_EQ(engine->notice(), std::nullopt);
    EXPECT_EQ(runTask(cache->read("guest")), std::nullopt);
}
