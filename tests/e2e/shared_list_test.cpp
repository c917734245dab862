// Two people on one shared list: the owner's devices and a member's device
// editing offline meet on the service.
#include "e2e/e2e_fixture.h"

namespace {

TEST_F(EndToEndTest, OfflineEditsOfTwoPeopleOnASharedListMeetOnTheService)
{
    const ShoppingList week = arrangeWeek();
    share(ann, week.id, bea);
    Device& phone = newDevice(ann);
    Device& beas = newDevice(bea);
    phone.start();
    beas.start();
    ASSERT_EQ(beas.list("Week").role, "member");
    phone.setOnline(false);
    beas.setOnline(false);

    phone.engine().renameItem(week.id, phone.item(week.id, "Milk"), "Oat milk");
    beas.engine().setChecked(week.id, beas.item(week.id, "Milk"), true);
    ASSERT_TRUE(beas.engine().addItem(week.id, "Jam"));
    beas.engine().setChecked(week.id, beas.item(week.id, "Eggs"), true);
    phone.sync();
    beas.sync();

    phone.setOnline(true);
    phone.sync();
    beas.setOnline(true);
    beas.sync();
    phone.sync();
    EXPECT_EQ(beas.notices(),
              std::vector<QString>{"\"Oat milk\" was changed on another device, so your change was not saved."});
    EXPECT_TRUE(phone.hasItem(week.id, "Jam"));
    EXPECT_TRUE(phone.item(week.id, "Eggs").checked);
    EXPECT_FALSE(phone.item(week.id, "Oat milk").checked);
    EXPECT_SAME_AS_SERVICE(phone);
    EXPECT_SAME_AS_SERVICE(beas);
}

TEST_F(EndToEndTest, TheOwnerDeletesASharedListWhileAMemberEditsItOffline)
{
    const ShoppingList week = arrangeWeek();
    share(ann, week.id, bea);
    const ShoppingList beasOwn = createList(bea, "Bea's shop");
    Device& phone = newDevice(ann);
    Device& beas = newDevice(bea);
    phone.start();
    beas.start();
    beas.setOnline(false);

    beas.engine().renameItem(week.id, beas.item(week.id, "Eggs"), "Brown eggs");
    ASSERT_TRUE(beas.engine().addItem(week.id, "Jam"));
    beas.engine().deleteItem(week.id, beas.item(week.id, "Bread"));
    ASSERT_TRUE(beas.engine().addItem(beasOwn.id, "Tea"));
    beas.sync();
    phone.engine().deleteList(phone.list("Week"));
    phone.sync();

    beas.setOnline(true);
    beas.sync();
    EXPECT_EQ(beas.outcomes(), (std::vector<QString>{
                                   "update dropped: An item was removed on another device, so your change was not saved.",
                                   "add dropped: This list no longer exists.",
                                   "update skipped: the item was never stored", // the new item's filing
                                   "delete already applied",
                                   "addStore applied", // "Tea" goes into the list's first store, "Grocery"
                                   "add applied",
                                   "update applied",
                               }));
    EXPECT_EQ(beas.engine().notice(), "This list no longer exists.");
    EXPECT_EQ(beas.engine().lists().size(), 1u);
    EXPECT_TRUE(beas.hasItem(beasOwn.id, "Tea"));
    EXPECT_SAME_AS_SERVICE(phone);
    EXPECT_SAME_AS_SERVICE(beas);
}

// The owner takes Bea off the list while her device holds an edit of it, changes
// the list, and shares it with her again: her edit is dropped with its notice, the
// list leaves her device, and comes back whole, with what changed meanwhile.
TEST_F(EndToEndTest, AMemberTakenOffASharedListAndAddedAgainGetsTheWholeListBack)
{
    const ShoppingList week = arrangeWeek();
    share(ann, week.id, bea);
    Device& beas = newDevice(bea);
    beas.start();
    beas.setOnline(false);
    beas.engine().renameItem(week.id, beas.item(week.id, "Eggs"), "Brown eggs");
    revoke(ann, week.id, bea);
    addItem(ann, week.id, "Jam");

    beas.setOnline(true);
    beas.sync();
    EXPECT_EQ(beas.notices(),
              std::vector<QString>{"An item was removed on another device, so your change was not saved."});
    EXPECT_TRUE(beas.engine().lists().empty());
    EXPECT_SAME_AS_SERVICE(beas);

    share(ann, week.id, bea);
    beas.sync();
    EXPECT_SAME_AS_SERVICE(beas);
    EXPECT_TRUE(beas.hasItem(week.id, "Jam"));
    EXPECT_TRUE(beas.hasItem(week.id, "Eggs"));
    EXPECT_EQ(beas.engine().storesFor(week.id).size(), 1u);
}

} // namespace
