// Stores made on a device while it is offline, and what becomes of the items
// placed into them.
#include "e2e/e2e_fixture.h"

namespace {

// A store made offline and deleted before it was sent never reaches the
// service; the items dragged into it keep every other change made to them and
// arrive in no store, as the device showed them.
TEST_F(EndToEndTest, AStoreMadeAndDeletedOfflineKeepsTheEditsOfTheItemsDraggedIntoIt)
{
    const ShoppingList week = arrangeWeek();
    Device& phone = newDevice(ann);
    phone.start();
    phone.setOnline(false);
    DeviceEngine& engine = phone.engine();
    ASSERT_TRUE(engine.createStore(week.id, "Corner"));
    const Store corner = phone.store(week.id, "Corner");
    engine.moveItem(week.id, phone.item(week.id, "Bread"), corner.id, std::nullopt, true);
    engine.moveItemToNewSection(week.id, phone.item(week.id, "Milk"), corner.id);
    engine.renameItem(week.id, phone.item(week.id, "Bread"), "Rye bread");
    engine.setNotes(week.id, phone.item(week.id, "Milk"), QStringLiteral("2 l"));
    engine.setChecked(week.id, phone.item(week.id, "Milk"), true);
    engine.deleteStore(week.id, corner);

    phone.setOnline(true);
    phone.sync();
    EXPECT_EQ(phone.notices(), std::vector<QString>{});
    EXPECT_EQ(phone.item(week.id, "Rye bread").storeId, std::nullopt);
    const ListItem milk = phone.item(week.id, "Milk");
    EXPECT_EQ(milk.notes, QStringLiteral("2 l"));
    EXPECT_TRUE(milk.checked);
    EXPECT_EQ(milk.storeId, std::nullopt);
    EXPECT_EQ(milk.sectionId, std::nullopt);
    EXPECT_FALSE(phone.hasItem(week.id, "Bread"));
    EXPECT_SAME_AS_SERVICE(phone);
}

} // namespace
