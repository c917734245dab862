// Items moved between lists, seen by the owner's other device and by a
// person who shares only one of the lists.
#include "e2e/e2e_fixture.h"

namespace {

// Runs in two rounds: first edits made offline meet a move that has already reached the service,
// then the item travels back to the shared list.
TEST_F(EndToEndTest, ItemsMovedBetweenListsLeaveAndReachEveryDeviceThatSeesThem)
{
    const ShoppingList week = arrangeWeek();
    const ShoppingList party = createList(ann, "Party");
    share(ann, week.id, bea);
    Device& phone = newDevice(ann);
    Device& laptop = newDevice(ann);
    Device& beas = newDevice(bea);
    phone.start();
    laptop.start();
    beas.start();
    // Bea sees "Week" alone, so an item moved to "Party" is simply gone for her.
    ASSERT_EQ(beas.engine().lists().size(), 1u);
    // Both go offline after `start()`, so they still hold "Milk" and "Bread" in "Week" when the
    // phone moves them.
    laptop.setOnline(false);
    beas.setOnline(false);

    // The phone moves two items to the party; offline, the laptop renames one
    // of them and Bea checks off the other.
    phone.engine().moveItemToList(week.id, phone.item(week.id, "Milk"), party.id);
    phone.engine().moveItemToList(week.id, phone.item(week.id, "Bread"), party.id);
    // The move has to reach the service before the others reconnect; otherwise their edits would
    // arrive first and be accepted.
    phone.sync();
    EXPECT_FALSE(phone.hasItem(week.id, "Milk"));
    EXPECT_TRUE(phone.hasItem(party.id, "Milk"));
    EXPECT_EQ(phone.item(party.id, "Milk").storeId, std::nullopt); // stores belong to the list left
    // The laptop's copy predates the move, so this edit is queued against "Week", not "Party".
    laptop.engine().renameItem(week.id, laptop.item(week.id, "Milk"), "Oat milk");
    beas.engine().setChecked(week.id, beas.item(week.id, "Bread"), true);

    laptop.setOnline(true);
    laptop.sync();
    beas.setOnline(true);
    beas.sync();
    // Both devices get the same text, although the laptop can see "Party": an edit made against
    // the old list does not follow the item to its new one.
    const QString removed = QStringLiteral("An item was removed on another device, so your change was not saved.");
    EXPECT_EQ(laptop.notices(), std::vector<QString>{removed});
    EXPECT_EQ(beas.notices(), std::vector<QString>{removed});
    EXPECT_FALSE(beas.hasItem(week.id, "Bread"));
    // Bea's check-off was dropped, so "Bread" arrives in "Party" unchecked.
    EXPECT_EQ(laptop.item(party.id, "Bread").checked, false);
    EXPECT_SAME_AS_SERVICE(phone);
    EXPECT_SAME_AS_SERVICE(laptop);
    EXPECT_SAME_AS_SERVICE(beas);

    // Moved back, the item reaches Bea again, with the changes made meanwhile.
    laptop.engine().renameItem(party.id, laptop.item(party.id, "Milk"), "Oat milk");
    // Looked up under the new name, because the rename shows on the device before any sync.
    laptop.engine().moveItemToList(party.id, laptop.item(party.id, "Oat milk"), week.id);
    // The laptop syncs first, so that the other two find the move on the service when they fetch.
    laptop.sync();
    beas.sync();
    phone.sync();
    EXPECT_TRUE(beas.hasItem(week.id, "Oat milk"));
    EXPECT_FALSE(phone.hasItem(party.id, "Oat milk"));
    EXPECT_SAME_AS_SERVICE(phone);
    EXPECT_SAME_AS_SERVICE(laptop);
    EXPECT_SAME_AS_SERVICE(beas);
}

// Bea's own list is not shared with Ann, so Ann's phone sees the item leave "Week" without seeing
// where it went.
TEST_F(EndToEndTest, AMemberMovesAnItemIntoTheirOwnListAndTheOwnerSeesItGo)
{
    const ShoppingList week = arrangeWeek();
    share(ann, week.id, bea);
    const ShoppingList beasShop = createList(bea, "Bea's shop");
    Device& phone = newDevice(ann);
    Device& beas = newDevice(bea);
    phone.start();
    beas.start();

    beas.engine().moveItemToList(week.id, beas.item(week.id, "Eggs"), beasShop.id);
    // Bea's sync comes before the phone's, which would otherwise fetch "Week" with "Eggs" still in
    // it.
    beas.sync();
    phone.sync();
    EXPECT_TRUE(beas.hasItem(beasShop.id, "Eggs"));
    EXPECT_FALSE(phone.hasItem(week.id, "Eggs"));
    EXPECT_SAME_AS_SERVICE(phone);
    EXPECT_SAME_AS_SERVICE(beas);
}

TEST_F(EndToEndTest, EditsMadeOfflineBeforeAMoveToAnotherListArriveWithTheItem)
{
    const ShoppingList week = arrangeWeek();
    const ShoppingList party = createList(ann, "Party");
    Device& phone = newDevice(ann);
    phone.start();
    phone.setOnline(false);

    // Each step looks the item up again by its current name, so every edit starts from the state
    // the previous one left; after this line "Milk" is no longer found.
    phone.engine().renameItem(week.id, phone.item(week.id, "Milk"), "Oat milk");
    phone.engine().setNotes(week.id, phone.item(week.id, "Oat milk"), "2 l");
    phone.engine().setChecked(week.id, phone.item(week.id, "Oat milk"), true);
    // Moved last, with three unsent edits ahead of it in "Week". They have to be applied there
    // before the item leaves, or they would be dropped as edits of a removed item.
    phone.engine().moveItemToList(week.id, phone.item(week.id, "Oat milk"), party.id);
    phone.setOnline(true);
    phone.sync();

    const ListItem moved = phone.item(party.id, "Oat milk");
    EXPECT_EQ(moved.notes, QString("2 l"));
    EXPECT_TRUE(moved.checked);
    EXPECT_FALSE(phone.hasItem(week.id, "Oat milk"));
    // No notice means that none of the queued edits was reported as lost.
    EXPECT_TRUE(phone.notices().empty());
    EXPECT_SAME_AS_SERVICE(phone);
}

} // namespace
