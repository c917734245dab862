/*
 * Checks how saved orders are applied, changed by a reorder and kept in preferences. A saved order
 * maps a scope (a list's stores, a store's sections or a block's items) to ids. Sorting puts the
 * saved ids first and the others after them in their given order. A reorder writes the whole new
 * sequence of its scope through SectionOrder to a SectionOrderStore, which falls back to memory
 * when preferences cannot be read or written.
 */
#include "vantrel_pantrix/core/group_keys.h"
#include "vantrel_pantrix/core/group_keys_grouping.h"
#include "vantrel_pantrix/core/section_order_reorder.h"
#include "vantrel_pantrix/core/section_order_store.h"

#include "list_fixture.h"
#include "test_preferences.h"
#include "vantrel_core/platform/memory_preferences_store.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace fixture;

namespace {

struct OrderCase {
    const char* name;
    QStringList given;
    // Empty means the scope was not set at all, which differs from a scope saved with an empty
    // list.
    std::optional<QStringList> saved;
    QStringList expected;
};

class InSavedOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(InSavedOrder, SavedFirstThenTheRestInGivenOrder)
{
    std::vector<Store> stores;
    for (const auto& id : GetParam().given)
        stores.push_back(store(id));
    SavedOrder order;
    // "list:L" is the scope that orderStores reads for list "L".
    if (GetParam().saved)
        order.set("list:L", *GetParam().saved);
    EXPECT_EQ(ids(orderStores(stores, "L", order)), GetParam().expected);
}

// In unknownIdsFollow, 3 and 1 are saved, so they lead, and 2 and 4 follow as given. Saved ids
// that no longer exist (9 and 8) leave no gap, and of a repeated id only the first place counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, InSavedOrder,
    ::testing::Values(OrderCase{"noSavedList", {"1", "2", "3"}, std::nullopt, {"1", "2", "3"}},
                      OrderCase{"emptySavedList", {"1", "2"}, QStringList{}, {"1", "2"}},
                      OrderCase{"reordered", {"1", "2", "3"}, QStringList{"3", "1", "2"}, {"3", "1", "2"}},
                      OrderCase{"unknownIdsFollow", {"1", "2", "4", "3"}, QStringList{"3", "1"}, {"3", "1", "2", "4"}},
                      OrderCase{"vanishedIdsSkipped", {"1", "2"}, QStringList{"9", "2", "8"}, {"2", "1"}},
                      OrderCase{"repeatUsesFirstPlace", {"1", "2", "3"}, QStringList{"2", "3", "2", "1"}, {"2", "3", "1"}}),
    [](const auto& info) { return info.param.name; });

// "x" is in the saved order of store "1" but belongs to store "2", so it is left out. "b" is saved
// and leads, and "a" follows.
TEST(OrderSections, KeepsOnlyTheStoresSections)
{
    SavedOrder order;
    order.set("1", {"b", "x"});
    const auto out = orderSections({section("a", "1"), section("x", "2"), section("b", "1")}, "1", order);
    EXPECT_EQ(ids(out), (QStringList{"b", "a"}));
}

// A dash stands for no store. The block without a section uses the id of the store's unknown
// section, so it has a scope of its own.
TEST(ItemOrderScope, Forms)
{
    EXPECT_EQ(itemOrderScope(QString("4"), "7"), "items:4:7");
    EXPECT_EQ(itemOrderScope(std::nullopt, QString()), "items:-:");
    EXPECT_EQ(itemOrderScope(QString("4"), unknownSectionFor("4").id), "items:4:unknown-group:4");
}

// An unknown store wins over the section: "gone" with section "a" still falls under no store. A
// section of another store, like "c" under store "1", counts as no section.
TEST(ItemScope, FollowsTheGroupingMembership)
{
    const std::vector<Store> stores{store("1"), store("2")};
    const std::vector<Section> sections{section("a", "1"), section("c", "2")};
    EXPECT_EQ(itemScope(item("i"), stores, sections), "items:-:");
    EXPECT_EQ(itemScope(item("i", "gone", "a"), stores, sections), "items:-:");
    EXPECT_EQ(itemScope(item("i", "1", "a"), stores, sections), "items:1:a");
    EXPECT_EQ(itemScope(item("i", "1", "c"), stores, sections), "items:1:unknown-group:1");
    EXPECT_EQ(itemScope(item("i", "1"), stores, sections), "items:1:unknown-group:1");
}

// Each test gets its own in-memory preferences. The first three members must stay in this order,
// since each is built from the one before it.
class SectionOrderTest : public ::testing::Test {
protected:
    std::shared_ptr<MemoryPreferencesStore> prefs = std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<SectionOrderStore> store =
        std::make_shared<SectionOrderStore>(SectionOrderStore::preferences(prefs));
    SectionOrder order{store};
    // Three items share one block, "items:1:a". The member named store hides the builder of that
    // name, hence fixture::store.
    ReorderContents contents{"L",
                             {item("i1", "1", "a"), item("i2", "1", "a"), item("i3", "1", "a")},
                             {fixture::store("1"), fixture::store("2")},
                             {section("a", "1"), section("b", "1")}};

    // An entry's scope names the order it is moved in: the list for a store, the store's id for a
    // section and the block for an item.
    static ReorderItem storeEntry(const QString& id) { return {id, "list:L", id, ReorderKind::Store}; }
    static ReorderItem sectionEntry(const QString& id, const QString& storeId)
    {
        return {id, storeId, id, ReorderKind::Section};
    }
    static ReorderItem itemEntry(const QString& id, const QString& scope) { return {id, scope, id, ReorderKind::Item}; }
};

TEST_F(SectionOrderTest, StoreMoveSavesTheUnknownStoreToo)
{
    QSignalSpy changed(&order, &SectionOrder::changed);
    // The last argument is true for placing before the target and false for after it.
    reorderEntry(order, &contents, storeEntry("2"), storeEntry("1"), true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(order.state().value("list:L"), (QStringList{"2", "1", "unknown-store-group:L"}));
    // A store created later stands after the Unknown Store group.
    contents.stores.push_back(fixture::store("3"));
    // The Unknown Store group is given last here, behind "3". It still comes out ahead because its
    // id was saved and "3" was not.
    auto all = contents.stores;
    all.push_back(unknownStoreFor("L"));
    EXPECT_EQ(ids(orderStores(all, "L", order.state())), (QStringList{"2", "1", "unknown-store-group:L", "3"}));
}

TEST_F(SectionOrderTest, SectionMoveSavesTheUnsectionedBlockToo)
{
    reorderEntry(order, &contents, sectionEntry("a", "1"), sectionEntry("b", "1"), false);
    EXPECT_EQ(order.state().value("1"), (QStringList{"b", "a", "unknown-group:1"}));
    contents.sections.push_back(section("n", "1"));
    auto all = contents.sections;
    all.push_back(unknownSectionFor("1"));
    EXPECT_EQ(ids(orderSections(all, "1", order.state())), (QStringList{"b", "a", "unknown-group:1", "n"}));
}

// A drop on itself must neither signal, nor save an order, nor write to preferences.
TEST_F(SectionOrderTest, MovingOntoItselfChangesNothing)
{
    QSignalSpy changed(&order, &SectionOrder::changed);
    reorderEntry(order, &contents, storeEntry("1"), storeEntry("1"), true);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(order.state().isEmpty());
    EXPECT_EQ(prefs->writeCount(), 0);
}

// The sequence to save is built from the contents, so without them both functions must leave the
// order alone.
TEST_F(SectionOrderTest, WithoutContentsNothingHappens)
{
    reorderEntry(order, nullptr, storeEntry("2"), storeEntry("1"), true);
    reorderItem(order, nullptr, item("i1"), itemEntry("i2", "items:1:a"), true);
    EXPECT_TRUE(order.state().isEmpty());
}

TEST_F(SectionOrderTest, ItemMoveSavesTheBlockAndDropsCheckedItems)
{
    contents.items.push_back(checkedItem("c1", std::chrono::hours(1), "1"));
    contents.items.back().sectionId = "a";
    // Moving i1 after i3 saves c1, i2, i3, i1, so c1 has a saved place before the next reorder.
    order.move("items:1:a", {"c1", "i1", "i2", "i3"}, "i1", "i3", false); // c1 saved while unchecked
    // The unchecked items now stand as i2, i3, i1, so putting i3 before i1 keeps their sequence.
    // The save still matters: it is written without c1.
    reorderItem(order, &contents, contents.items[2], itemEntry("i1", "items:1:a"), true);
    EXPECT_EQ(order.state().value("items:1:a"), (QStringList{"i2", "i3", "i1"}));
    // ... so when c1 comes back it stands at the end of its block.
    contents.items.back().checked = false;
    ListProjection projection{true, contents.items, contents.stores, contents.sections};
    const auto g = groupList("L", projection, order.state(), {}, now);
    EXPECT_EQ(ids(g.storeGroups[0].blocks[0].items), (QStringList{"i2", "i3", "i1", "c1"}));
}

TEST_F(SectionOrderTest, ItemCheckedWithoutReorderReturnsToItsPlace)
{
    // Saves i3, i1, i2, which puts i1 in the middle, so that returning to its place differs from
    // going to either end.
    order.move("items:1:a", {"i1", "i2", "i3"}, "i3", "i1", true);
    // i1 checked off: it leaves its block for the checked group.
    contents.items[0].checked = true;
    contents.items[0].checkedAt = now;
    // Grouping only reads the saved order, so i1 keeps its place there while it is shown in the
    // checked group.
    const auto checkedOff =
        groupList("L", ListProjection{true, contents.items, contents.stores, contents.sections}, order.state(), {}, now);
    ASSERT_EQ(ids(checkedOff.storeGroups[0].blocks[0].items), (QStringList{"i3", "i2"}));
    ASSERT_TRUE(checkedOff.checkedGroup);
    ASSERT_EQ(ids(checkedOff.checkedGroup->items), (QStringList{"i1"}));
    // Unchecked with no reorder in between, it comes back at its saved place.
    contents.items[0].checked = false;
    // checkedAt is still set from the check-off; the cleared checked flag alone brings the item
    // back to its block.
    const auto back =
        groupList("L", ListProjection{true, contents.items, contents.stores, contents.sections}, order.state(), {}, now);
    EXPECT_EQ(ids(back.storeGroups[0].blocks[0].items), (QStringList{"i3", "i1", "i2"}));
}

TEST_F(SectionOrderTest, ReplacingAScopeKeepsItsPlaceAndPersists)
{
    order.move("b", {"x", "y"}, "y", "x", true);
    order.move("a", {"x", "y"}, "y", "x", true);
    // "b" holds y, x by now, and moving y after x makes it x, y. The scope was saved first and
    // must stay first.
    order.move("b", {"y", "x"}, "y", "x", false);
    ASSERT_EQ(order.state().entries().size(), 2u);
    EXPECT_EQ(order.state().entries()[0].first, "b");
    // The text follows the order of the entries, so "b" stands before "a"; sorted keys would turn
    // them round.
    EXPECT_EQ(prefs->getString("section_order"), R"({"b":["x","y"],"a":["y","x"]})");
    // A new run reads what was saved.
    SectionOrder again{std::make_shared<SectionOrderStore>(SectionOrderStore::preferences(prefs))};
    EXPECT_EQ(again.state(), order.state());
}

struct ReadCase {
    const char* name;
    const char* text;
};

class UnreadableOrder : public ::testing::TestWithParam<ReadCase> {};

// The write fills both memory and preferences. The stored text is then replaced directly, so only
// memory still holds the remembered order.
TEST_P(UnreadableOrder, FallsBackToMemory)
{
    auto prefs = std::make_shared<MemoryPreferencesStore>();
    auto store = SectionOrderStore::preferences(prefs);
    SavedOrder remembered;
    remembered.set("list:L", {"1"});
    store.write(remembered);
    (void)prefs->setString("section_order", GetParam().text);
    EXPECT_EQ(store.read(), remembered);
}

// One bad part rejects the whole text: in elementNotString the valid "b" is not taken over either.
INSTANTIATE_TEST_SUITE_P(Cases, UnreadableOrder,
                         ::testing::Values(ReadCase{"notJson", "{"}, ReadCase{"array", R"(["a"])"},
                                           ReadCase{"valueNotArray", R"({"a":"b"})"},
                                           ReadCase{"elementNotString", R"({"a":["b",1]})"},
                                           ReadCase{"nullValue", R"({"a":null})"}),
                         [](const auto& info) { return info.param.name; });

// With preferences that throw, the first read is empty because nothing is remembered yet. After a
// write, the same store returns the order from memory.
TEST(SectionOrderStore, BrokenPreferencesReadAsMemoryAndWritesAreIgnored)
{
    auto store = SectionOrderStore::preferences(std::make_shared<ThrowingPreferences>());
    EXPECT_TRUE(store.read().isEmpty());
    SavedOrder o;
    o.set("x", {"1"});
    EXPECT_NO_THROW(store.write(o));
    EXPECT_EQ(store.read(), o);
}

// The write to preferences fails, yet the moved order must stay visible in the state.
TEST(SectionOrderStore, FailedSaveKeepsTheOrderForTheRun)
{
    auto prefs = std::make_shared<MemoryPreferencesStore>();
    prefs->setFailWrites(true);
    SectionOrder order{std::make_shared<SectionOrderStore>(SectionOrderStore::preferences(prefs))};
    order.move("list:L", {"1", "2"}, "2", "1", true);
    EXPECT_EQ(order.state().value("list:L"), (QStringList{"2", "1"}));
}

// Built without preferences, the store still returns what was last written to it.
TEST(SectionOrderStore, StandByKeepsOnlyMemory)
{
    SectionOrderStore store;
    SavedOrder o;
    o.set("x", {"1", "2"});
    store.write(o);
    EXPECT_EQ(store.read(), o);
}

} // namespace
