// Two devices of one person edit the same record while both are offline, then
// come back one after the other: the second device's edit meets the first
// one's on the service.
#include "e2e/case_name.h"
#include "e2e/e2e_fixture.h"

namespace {

using Edit = std::function<void(Device&, const QString& listId)>;

// One row of the table: two edits of the same arranged list and what the laptop must show after
// losing, or harmlessly repeating, the phone's edit.
struct Race {
    // Also becomes the test's name through caseName, so two rows must still differ once spaces and
    // punctuation are dropped.
    const char* name;
    Edit phone; // reaches the service first
    Edit laptop;
    // Compared as a whole and in order; an empty list demands that the laptop shows no notice at
    // all.
    std::vector<QString> laptopNotices;
    // The default lets a row leave the check out, and the test then skips the call, since calling
    // an empty std::function throws.
    std::function<void(Device&, const QString& listId)> check = {}; // on the laptop, after both synced
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name for a failing case
// instead of the struct's raw bytes.
void PrintTo(const Race& race, std::ostream* out)
{
    *out << race.name;
}

// The lambda copies both names, because it runs long after the temporaries passed in races() are
// gone. The item is looked up when the edit runs, so each device edits the record as it holds it
// at that moment.
Edit renameItem(const QString& from, const QString& to)
{
    return [=](Device& d, const QString& listId) { d.engine().renameItem(listId, d.item(listId, from), to); };
}
Edit checkItem(const QString& name)
{
    return [=](Device& d, const QString& listId) { d.engine().setChecked(listId, d.item(listId, name), true); };
}
Edit deleteItem(const QString& name)
{
    return [=](Device& d, const QString& listId) { d.engine().deleteItem(listId, d.item(listId, name)); };
}
Edit renameStore(const QString& to)
{
    return [=](Device& d, const QString& listId) { d.engine().renameStore(listId, d.store(listId, "Shop"), to); };
}
Edit deleteStore()
{
    return [=](Device& d, const QString& listId) { d.engine().deleteStore(listId, d.store(listId, "Shop")); };
}
Edit renameSection(const QString& to)
{
    return [=](Device& d, const QString& listId) { d.engine().renameSection(listId, d.section(listId, "Dairy"), to); };
}
// Finds the list by its arranged name and ignores the id, so it works only while the device still
// shows "Week".
Edit renameList(const QString& to)
{
    return [=](Device& d, const QString&) { d.engine().renameList(d.list("Week"), to); };
}
Edit deleteList()
{
    return [=](Device& d, const QString&) { d.engine().deleteList(d.list("Week")); };
}

const QString notSaved = QStringLiteral(" was changed on another device, so your change was not saved.");
// Used for stores, sections and the list; a refused item rename gets the general wording above.
const QString renameNotSaved = QStringLiteral(" was changed on another device, so your rename was not saved.");

// The phone's edit reaches the service first and stands. A refused laptop edit is reported under
// the name the phone left behind: after "Oat milk" against "Whole milk" the notice quotes "Oat
// milk". Three rows expect no notice, because both devices want the same result: the double
// check-off, the double item deletion and the store renamed alike.
std::vector<Race> races()
{
    return {
        {"both rename an item", renameItem("Milk", "Oat milk"), renameItem("Milk", "Whole milk"),
         {"\"Oat milk\"" + notSaved},
         [](Device& d, const QString& listId) { EXPECT_TRUE(d.hasItem(listId, "Oat milk")); }},
        {"both check off an item", checkItem("Eggs"), checkItem("Eggs"), {},
         [](Device& d, const QString& listId) { EXPECT_TRUE(d.item(listId, "Eggs").checked); }},
        {"notes against a rename",
         [](Device& d, const QString& listId) { d.engine().setNotes(listId, d.item(listId, "Milk"), "2 litres"); },
         renameItem("Milk", "Whole milk"), {"\"Milk\"" + notSaved},
         [](Device& d, const QString& listId) { EXPECT_EQ(d.item(listId, "Milk").notes, "2 litres"); }},
        {"a move out of its section against a check-off",
         [](Device& d, const QString& listId) {
             d.engine().moveItem(listId, d.item(listId, "Milk"), d.store(listId, "Shop").id, std::nullopt, true);
         },
         checkItem("Milk"), {"\"Milk\"" + notSaved},
         [](Device& d, const QString& listId) {
             // The two edits touch different fields, yet the check-off is refused: a conflict
             // concerns the whole item, and fields are not merged.
             EXPECT_FALSE(d.item(listId, "Milk").checked);
             EXPECT_EQ(d.item(listId, "Milk").sectionId, std::nullopt);
         }},
        {"an edit of an item deleted elsewhere", deleteItem("Bread"), renameItem("Bread", "Rye bread"),
         {"An item was removed on another device, so your change was not saved."},
         [](Device& d, const QString& listId) { EXPECT_FALSE(d.hasItem(listId, "Rye bread")); }},
        {"a deletion of an item edited elsewhere", renameItem("Bread", "Rye bread"), deleteItem("Bread"),
         {"An item was changed on another device, so your change was not saved."},
         [](Device& d, const QString& listId) { EXPECT_TRUE(d.hasItem(listId, "Rye bread")); }},
        {"both delete an item", deleteItem("Bread"), deleteItem("Bread"), {}},
        {"both rename a store", renameStore("Market"), renameStore("Grocer"), {"\"Market\"" + renameNotSaved}},
        {"both rename a store alike", renameStore("Market"), renameStore("Market"), {}},
        {"a store rename against its deletion", deleteStore(), renameStore("Grocer"),
         {"A store was removed on another device, so your rename was not saved."},
         [](Device& d, const QString& listId) {
             // Shop was the only store, so none is left. Milk outlives it and merely loses its
             // filing.
             EXPECT_TRUE(d.engine().storesFor(listId).empty());
             EXPECT_EQ(d.item(listId, "Milk").storeId, std::nullopt);
         }},
        {"a store deletion against its rename", renameStore("Market"), deleteStore(),
         {"A store was changed on another device, so it was not deleted."},
         [](Device& d, const QString& listId) { EXPECT_EQ(d.item(listId, "Milk").storeId, d.store(listId, "Market").id); }},
        {"both rename a section", renameSection("Chilled"), renameSection("Fridge"),
         {"\"Chilled\"" + renameNotSaved}},
        {"both rename the list", renameList("Weekend"), renameList("Weekly"), {"\"Weekend\"" + renameNotSaved}},
        {"a list rename against the list's deletion", deleteList(), renameList("Weekly"),
         {"A list was removed on another device, so your rename was not saved."},
         [](Device& d, const QString&) { EXPECT_TRUE(d.engine().lists().empty()); }},
        {"a list deletion against its rename", renameList("Weekend"), deleteList(),
         {"\"Weekend\" was changed on another device, so it was not deleted."},
         [](Device& d, const QString& listId) {
             // The refused deletion leaves the list in place under the phone's name, with the same
             // id and its Milk, Eggs and Bread.
             EXPECT_EQ(d.list("Weekend").id, listId);
             EXPECT_EQ(d.engine().itemsFor(listId).size(), 3u);
         }},
    };
}

// EndToEndTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class ConcurrentEditsTest : public EndToEndTest, public ::testing::WithParamInterface<Race> {};

TEST_P(ConcurrentEditsTest, BothDevicesEndAsTheServiceWithTheDocumentedNotice)
{
    const Race& race = GetParam();
    // The list has to exist before the devices start, so that both fetch the same state in their
    // first run and edit from it.
    const QString listId = arrangeWeek().id;
    Device& phone = newDevice(ann);
    Device& laptop = newDevice(ann);
    phone.start();
    laptop.start();
    phone.setOnline(false);
    laptop.setOnline(false);

    race.phone(phone, listId);
    race.laptop(laptop, listId);
    // These runs happen with the connection cut. They let each engine finish its attempt and
    // notice that it is offline.
    phone.sync();
    laptop.sync();
    // Shows that both engines know they are cut off, so neither edit has slipped through before
    // the order below is set.
    ASSERT_TRUE(phone.engine().offline());
    ASSERT_TRUE(laptop.engine().offline());
    // The phone reconnects and finishes its run while the laptop is still cut off; this order
    // decides whose edit stands.
    phone.setOnline(true);
    phone.sync();
    laptop.setOnline(true);
    laptop.sync();
    // Lets the phone fetch anything the laptop's run changed before both are compared with the
    // service.
    phone.sync();

    EXPECT_TRUE(phone.notices().empty());
    EXPECT_EQ(laptop.notices(), race.laptopNotices);
    if (race.check)
        race.check(laptop, listId);
    EXPECT_SAME_AS_SERVICE(phone);
    EXPECT_SAME_AS_SERVICE(laptop);
}

// GoogleTest accepts only letters, digits and underscores here. An apostrophe starts a new word
// too, so "the list's deletion" ends as "TheListSDeletion".
INSTANTIATE_TEST_SUITE_P(Races, ConcurrentEditsTest, ::testing::ValuesIn(races()),
                         [](const ::testing::TestParamInfo<Race>& info) { return caseName(info.param.name); });

} // namespace
