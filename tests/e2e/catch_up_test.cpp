// A device that was offline while much changed elsewhere catches up with one
// incremental sync, and again from its stored copy after a restart.
#include "e2e/e2e_fixture.h"

namespace {

// The phone's first start has to come before its connection is cut, because that run gives it the
// copy it edits offline. Afterwards a single phone.sync() must both send its two queued edits and
// fetch what the laptop and Bea changed.
TEST_F(EndToEndTest, AnOfflineDeviceCatchesUpWithEverythingThatChangedElsewhere)
{
    const ShoppingList week = arrangeWeek();
    const ShoppingList party = createList(ann, "Party");
    addItem(ann, party.id, "Crisps");
    const ShoppingList beas = createList(bea, "Bea's shop");
    addItem(bea, beas.id, "Flour");
    share(bea, beas.id, ann);
    const ShoppingList beasHouse = createList(bea, "Bea's house");
    addItem(bea, beasHouse.id, "Soap");

    Device& phone = newDevice(ann);
    Device& laptop = newDevice(ann);
    phone.start();
    laptop.start();
    ASSERT_EQ(phone.engine().lists().size(), 3u);
    phone.setOnline(false);

    // The phone, offline, checks off and adds.
    phone.engine().setChecked(week.id, phone.item(week.id, "Bread"), true);
    ASSERT_TRUE(phone.engine().addItem(week.id, "Tea"));

    // The laptop works through a long shopping trip meanwhile.
    for (int n = 1; n <= 40; ++n)
        ASSERT_TRUE(laptop.engine().addItem(week.id, QStringLiteral("Thing %1").arg(n)));
    // Sends the forty additions first, so the check-offs and deletions below act on items the
    // service already holds.
    laptop.sync();
    for (int n = 1; n <= 40; n += 4)
        laptop.engine().setChecked(week.id, laptop.item(week.id, QStringLiteral("Thing %1").arg(n)), true);
    // Deletes Things 2, 10, 18, 26 and 34, five in all. The loop above picks odd numbers (1, 5, up
    // to 37), so no item is both checked off and deleted.
    for (int n = 2; n <= 40; n += 8)
        laptop.engine().deleteItem(week.id, laptop.item(week.id, QStringLiteral("Thing %1").arg(n)));
    laptop.engine().renameItem(week.id, laptop.item(week.id, "Milk"), "Oat milk");
    laptop.engine().renameSection(week.id, laptop.section(week.id, "Dairy"), "Chilled");
    ASSERT_TRUE(laptop.engine().createStore(week.id, "Market"));
    laptop.engine().moveItem(week.id, laptop.item(week.id, "Eggs"), laptop.store(week.id, "Market").id,
                             std::nullopt);
    laptop.engine().deleteList(laptop.list("Party"));
    laptop.sync();
    laptop.engine().deleteStore(week.id, laptop.store(week.id, "Shop"));
    laptop.sync();
    // The laptop's outbox must be empty here; a change arriving after the phone's sync would upset
    // the counts below.
    ASSERT_EQ(laptop.engine().pendingCount(), 0);

    // Bea takes her shop away and shares her house instead.
    revoke(bea, beas.id, ann);
    share(bea, beasHouse.id, ann);
    addItem(bea, beasHouse.id, "Sponges");

    phone.setOnline(true);
    phone.sync();
    // "Tea" was filed under the store the laptop deleted: the service refuses
    // the filing, and the check-off goes through.
    EXPECT_EQ(phone.notices(), std::vector<QString>{"\"Tea\" was changed on another device, so your change was not saved."});
    EXPECT_SAME_AS_SERVICE(phone);
    const auto lists = phone.engine().lists();
    // Three lists at first, minus Party (deleted) and Bea's shop (revoked), plus Bea's house
    // (newly shared), gives two.
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].name, "Week");
    EXPECT_EQ(lists[1].name, "Bea's house");
    EXPECT_EQ(lists[1].role, "member");
    EXPECT_TRUE(phone.item(week.id, "Bread").checked);
    EXPECT_TRUE(phone.hasItem(week.id, "Tea"));
    // Three arranged items, Tea and forty Things, minus the five deleted ones: 39. The rename of
    // Milk and the move of Eggs don't alter the count.
    EXPECT_EQ(phone.engine().itemsFor(week.id).size(), 3u + 1u + 40u - 5u);

    laptop.sync();
    EXPECT_SAME_AS_SERVICE(laptop);
    // The restart builds a new engine over the same preferences file, so this also covers what the
    // catch-up wrote to disk.
    phone.stop();
    phone.start();
    EXPECT_SAME_AS_SERVICE(phone);
}

// The rename in the list that goes away is queued before the check-off in Week, so a rename that
// blocked the outbox would keep the check-off from arriving.
TEST_F(EndToEndTest, AnEditQueuedInAListThatWentAwayDoesNotHoldUpTheRest)
{
    const ShoppingList week = arrangeWeek();
    const ShoppingList beas = createList(bea, "Bea's shop");
    addItem(bea, beas.id, "Flour");
    share(bea, beas.id, ann);
    Device& phone = newDevice(ann);
    phone.start();
    phone.setOnline(false);

    phone.engine().renameItem(beas.id, phone.item(beas.id, "Flour"), "Rye flour");
    phone.engine().setChecked(week.id, phone.item(week.id, "Milk"), true);
    // Goes straight to the service while the phone is cut off, so the phone can learn of it only
    // after reconnecting.
    revoke(bea, beas.id, ann);

    phone.setOnline(true);
    phone.sync();
    EXPECT_EQ(phone.notices(),
              std::vector<QString>{"An item was removed on another device, so your change was not saved."});
    EXPECT_SAME_AS_SERVICE(phone);
    EXPECT_TRUE(phone.item(week.id, "Milk").checked);
    EXPECT_EQ(phone.engine().lists().size(), 1u);
}

} // namespace
