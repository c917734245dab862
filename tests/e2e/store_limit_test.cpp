// A store added offline while the list filled up elsewhere: the service
// refuses it at the limit of 100 stores and the device drops what hung on it.
#include "e2e/e2e_fixture.h"

namespace {

TEST_F(EndToEndTest, AStorePastTheLimitIsRefusedAndWhatHungOnItIsRolledBack)
{
    const ShoppingList week = arrangeWeek();
    for (int n = 2; n <= 98; ++n)
        addStore(ann, week.id, QStringLiteral("Store %1").arg(n));
    Device& phone = newDevice(ann);
    Device& laptop = newDevice(ann);
    phone.start();
    laptop.start();
    ASSERT_EQ(laptop.engine().storesFor(week.id).size(), 98u);
    laptop.setOnline(false);

    // Offline, the laptop adds the 99th store and files things under it.
    ASSERT_TRUE(laptop.engine().createStore(week.id, "Baker"));
    const Store baker = laptop.store(week.id, "Baker");
    laptop.engine().moveItem(week.id, laptop.item(week.id, "Bread"), baker.id, std::nullopt);
    ASSERT_TRUE(laptop.engine().addItem(week.id, "Rolls", QStringLiteral("Counter"), baker.id));
    ASSERT_EQ(laptop.item(week.id, "Rolls").sectionId, laptop.section(week.id, "Counter").id);

    // Meanwhile the phone adds the 99th and somebody else the 100th.
    ASSERT_TRUE(phone.engine().createStore(week.id, "Corner"));
    phone.sync();
    addStore(ann, week.id, "Deli");

    laptop.setOnline(true);
    laptop.sync();
    // The last notice stays shown; every dropped operation had its own.
    EXPECT_EQ(laptop.engine().notice(), "A store or section could not be saved, so an item move was dropped.");
    EXPECT_EQ(laptop.outcomes(), (std::vector<QString>{
                                     "addStore dropped: Could not add \"Baker\": A list can have at most 100 stores.",
                                     "update skipped: A store or section could not be saved, so an item move was dropped.",
                                     "addSection skipped: A store could not be saved, so a section was dropped.",
                                     "add applied",
                                     "update skipped: A store or section could not be saved, so an item move was dropped.",
                                 }));
    EXPECT_EQ(laptop.engine().storesFor(week.id).size(), 100u);
    EXPECT_EQ(laptop.item(week.id, "Bread").storeId, std::nullopt);
    EXPECT_EQ(laptop.item(week.id, "Rolls").storeId, std::nullopt); // the item was added, its filing dropped
    phone.sync();
    EXPECT_SAME_AS_SERVICE(laptop);
    EXPECT_SAME_AS_SERVICE(phone);

    // The device was started again from its stored copy: nothing comes back.
    laptop.stop();
    laptop.start();
    EXPECT_SAME_AS_SERVICE(laptop);
}

} // namespace
