// Data made on a device without an account, or while signed out, reaches the
// service once the person signs in.
#include "e2e/e2e_fixture.h"

namespace {

TEST_F(EndToEndTest, GuestDataIsAdoptedIntoTheFirstListOnSignIn)
{
    const ShoppingList week = arrangeWeek();
    Device& phone = newDevice(ann);
    phone.startAsGuest();
    const QString local = OfflineSync::guestListId;
    ASSERT_TRUE(phone.engine().addItem(local, "Apples")); // into a new store "Grocery"
    ASSERT_TRUE(phone.engine().createStore(local, "Market"));
    ASSERT_TRUE(phone.engine().addItem(local, "Pears", QStringLiteral("Fruit"), phone.store(local, "Market").id));
    phone.engine().setChecked(local, phone.item(local, "Apples"), true);

    phone.start(); // signed in as Ann
    phone.sync();
    EXPECT_EQ(phone.notices(), std::vector<QString>{});
    EXPECT_TRUE(phone.hasItem(week.id, "Apples"));
    EXPECT_EQ(phone.item(week.id, "Pears").sectionId, phone.section(week.id, "Fruit").id);
    EXPECT_EQ(phone.item(week.id, "Pears").storeId, phone.store(week.id, "Market").id);
    EXPECT_SAME_AS_SERVICE(phone);

    // Taken over once: started again, nothing is adopted twice.
    phone.stop();
    phone.start();
    EXPECT_SAME_AS_SERVICE(phone);
}

TEST_F(EndToEndTest, EditsMadeWhileSignedOutReachTheServiceWhenTheSamePersonSignsInAgain)
{
    const ShoppingList week = arrangeWeek();
    Device& phone = newDevice(ann);
    phone.start();
    phone.setOnline(false);
    phone.engine().setChecked(week.id, phone.item(week.id, "Milk"), true);
    EXPECT_FALSE(phone.signOut()); // the check-off could not be sent

    phone.startAsGuest();
    EXPECT_TRUE(phone.item(week.id, "Milk").checked); // the account's data stays on the device
    phone.engine().renameItem(week.id, phone.item(week.id, "Bread"), "Rye bread");

    phone.setOnline(true);
    phone.start();
    phone.sync();
    EXPECT_EQ(phone.notices(), std::vector<QString>{});
    EXPECT_TRUE(phone.item(week.id, "Milk").checked);
    EXPECT_TRUE(phone.hasItem(week.id, "Rye bread"));
    EXPECT_SAME_AS_SERVICE(phone);
}

} // namespace
