/*
 * Feeds the list screen's nested models from data in memory and checks both the rows they end up
 * with and the signals they send on the way. A fixture test edits the projection, the saved order
 * or the collapsed set, and nothing of that reaches the model until apply() regroups it all. Tests
 * that count signals apply once to fill the models, attach their watches, then edit and apply
 * again, so only the second step is counted.
 */
#include "vantrel_pantrix/features/items/screen/list_screen_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// A fixed time, used both for grouping and for check-off times, keeps results independent of the
// day the tests run.
const UtcTime now = UtcTime::fromMillis(1'767'225'600'000);

// The name is built from the id, which the find test relies on: "item" matches every row and "item
// 4" just one.
ListItem item(const QString& id, std::optional<QString> storeId = std::nullopt,
              std::optional<QString> sectionId = std::nullopt)
{
    ListItem i;
    i.id = id;
    i.listId = "L";
    i.name = "item " + id;
    i.storeId = std::move(storeId);
    i.sectionId = std::move(sectionId);
    return i;
}

// Works on its own copy, so the caller has to store the result. The check-off time lies one minute
// before the time that apply() groups by.
ListItem checkedOff(ListItem i)
{
    i.checked = true;
    i.checkedAt = now - 1min;
    return i;
}

// Counts every change a model reports, and checks it with the model tester.
struct Watch {
    // Has to be made before the apply() it is to watch, since a spy records only what is sent
    // after its construction.
    explicit Watch(QAbstractItemModel* model)
        : tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal),
          inserted(model, &QAbstractItemModel::rowsInserted), removed(model, &QAbstractItemModel::rowsRemoved),
          moved(model, &QAbstractItemModel::rowsMoved), changed(model, &QAbstractItemModel::dataChanged),
          reset(model, &QAbstractItemModel::modelReset)
    {
    }
    // Counts signals, not rows: three rows inserted in one go add 1. A total of 1 next to one
    // removal therefore proves that no other watched change was reported.
    int total() const
    {
        return int(inserted.size() + removed.size() + moved.size() + changed.size() + reset.size());
    }
    QAbstractItemModelTester tester;
    QSignalSpy inserted, removed, moved, changed, reset;
};

class ListScreenModelTest : public testing::Test {
protected:
    // Gives three groups: Aldi with blocks s1 (items 1 and 2) and s2 (item 3), Boots with item 4
    // in no section, and the Unknown Store with item 5. Tests refer to these by index, so a change
    // of order here shifts their meaning.
    ListProjection projection{true,
                              {item("1", "A", "s1"), item("2", "A", "s1"), item("3", "A", "s2"),
                               item("4", "B"), item("5")},
                              {Store{"A", "Aldi", 0, "L"}, Store{"B", "Boots", 0, "L"}},
                              {Section{"s1", "A", "Dairy", 0, "L"}, Section{"s2", "A", "Bakery", 0, "L"}}};
    SavedOrder order;
    CollapsedSet collapsed;
    ListScreenModel model;

    // Hands over a complete new grouping each time; working out which rows changed is left to the
    // model.
    void apply() { model.apply(groupList("L", projection, order, collapsed, now)); }
    SectionBlocksModel* blocksOf(int group) { return model.storeGroups()->blocksAt(group); }
    QStringList itemIds(ItemRowsModel* rows)
    {
        QStringList ids;
        for (int i = 0; i < rows->count(); ++i)
            ids << rows->itemAt(i).id;
        return ids;
    }
};

TEST_F(ListScreenModelTest, BuildsGroupsBlocksAndRows)
{
    apply();
    EXPECT_EQ(model.state(), ListScreenModel::State::Grouped);
    StoreGroupsModel* groups = model.storeGroups();
    ASSERT_EQ(groups->count(), 3);
    EXPECT_EQ(groups->data(groups->index(0), StoreGroupsModel::NameRole), "Aldi");
    EXPECT_EQ(groups->data(groups->index(2), StoreGroupsModel::UnknownStoreRole), true);
    EXPECT_EQ(groups->data(groups->index(0), StoreGroupsModel::ItemCountRole), 3);
    ASSERT_EQ(blocksOf(0)->count(), 2);
    EXPECT_EQ(itemIds(blocksOf(0)->itemsAt(0)), QStringList({"1", "2"}));
    EXPECT_EQ(itemIds(blocksOf(1)->itemsAt(0)), QStringList({"4"}));
    EXPECT_EQ(blocksOf(1)->data(blocksOf(1)->index(0), SectionBlocksModel::UnsectionedRole), true);
    // The Unknown Store's rows hang directly on the group, with no block between, so they are read
    // from the groups model.
    EXPECT_EQ(itemIds(groups->itemsAt(2)), QStringList({"5"}));
    EXPECT_FALSE(model.hasCheckedGroup());
}

TEST_F(ListScreenModelTest, CheckingOffMovesOneRowAndTouchesNothingElse)
{
    apply();
    // These pointers are used again after the next apply(), so the test also depends on the row
    // models being updated in place and not replaced.
    ItemRowsModel* dairy = blocksOf(0)->itemsAt(0);
    ItemRowsModel* bakery = blocksOf(0)->itemsAt(1);
    Watch groups(model.storeGroups()), blocks(blocksOf(0)), dairyRows(dairy), bakeryRows(bakery),
        otherStore(blocksOf(1)->itemsAt(0)), checkedRows(model.checkedItems());
    QSignalSpy modelChanged(&model, &ListScreenModel::changed);

    projection.items[0] = checkedOff(projection.items[0]);
    apply();

    EXPECT_EQ(itemIds(dairy), QStringList({"2"}));
    EXPECT_EQ(dairyRows.removed.size(), 1);
    EXPECT_EQ(dairyRows.total(), 1);
    EXPECT_EQ(checkedRows.inserted.size(), 1);
    EXPECT_EQ(checkedRows.total(), 1);
    EXPECT_EQ(bakeryRows.total(), 0);
    EXPECT_EQ(otherStore.total(), 0);
    EXPECT_EQ(blocks.total(), 0);
    // Only the store's count changed.
    ASSERT_EQ(groups.total(), 1);
    // Argument 2 of dataChanged is the list of changed roles. Aldi's count falls from 3 to 2, and
    // a view need not reload its name or anything else.
    EXPECT_EQ(groups.changed.first().at(2).value<QList<int>>(), QList<int>{StoreGroupsModel::ItemCountRole});
    EXPECT_TRUE(model.hasCheckedGroup());
    EXPECT_EQ(modelChanged.size(), 1);

    // Unchecking brings it back to its place.
    projection.items[0].checked = false;
    // Both fields are reset, so the item is exactly as it was before it was checked off.
    projection.items[0].checkedAt.reset();
    apply();
    // The item never left its place at the front of the projection, so it returns ahead of 2 and
    // not at the end.
    EXPECT_EQ(itemIds(dairy), QStringList({"1", "2"}));
    EXPECT_EQ(model.checkedItems()->count(), 0);
    EXPECT_FALSE(model.hasCheckedGroup());
}

TEST_F(ListScreenModelTest, LastItemOfABlockTakesTheBlockAway)
{
    apply();
    Watch blocks(blocksOf(0));
    // Item 3 is the only one in Bakery, so Aldi goes from two blocks to one with a single removal.
    projection.items[2] = checkedOff(projection.items[2]);
    apply();
    EXPECT_EQ(blocks.removed.size(), 1);
    EXPECT_EQ(blocks.total(), 1);
    EXPECT_EQ(blocksOf(0)->count(), 1);
}

TEST_F(ListScreenModelTest, RenameAndNotesReportOnlyTheirRoles)
{
    apply();
    Watch rows(blocksOf(0)->itemsAt(0)), blocks(blocksOf(0));
    // Name and notes of item 2 change together and must arrive as one signal for row 1. The
    // section's new name belongs to the blocks model, so it is counted there.
    projection.items[1].name = "Butter";
    projection.items[1].notes = "salted";
    projection.sections[0].name = "Chilled";
    apply();
    ASSERT_EQ(rows.changed.size(), 1);
    EXPECT_EQ(rows.changed.first().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(blocksOf(0)->itemsAt(0)->data(blocksOf(0)->itemsAt(0)->index(1), ItemRowsModel::NotesRole),
              "salted");
    ASSERT_EQ(blocks.changed.size(), 1);
    EXPECT_EQ(blocks.total(), 1);
}

TEST_F(ListScreenModelTest, ReorderMovesRows)
{
    apply();
    ItemRowsModel* dairy = blocksOf(0)->itemsAt(0);
    Watch rows(dairy), groups(model.storeGroups());
    // Saved orders are kept under text keys: "items:", store and section for rows, and "list:"
    // with the list's id for stores.
    order.set("items:A:s1", {"2", "1"});
    order.set("list:L", {"B", "A"});
    apply();
    EXPECT_EQ(itemIds(dairy), QStringList({"2", "1"}));
    EXPECT_EQ(rows.moved.size(), 1);
    // Swapping two rows takes one move. Removing and inserting the row again would give the same
    // order, but the total would be 2.
    EXPECT_EQ(rows.total(), 1);
    EXPECT_EQ(model.storeGroups()->data(model.storeGroups()->index(0), StoreGroupsModel::KeyRole), "B");
    EXPECT_EQ(groups.inserted.size() + groups.removed.size(), 0);
}

TEST_F(ListScreenModelTest, CollapsedGroupsDrawNoRows)
{
    projection.items.push_back(checkedOff(item("9", "A", "s1")));
    // A store's group is collapsed by its plain id, the checked group by "checked:" and the list's
    // id.
    collapsed = CollapsedSet(QStringList{"A", "checked:L"});
    apply();
    // The collapsed store keeps its group at index 0 and only loses its blocks. The checked title
    // shows its count, here 1, only while its rows are hidden.
    EXPECT_EQ(blocksOf(0)->count(), 0);
    EXPECT_EQ(model.storeGroups()->data(model.storeGroups()->index(0), StoreGroupsModel::CollapsedRole), true);
    EXPECT_EQ(model.checkedItems()->count(), 0);
    EXPECT_EQ(model.checkedTitle(), "Recently Checked Off (1)");
    collapsed = CollapsedSet();
    apply();
    EXPECT_EQ(blocksOf(0)->count(), 2);
    EXPECT_EQ(model.checkedTitle(), "Recently Checked Off");
    EXPECT_EQ(model.checkedItems()->count(), 1);
}

TEST_F(ListScreenModelTest, StatesFollowTheGrouping)
{
    // A model that was never applied to is Loading, which differs from Empty, the state after a
    // grouping with nothing in it.
    ListScreenModel fresh;
    EXPECT_EQ(fresh.state(), ListScreenModel::State::Loading);
    projection.items.clear();
    projection.stores.clear();
    apply();
    EXPECT_EQ(model.state(), ListScreenModel::State::Empty);
    EXPECT_FALSE(model.hasStores());
}

TEST(ItemRowsModelTest, MixedChangesEndInTheNewOrder)
{
    ItemRowsModel rows;
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto items = [](QStringList ids) {
        std::vector<ListItem> out;
        for (const QString& id : ids)
            out.push_back(item(id));
        return out;
    };
    // Each step starts from the one before. The second drops 2 and 4, adds 7 and 8 and brings 5 to
    // the front, all in one call; the last two empty the model and fill it again.
    const QList<QStringList> steps{{"1", "2", "3", "4", "5"}, {"5", "1", "7", "8", "3"}, {"8", "3", "1", "5"},
                                   {}, {"2", "1"}};
    for (const QStringList& ids : steps) {
        rows.setItems(items(ids));
        QStringList got;
        for (int i = 0; i < rows.count(); ++i)
            got << rows.itemAt(i).id;
        EXPECT_EQ(got, ids);
    }
    // Looks at the last step's rows, 2 then 1, so "1" is at row 1; an unknown id gives -1.
    EXPECT_EQ(rows.rowOf("1"), 1);
    EXPECT_EQ(rows.rowOf("x"), -1);
}

} // namespace

namespace {

// Writes a place as item@group/block/row. A block of -1 means rows directly under the group, and
// -1 for both means the checked rows. An empty map is handled apart, because its missing numbers
// would read as 0.
QString found(const QVariantMap& place)
{
    return place.isEmpty() ? QStringLiteral("-")
                           : QStringLiteral("%1@%2/%3/%4")
                                 .arg(place.value("itemId").toString())
                                 .arg(place.value("group").toInt())
                                 .arg(place.value("block").toInt())
                                 .arg(place.value("row").toInt());
}

} // namespace

// Find goes through the list as it reads: store by store, block by block, the
// Unknown Store's rows where that group stands, then the checked rows; round
// at either end. An item that no longer matches is a place to go on from.
TEST_F(ListScreenModelTest, FindGoesThroughTheListInOrderAndRound)
{
    projection.items.push_back(checkedOff(item("6", "A", "s1")));
    apply();
    // This local list hides the fixture's saved order inside the test; apply() still uses the
    // fixture's own.
    const QStringList order = {"1@0/0/0", "2@0/0/1", "3@0/1/0", "4@1/0/0", "5@2/-1/0", "6@-1/-1/0"};
    QStringList forward, backward;
    QString at;
    for (int i = 0; i < order.size(); ++i) {
        // Starts from no item and then from each item found, so the six calls walk the whole list.
        // The capitals show that case is ignored.
        const QVariantMap next = model.findItem("ITEM", at, false);
        forward << found(next);
        at = next.value("itemId").toString();
    }
    EXPECT_EQ(forward, order);
    EXPECT_EQ(found(model.findItem("item", "6", false)), "1@0/0/0") << "round from the end";
    EXPECT_EQ(found(model.findItem("item", "1", true)), "6@-1/-1/0") << "round from the start";
    EXPECT_EQ(found(model.findItem("item", {}, true)), "6@-1/-1/0");
    // "3" and what holds it: from "2", which does not, on to the next one that does.
    EXPECT_EQ(found(model.findItem(" 3 ", "2", false)), "3@0/1/0");
    // Backwards from 2 the search passes 1, goes round to 6 and 5, and stops at 4.
    EXPECT_EQ(found(model.findItem("item 4", "2", true)), "4@1/0/0");
    EXPECT_EQ(found(model.findItem("nothing", {}, false)), "-");
    // Blanks are trimmed away, and an empty search finds nothing instead of matching every row.
    EXPECT_EQ(found(model.findItem("  ", {}, false)), "-");

    // A collapsed group shows no rows, so none is found in it.
    collapsed = CollapsedSet(QStringList{"A"});
    // Items 1 to 3 are hidden now, so 4 comes first. Its group is still 1, because the collapsed
    // store keeps its place.
    apply();
    EXPECT_EQ(found(model.findItem("item", {}, false)), "4@1/0/0");
}
