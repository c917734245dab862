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

// Ann signs out with an item she could not send; Bea signs in on the same
// phone. Bea's list gets what was made while nobody was signed in, never Ann's
// item, which reaches Ann's list when she signs in again.
TEST_F(EndToEndTest, AnotherPersonSigningInOnTheSameDeviceGetsOnlyWhatWasMadeWhileNobodyWasSignedIn)
{
    const ShoppingList week = arrangeWeek();
    const ShoppingList home = createList(bea, "Home");
    Device& phone = newDevice(ann);
    phone.start();
    phone.setOnline(false);
    ASSERT_TRUE(phone.engine().addItem(week.id, "Surprise gift"));
    EXPECT_FALSE(phone.signOut()); // the warning: an edit was not sent

    phone.startAsGuest();
    ASSERT_TRUE(phone.engine().addItem(week.id, "Batteries"));

    phone.setOnline(true);
    phone.signInAs(service->login(bea.email));
    phone.sync();
    EXPECT_TRUE(phone.hasItem(home.id, "Batteries"));
    EXPECT_FALSE(phone.hasItem(home.id, "Surprise gift"));
    EXPECT_EQ(phone.notices(), std::vector<QString>{});
    EXPECT_SAME_AS_SERVICE(phone);

    EXPECT_TRUE(phone.signOut());
    phone.signInAs(service->login(ann.email));
    phone.sync();
    EXPECT_TRUE(phone.hasItem(week.id, "Surprise gift"));
    EXPECT_FALSE(phone.hasItem(week.id, "Batteries"));
    EXPECT_SAME_AS_SERVICE(phone);
}

} // namespace
