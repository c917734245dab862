// The service applies an operation but its answer is lost on the way back:
// the device sends the operation again after reconnecting, and the service
// sees it twice. Nothing may be made twice, and the user is not told that an
// edit the service holds was lost.
#include "e2e/case_name.h"
#include "e2e/e2e_fixture.h"

namespace {

using Edit = std::function<void(Device&, const ShoppingList& week, const ShoppingList& party)>;

// One row of the table. `edit` runs while the device is offline, `outcomes` is the complete list
// the device must report, in order, and `check` looks at the result once the operation has been
// sent again. `name` labels the row in test names and failure messages.
struct LostAnswer {
    const char* name;
    Edit edit;
    std::vector<QString> outcomes;
    std::function<void(Device&, const ShoppingList& week, const ShoppingList& party)> check;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `LostAnswer`; without it a failure would print the row as raw bytes.
void PrintTo(const LostAnswer& c, std::ostream* out)
{
    *out << c.name;
}

// Counts instead of asking whether the item exists, because an item made twice would still pass a
// plain presence check.
int countNamed(const std::vector<ListItem>& items, const QString& name)
{
    return int(std::count_if(items.begin(), items.end(), [&](const ListItem& i) { return i.name == name; }));
}

// The outcomes differ by kind: the adds are reported as "applied" even when sent again, while the
// renames, deletions, the check-off and the move come back as "already applied". The item add
// expects two outcomes because adding "Tea" queues an update behind the add.
std::vector<LostAnswer> cases()
{
    using L = const ShoppingList&;
    // The store, section and list renames check for version 2 as well as the new name, so a resend
    // that raised the version once more would fail. The two add rows look at the service's own
    // copy through `onService()`, where a duplicate would show.
    return {
        {"an item add", [](Device& d, L week, L) { d.engine().addItem(week.id, "Tea"); }, {"add applied", "update applied"},
         [](Device& d, L week, L) { EXPECT_EQ(countNamed(d.onService().items[week.id], "Tea"), 1); }},
        {"a check-off", [](Device& d, L week, L) { d.engine().setChecked(week.id, d.item(week.id, "Milk"), true); }, {"update already applied"},
         [](Device& d, L week, L) { EXPECT_TRUE(d.item(week.id, "Milk").checked); }},
        {"an item rename",
         [](Device& d, L week, L) { d.engine().renameItem(week.id, d.item(week.id, "Bread"), "Rye bread"); }, {"update already applied"},
         [](Device& d, L week, L) { EXPECT_TRUE(d.hasItem(week.id, "Rye bread")); }},
        {"an item deletion", [](Device& d, L week, L) { d.engine().deleteItem(week.id, d.item(week.id, "Bread")); }, {"delete already applied"},
         [](Device& d, L week, L) { EXPECT_FALSE(d.hasItem(week.id, "Bread")); }},
        {"a move to another list",
         [](Device& d, L week, L party) { d.engine().moveItemToList(week.id, d.item(week.id, "Eggs"), party.id); }, {"moveToList already applied"},
         [](Device& d, L week, L party) {
             // Both lists are checked, since a move that was half done could leave the item in
             // both or in neither.
             EXPECT_FALSE(d.hasItem(week.id, "Eggs"));
             EXPECT_TRUE(d.hasItem(party.id, "Eggs"));
         }},
        {"a store add", [](Device& d, L week, L) { d.engine().createStore(week.id, "Market"); }, {"addStore applied"},
         [](Device& d, L week, L) { EXPECT_EQ(d.onService().stores[week.id].size(), 2u); }},
        {"a store rename",
         [](Device& d, L week, L) { d.engine().renameStore(week.id, d.store(week.id, "Shop"), "Market"); }, {"renameStore already applied"},
         [](Device& d, L week, L) { EXPECT_EQ(d.store(week.id, "Market").version, 2); }},
        {"a store deletion", [](Device& d, L week, L) { d.engine().deleteStore(week.id, d.store(week.id, "Shop")); }, {"deleteStore already applied"},
         [](Device& d, L week, L) { EXPECT_TRUE(d.engine().storesFor(week.id).empty()); }},
        {"a section rename",
         [](Device& d, L week, L) { d.engine().renameSection(week.id, d.section(week.id, "Dairy"), "Chilled"); }, {"renameSection already applied"},
         [](Device& d, L week, L) { EXPECT_EQ(d.section(week.id, "Chilled").version, 2); }},
        {"a list rename", [](Device& d, L, L) { d.engine().renameList(d.list("Week"), "Weekend"); }, {"renameList already applied"},
         [](Device& d, L, L) { EXPECT_EQ(d.list("Weekend").version, 2); }},
        {"a list deletion", [](Device& d, L, L) { d.engine().deleteList(d.list("Party")); }, {"deleteList already applied"},
         [](Device& d, L, L) { EXPECT_EQ(d.engine().lists().size(), 1u); }},
    };
}

class LostAnswerTest : public EndToEndTest, public ::testing::WithParamInterface<LostAnswer> {};

// Each row goes through the same steps: edit offline, lose the answer on the first sync online,
// then sync again.
TEST_P(LostAnswerTest, TheOperationSentAgainChangesNothingMoreAndLosesNothing)
{
    const LostAnswer& lost = GetParam();
    const ShoppingList week = arrangeWeek();
    const ShoppingList party = createList(ann, "Party");
    Device& phone = newDevice(ann);
    phone.start();
    // Going offline before the edit keeps the operation queued until the fault is in place.
    phone.setOnline(false);
    lost.edit(phone, week, party);
    phone.sync();
    const int pending = phone.engine().pendingCount();
    // An edit that queued nothing would make the later comparisons meaningless, so the test stops
    // here.
    ASSERT_GT(pending, 0);

    // Queued before the device reconnects, so that the fault is waiting when the operation goes
    // out. This fault lets the request reach the service and cuts only the answer; a refused
    // connection would not test a resend.
    phone.queueFault(FaultProxy::Fault::DropMidAnswer);
    phone.setOnline(true);
    phone.sync();
    ASSERT_TRUE(phone.engine().offline()) << "the answer was not lost";
    // The count is unchanged because an operation leaves the queue only once its answer has
    // arrived. This is what makes the next sync send it again.
    ASSERT_EQ(phone.engine().pendingCount(), pending);
    phone.sync();

    EXPECT_EQ(phone.notices(), std::vector<QString>{});
    // The whole list is compared, so an extra, missing or reordered outcome fails too.
    EXPECT_EQ(phone.outcomes(), lost.outcomes);
    lost.check(phone, week, party);
    EXPECT_SAME_AS_SERVICE(phone);
}

// `ValuesIn` copies the rows, so the temporary vector from `cases()` may go. GoogleTest takes only
// letters, digits and underscores in test names, and row names such as "a check-off" hold spaces
// and a hyphen, hence `caseName`. Two rows must not end up with the same name.
INSTANTIATE_TEST_SUITE_P(Operations, LostAnswerTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<LostAnswer>& info) { return caseName(info.param.name); });

} // namespace
