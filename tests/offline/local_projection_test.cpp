/*
 * Replays queued offline operations over rows as the server last gave them and checks the rows a
 * user would then see, along with the statistics drawn from checked-off items. A projection test
 * fills an Ops in the order the edits were made, hands its raw pointers to a project function and
 * compares the outcome. The check-off tests need no operations and pass finished items to
 * computeCheckOffs. Times are offsets in seconds from one fixed base, so an expected time shows
 * which operation or row it came from.
 */
#include "vantrel_pantrix/features/offline/local_projection.h"

#include "vantrel_pantrix/features/offline/check_offs.h"

#include <gtest/gtest.h>

namespace {

// A fixed base keeps the tests free of the real clock. Negative offsets, such as at(-100), lie
// before the operations' own times.
const UtcTime t0 = UtcTime::fromMillis(1'700'000'000'000);
UtcTime at(int seconds) { return t0 + std::chrono::seconds(seconds); }

// Owns the operations of one test, while list() hands out plain pointers to them. An Ops must
// therefore outlive the use of its list. Each operation has its own allocation, so a reference
// returned by add() stays valid when the vector grows.
struct Ops {
    std::vector<PendingOpPtr> owned;
    template <typename T, typename... A>
    T& add(A&&... args)
    {
        owned.push_back(std::make_unique<T>(std::forward<A>(args)...));
        // The last element was built as a T on the line before, so the unchecked cast holds.
        return static_cast<T&>(*owned.back());
    }
    OpList list() const
    {
        OpList out;
        for (const auto& op : owned)
            out.push_back(op.get());
        return out;
    }
};

// Builds a row of list "1" at version 1. A checked row gets the time at(-100), older than the
// operations' times, so a test can tell a kept check time from one set by a replayed operation.
ListItem item(const char* id, const char* name, bool checked = false, std::optional<QString> store = std::nullopt,
              std::optional<QString> section = std::nullopt)
{
    return ListItem{.id = id, .listId = "1", .name = name, .checked = checked, .version = 1,
                    .checkedAt = checked ? std::optional<UtcTime>(at(-100)) : std::nullopt,
                    .storeId = store, .sectionId = section};
}

std::vector<QString> ids(const std::vector<ListItem>& items)
{
    std::vector<QString> out;
    for (const auto& i : items)
        out.push_back(i.id);
    return out;
}

} // namespace

TEST(ProjectItems, AddedItemIsPlacedOnlyWithItsUpdate)
{
    Ops ops;
    ops.add<AddItemOp>("1", at(1), "aa", "Milk");
    auto added = projectItems({}, ops.list(), "1");
    ASSERT_EQ(added.size(), 1u);
    // The shown id is "local-" plus the client id "aa". Version 0 marks a row the server has not
    // numbered yet, and store and section stay empty because the add carries no placement.
    EXPECT_EQ(added[0], (ListItem{.id = "local-aa", .listId = "1", .name = "Milk", .checked = false, .version = 0,
                                  .updatedAt = at(1)}));

    // The update names the new item by its local id, so replay must have made the row before it
    // reaches this operation. The add for list "2" below must not show up, as only list "1" is
    // projected.
    ops.add<UpdateItemOp>("1", at(2), "local-aa", 0).placement = ItemPlacement{QString("4"), QString("5")};
    ops.add<AddItemOp>("2", at(3), "bb", "Other list");
    added = projectItems({}, ops.list(), "1");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].storeId, QString("4"));
    EXPECT_EQ(added[0].sectionId, QString("5"));
    EXPECT_EQ(added[0].updatedAt, at(2));
}

TEST(ProjectItems, ReplaysUpdatesMovesDeletesAndStoreDeletion)
{
    const std::vector<ListItem> server = {item("1", "Milk"), item("2", "Tea", true, "4", "5"), item("3", "Jam", false, "4", "5"),
                                          item("4", "Rice"), item("5", "Salt", false, "6")};
    Ops ops;
    auto& check = ops.add<UpdateItemOp>("1", at(1), "1", 1);
    check.checked = true;
    auto& recheck = ops.add<UpdateItemOp>("1", at(2), "2", 1);
    recheck.checked = true;
    // Notes are trimmed in replay: two blanks end up as no notes at all, and " 1kg " below as
    // "1kg".
    recheck.notes = QString("  ");
    auto& rename = ops.add<UpdateItemOp>("1", at(3), "4", 1);
    rename.name = QString("Brown rice");
    rename.notes = QString(" 1kg ");
    ops.add<DeleteItemOp>("1", at(4), "3", 1);
    ops.add<MoveToListOp>("1", at(5), "5", 1, "2", "Salt", std::nullopt);
    // Deleting store "4" does not delete its items: "2" stays but loses both its store and its
    // section.
    ops.add<DeleteStoreOp>("1", at(6), "4", 1);
    ops.add<DeleteItemOp>("2", at(7), "4", 1);  // another list's op

    const auto items = projectItems(server, ops.list(), "1");
    // Of the five rows, "3" is deleted and "5" has moved to list "2". The delete of "4" belongs to
    // list "2" and has no effect here. The unchecked "4" comes first, then the checked "1" (time
    // 1) and "2" (time -100).
    EXPECT_EQ(ids(items), (std::vector<QString>{"4", "1", "2"}));
    EXPECT_EQ(items[0].name, "Brown rice");
    EXPECT_EQ(items[0].notes, QString("1kg"));
    EXPECT_EQ(items[0].updatedAt, at(3));
    EXPECT_EQ(items[1].checkedAt, at(1));
    EXPECT_EQ(items[2].checkedAt, at(-100));  // already checked: keeps its time
    EXPECT_EQ(items[2].storeId, std::nullopt);
    EXPECT_EQ(items[2].sectionId, std::nullopt);
    EXPECT_EQ(items[2].notes, std::nullopt);
}

TEST(ProjectItems, FoldedEditMovesTheShownCheckTimeAndUncheckClearsIt)
{
    Ops ops;
    auto& update = ops.add<UpdateItemOp>("1", at(1), "1", 1);
    update.checked = true;
    EXPECT_EQ(projectItems({item("1", "Milk")}, ops.list(), "1")[0].checkedAt, at(1));
    // The same operation is changed in place, as when a later edit folds into a queued one. The
    // check time shown is the operation's time, so it moves from 1 to 9 although only the name was
    // edited.
    update.name = QString("Oat milk");
    update.at = at(9);
    EXPECT_EQ(projectItems({item("1", "Milk")}, ops.list(), "1")[0].checkedAt, at(9));

    Ops uncheck;
    uncheck.add<UpdateItemOp>("1", at(1), "1", 1).checked = false;
    const auto items = projectItems({item("1", "Milk", true)}, uncheck.list(), "1");
    EXPECT_FALSE(items[0].checked);
    EXPECT_EQ(items[0].checkedAt, std::nullopt);
}

TEST(ProjectStoresAndSections, ReplayAddsRenamesAndDeletes)
{
    Ops ops;
    ops.add<AddStoreOp>("1", at(1), "aa", "Aldi");
    ops.add<RenameStoreOp>("1", at(2), "4", 3, "Lidl");
    ops.add<AddSectionOp>("1", at(3), "bb", "local-aa", "Dairy");
    ops.add<RenameSectionOp>("1", at(4), "5", 2, "Bakery");
    ops.add<DeleteStoreOp>("1", at(5), "6", 1);
    ops.add<AddStoreOp>("2", at(6), "cc", "Elsewhere");

    const auto stores = projectStores({Store{"4", "Spar", 3, QString("1")}, Store{"6", "Coop", 1, QString("1")}},
                                      ops.list(), "1");
    // The rename keeps version 3, and the added store follows at version 0 without a server value
    // in its last field. Store "6" is gone, and the store added to list "2" is left out.
    EXPECT_EQ(stores, (std::vector<Store>{Store{"4", "Lidl", 3, QString("1")}, Store{"local-aa", "Aldi", 0, std::nullopt}}));

    // Section "7" has no operation of its own: it vanishes because its store "6" was deleted. The
    // new section points to its store by the local id "local-aa".
    const auto sections = projectSections(
        {Section{"5", "4", "Bread", 2, QString("1")}, Section{"7", "6", "Meat", 1, QString("1")}}, ops.list(), "1");
    EXPECT_EQ(sections, (std::vector<Section>{Section{"5", "4", "Bakery", 2, QString("1")},
                                              Section{"local-bb", "local-aa", "Dairy", 0, std::nullopt}}));
}

TEST(ProjectLists, RenameKeepsThePositionAndDeleteRemoves)
{
    Ops ops;
    ops.add<RenameListOp>("2", at(1), 1, "Party");
    ops.add<DeleteListOp>("3", at(2), 1);
    const auto lists = projectLists(
        {ShoppingList{"1", "A", "owner", 1}, ShoppingList{"2", "B", "editor", 4}, ShoppingList{"3", "C", "owner", 1}},
        ops.list());
    EXPECT_EQ(lists, (std::vector<ShoppingList>{ShoppingList{"1", "A", "owner", 1}, ShoppingList{"2", "Party", "editor", 4}}));
}

TEST(CheckOffs, CountsByTrimmedLowerNameAndKeepsTheLatestPlaceAndElevenTimes)
{
    std::vector<ListItem> items;
    ListItem a = item("1", " Milk ", true, "4", "5");
    a.checkedAt = at(20);
    ListItem b = item("2", "milk", true, "8", std::nullopt);
    b.listId = "2";
    b.checkedAt = at(10);
    ListItem unchecked = item("3", "MILK");
    // A checked item without a time still counts, and its history takes the time passed as the
    // last argument, here at(500).
    ListItem noTime = item("4", "Tea", true);
    noTime.checkedAt = std::nullopt;
    items = {a, b, unchecked, noTime};
    // The fifteen times run from 100 down to 86. The count keeps all 15, but the history holds the
    // newest eleven, 90 to 100, with the oldest first.
    for (int i = 0; i < 15; ++i) {
        ListItem bread = item("b", "Bread", true);
        bread.checkedAt = at(100 - i);
        items.push_back(bread);
    }
    const auto stats = computeCheckOffs(
        items, [](const ListItem& i) { return i.sectionId == QString("5") ? std::optional<QString>("Dairy") : std::nullopt; },
        at(500));
    EXPECT_EQ(stats.counts.value("milk"), 2);
    EXPECT_EQ(stats.counts.value("tea"), 1);
    EXPECT_EQ(stats.counts.value("bread"), 15);
    // Both milk rows share the key "milk", and the place comes from the later one (20 against 10).
    // The kept name is as typed, blanks included, and the section is the name from the callback,
    // not the id.
    EXPECT_EQ(stats.places.value("milk"), (CheckedPlace{QString("4"), QString("Dairy"), " Milk "}));
    EXPECT_EQ(stats.history.value("milk"), (QList<UtcTime>{at(10), at(20)}));
    EXPECT_EQ(stats.history.value("tea"), QList<UtcTime>{at(500)});
    const auto bread = stats.history.value("bread");
    ASSERT_EQ(bread.size(), 11);
    EXPECT_EQ(bread.front(), at(90));
    EXPECT_EQ(bread.back(), at(100));
}

TEST(CheckOffs, CountsKeepTheOrderOfTheFirstCheckOff)
{
    // Items in list order Tea, Apples, Milk, milk; checked off milk, Tea, Apples, Milk.
    ListItem tea = item("1", "Tea", true);
    tea.checkedAt = at(20);
    ListItem apples = item("2", "Apples", true);
    apples.checkedAt = at(30);
    ListItem milk = item("3", "Milk", true);
    milk.checkedAt = at(40);
    ListItem oldMilk = item("4", "milk", true);
    oldMilk.checkedAt = at(10);
    const auto stats =
        computeCheckOffs({tea, apples, milk, oldMilk}, [](const ListItem&) { return std::nullopt; }, at(500));
    // First check-offs are milk at 10, tea at 20 and apples at 30. The second milk at 40 raises
    // its count to 2 but does not move its key.
    EXPECT_EQ(stats.counts.keys(), (QStringList{"milk", "tea", "apples"}));
    EXPECT_EQ(stats.counts.value("milk"), 2);
}
