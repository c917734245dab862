/*
 * Checks how a list's items are sorted into store groups, section blocks and a separate group for
 * recently checked items, and what a dragged item would do over a store group. The fixture holds
 * the inputs of groupList (projection, saved order, collapsed set); a test changes them and calls
 * group() again, which computes a fresh result from their current state. Saved orders are looked
 * up by scope strings such as "items:1:a", and collapsed groups by their own keys. The drop spot
 * tests feed a computed store group into dropSpot together with the sections of all stores.
 */
#include "vantrel_pantrix/core/group_keys.h"
#include "vantrel_pantrix/core/group_keys_grouping.h"

#include "list_fixture.h"

#include <gtest/gtest.h>

using namespace fixture;
using namespace std::chrono_literals;

namespace {

class GroupingTest : public ::testing::Test {
protected:
    // Items start empty and are filled in by the tests. Sections a and b belong to store 1, c to
    // store 2.
    ListProjection projection{true, {}, {store("1"), store("2")}, {section("a", "1", "Dairy"), section("b", "1", "Bakery"), section("c", "2", "Fruit")}};
    SavedOrder order;
    CollapsedSet collapsed;

    ListGrouping group() { return groupList("L", projection, order, collapsed, now); }
    // Returns a pointer into the given grouping, so the grouping must be kept in a variable while
    // the result is used; null when the store has no group.
    static const StoreGroup* find(const ListGrouping& g, const QString& storeId)
    {
        for (const auto& sg : g.storeGroups)
            if (sg.store.id == storeId)
                return &sg;
        return nullptr;
    }
};

TEST_F(GroupingTest, LoadingComputesNothing)
{
    projection.loaded = false;
    projection.items = {item("i1", "1")};
    const auto g = group();
    EXPECT_EQ(g.state, ListGrouping::State::Loading);
    EXPECT_TRUE(g.storeGroups.empty());
}

TEST_F(GroupingTest, NoShownItemsIsEmptyEvenWithStores)
{
    // Checked 25 hours ago, which is past the 24 hours a checked item stays visible, so nothing is
    // left to show.
    projection.items = {checkedItem("old", 25h, "1")};
    const auto g = group();
    EXPECT_EQ(g.state, ListGrouping::State::Empty);
    EXPECT_TRUE(g.storeGroups.empty());
    EXPECT_FALSE(g.checkedGroup);
}

TEST_F(GroupingTest, StoresInProjectionOrderWithUnknownStoreLast)
{
    projection.items = {item("i1", "2"), item("i2"), item("i3", "gone"), item("i4", "1", "a")};
    const auto g = group();
    ASSERT_EQ(g.state, ListGrouping::State::Grouped);
    ASSERT_EQ(g.storeGroups.size(), 3u);
    EXPECT_EQ(g.storeGroups[0].store.id, "1");
    EXPECT_TRUE(g.storeGroups[0].isFirst);
    EXPECT_EQ(g.storeGroups[1].store.id, "2");
    EXPECT_FALSE(g.storeGroups[1].isFirst);
    const auto& unknown = g.storeGroups[2];
    EXPECT_EQ(unknown.kind, StoreGroup::Kind::UnknownStore);
    EXPECT_EQ(unknown.store.id, "unknown-store-group:L");
    EXPECT_EQ(unknown.store.name, "Unknown Store");
    // A store id that names no store of the list lands here too.
    EXPECT_EQ(ids(unknown.items), (QStringList{"i2", "i3"}));
    EXPECT_EQ(unknown.itemCount, 2);
}

TEST_F(GroupingTest, UnknownStoreItemsFollowTheirOwnScope)
{
    projection.items = {item("i2"), item("i3", "gone")};
    // Items without a known store share the scope "items:-:". The saved order names i3 alone; i2
    // is not in it and follows behind.
    order.set("items:-:", {"i3"});
    EXPECT_EQ(ids(group().storeGroups.back().items), (QStringList{"i3", "i2"}));
}

TEST_F(GroupingTest, HiddenUnknownStoreKeepsItsPlace)
{
    projection.items = {item("i1", "1")};
    order.set("list:L", {"unknown-store-group:L", "2", "1"});
    const auto g = group();
    ASSERT_EQ(g.storeGroups.size(), 2u);
    EXPECT_EQ(g.storeGroups[0].store.id, "2");
    // isFirst goes by the place in the full order, not by the index among the groups shown, so
    // store 2 at index 0 is still not first.
    EXPECT_FALSE(g.storeGroups[0].isFirst); // the unknown store comes first
    EXPECT_EQ(g.storeGroups[1].store.id, "1");
}

TEST_F(GroupingTest, StoreWithoutItemsShowsItsHeaderOnly)
{
    projection.items = {item("i1", "1", "a")};
    const auto g = group();
    const auto* second = find(g, "2");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->itemCount, 0);
    EXPECT_TRUE(second->blocks.empty());
    // The sections are listed although no block exists, so storeSections cannot be used to tell
    // which blocks are shown.
    EXPECT_EQ(ids(second->storeSections), QStringList{"c"});
}

TEST_F(GroupingTest, BlocksFollowTheSectionOrderWithTheUnsectionedBlock)
{
    projection.items = {item("i1", "1", "a"), item("i2", "1"),     item("i3", "1", "deleted"),
                        item("i4", "1", "c"), item("i5", "1", "b"), item("i6", "1", "a")};
    // The section order of a store is saved under the bare store id, and the placeholder id
    // "unknown-group:1" gives the unsectioned block its place among the sections.
    order.set("1", {"b", "unknown-group:1", "a"});
    order.set("items:1:a", {"i6"});
    order.set("items:1:unknown-group:1", {"i4", "i3"});
    const auto grouping = group();
    // Saved ids come first in each block and the rest follow in projection order: i6 then i1 in
    // "a", and i4, i3 then i2 in the unsectioned block.
    const auto* g = find(grouping, "1");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->itemCount, 6);
    EXPECT_EQ(ids(g->storeSections), (QStringList{"b", "a"}));
    ASSERT_EQ(g->blocks.size(), 3u);
    EXPECT_EQ(g->blocks[0].section.id, "b");
    EXPECT_EQ(ids(g->blocks[0].items), QStringList{"i5"});
    EXPECT_TRUE(g->blocks[1].unsectioned);
    EXPECT_EQ(g->blocks[1].section.id, "unknown-group:1");
    EXPECT_EQ(g->blocks[1].section.name, "Unknown");
    EXPECT_EQ(g->blocks[1].orderScope, "items:1:unknown-group:1");
    // A deleted section and a section of another store both leave the item unsectioned.
    EXPECT_EQ(ids(g->blocks[1].items), (QStringList{"i4", "i3", "i2"}));
    EXPECT_EQ(g->blocks[2].orderScope, "items:1:a");
    EXPECT_EQ(ids(g->blocks[2].items), (QStringList{"i6", "i1"}));
    // The unsectioned block is left out of this list and reported by hasUnsectioned instead.
    EXPECT_EQ(g->visibleSectionIds, (QStringList{"b", "a"}));
    EXPECT_TRUE(g->hasUnsectioned);
}

TEST_F(GroupingTest, CollapsedGroupsKeepCountsButHideSections)
{
    projection.items = {item("i1", "1", "a"), item("i2", "1"), item("i3"), checkedItem("x", 1h)};
    collapsed.insert("1");
    collapsed.insert(unknownStoreGroupKey("L"));
    collapsed.insert(checkedGroupKey("L"));
    const auto g = group();
    const auto* s = find(g, "1");
    EXPECT_TRUE(s->collapsed);
    EXPECT_EQ(s->itemCount, 2);
    // Collapsing hides what lies inside the store group, so both section fields are cleared while
    // the count of 2 stays.
    EXPECT_TRUE(s->visibleSectionIds.isEmpty());
    EXPECT_FALSE(s->hasUnsectioned);
    EXPECT_FALSE(find(g, "2")->collapsed);
    EXPECT_TRUE(g.storeGroups.back().collapsed);
    ASSERT_TRUE(g.checkedGroup);
    EXPECT_TRUE(g.checkedGroup->collapsed);
    // Another list's checked group stays expanded.
    collapsed = CollapsedSet({checkedGroupKey("M")});
    EXPECT_FALSE(group().checkedGroup->collapsed);
}

// One recently checked item is enough for the Grouped state, but it belongs to the checked group
// and adds nothing to its store's count.
TEST_F(GroupingTest, CollapsedStoreWithAllItemsCheckedShowsCountZero)
{
    projection.items = {checkedItem("x", 1h, "1")};
    collapsed.insert("1");
    const auto g = group();
    ASSERT_EQ(g.state, ListGrouping::State::Grouped);
    EXPECT_EQ(find(g, "1")->itemCount, 0);
    EXPECT_TRUE(find(g, "1")->collapsed);
}

struct CheckedCase {
    const char* name;
    std::optional<std::chrono::microseconds> ago; // none: no checkedAt
    bool shown;
};

// The window is open at its far end: one microsecond under 24 hours is shown, exactly 24 hours is
// not. A checked time in the future is shown, and a checked item without a time is not.
class CheckedWindow : public ::testing::TestWithParam<CheckedCase> {};

TEST_P(CheckedWindow, ShowsForTwentyFourHours)
{
    ListItem i = item("x");
    i.checked = true;
    if (GetParam().ago)
        i.checkedAt = now - *GetParam().ago;
    EXPECT_EQ(isShownChecked(i, now), GetParam().shown);
    EXPECT_EQ(shownChecked({i}, now).size(), GetParam().shown ? 1u : 0u);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckedWindow,
    ::testing::Values(CheckedCase{"justNow", 0us, true}, CheckedCase{"almostADay", 23h + 59min, true},
                      CheckedCase{"lastMicrosecond", 24h - 1us, true}, CheckedCase{"exactlyADay", 24h, false},
                      CheckedCase{"older", 48h, false}, CheckedCase{"inTheFuture", -1h, true},
                      CheckedCase{"noTime", std::nullopt, false}),
    [](const auto& info) { return info.param.name; });

TEST(ShownChecked, KeepsTheNewestThousandInProjectionOrder)
{
    std::vector<ListItem> items;
    // Projection order runs against time: item k was checked k+1 minutes ago,
    // except that the oldest one stands in the middle.
    for (int k = 0; k < 1001; ++k)
        items.push_back(checkedItem(QString::number(k), std::chrono::minutes(k == 500 ? 5000 : k + 1)));
    items.push_back(item("unchecked"));
    const auto shown = shownChecked(items, now);
    ASSERT_EQ(shown.size(), 1000u);
    for (const auto& i : shown)
        EXPECT_NE(i.id, "500");
    EXPECT_EQ(shown.front().id, "0");
    // Items 0 to 499 keep their index; with 500 gone the later ones move up by one.
    EXPECT_EQ(shown[500].id, "501"); // projection order, not time order
    EXPECT_EQ(shown.back().id, "1000");
}

// With 999 unchecked items one more still fits; at 1000 unchecking is refused.
TEST_F(GroupingTest, CanUncheckBelowTheLimitOnly)
{
    for (int k = 0; k < 999; ++k)
        projection.items.push_back(item(QString::number(k), "1"));
    EXPECT_TRUE(group().canUncheck);
    projection.items.push_back(item("last", "1"));
    EXPECT_FALSE(group().canUncheck);
}

TEST_F(GroupingTest, CheckedGroupStandsApartFromTheStores)
{
    projection.items = {checkedItem("x", 2h, "1"), item("i1", "1", "a"), checkedItem("y", 1h)};
    const auto g = group();
    ASSERT_TRUE(g.checkedGroup);
    // Projection order again: x was checked earlier than y and still stands first. x names store 1
    // but is not counted there.
    EXPECT_EQ(ids(g.checkedGroup->items), (QStringList{"x", "y"}));
    EXPECT_EQ(find(g, "1")->itemCount, 1);
}

// Drop spots over the group of store "1" (Dairy with items, Bakery without).
class DropSpotTest : public GroupingTest {
protected:
    void SetUp() override
    {
        // These sections of store 2 share their names with sections of store 1, one of them in
        // other letter case, so that an item dragged across can find its match by name.
        projection.sections.push_back(section("d", "2", "dairy"));
        projection.sections.push_back(section("e", "2", "Bakery"));
        projection.items = {item("i1", "1", "a"), item("i2", "2", "d"), item("i3", "2", "e"), item("i4")};
    }
    // Passes the sections of all stores, because the dragged item's section name has to be found
    // even when it belongs to another store.
    DropSpot spotOver(const QString& storeId, const ListItem& dragged)
    {
        const auto g = group();
        return dropSpot(*find(g, storeId), dragged, projection.sections);
    }
};

TEST_F(DropSpotTest, OwnStoreOffersTheNextDefaultSectionName)
{
    EXPECT_EQ(spotOver("1", item("i1", "1", "a")), (DropSpot{false, std::nullopt, "New Section 1"}));
    projection.sections.push_back(section("n1", "1", "New Section 1"));
    // Differs in letter case from the default name, so number 2 still counts as free. Default
    // names are compared exactly, unlike the section match in the next test.
    projection.sections.push_back(section("n2", "1", "new section 2"));
    EXPECT_EQ(spotOver("1", item("i1", "1", "a")), (DropSpot{false, std::nullopt, "New Section 2"}));
    EXPECT_TRUE(spotOver("1", item("i1", "1", "a")).heading());
}

TEST_F(DropSpotTest, SameSectionNameInOtherLettersIsHighlighted)
{
    const auto spot = spotOver("1", item("i2", "2", "d")); // "dairy" over store 1's "Dairy"
    // The three fields are the unsectioned block, the id of a section to highlight, and a label
    // for the header. In these tests one of them is set at a time.
    EXPECT_EQ(spot, (DropSpot{false, QString("a"), std::nullopt}));
    EXPECT_FALSE(spot.heading());
}

TEST_F(DropSpotTest, SectionWithoutItemsLabelsTheHeaderAsTheSourceSpellsIt)
{
    // Store 1 has a Bakery section, but without items it has no block to highlight, so the header
    // carries the name instead.
    EXPECT_EQ(spotOver("1", item("i3", "2", "e")), (DropSpot{false, std::nullopt, "Bakery"}));
    projection.items.push_back(item("i5", "2", "c"));
    EXPECT_EQ(spotOver("1", item("i5", "2", "c")), (DropSpot{false, std::nullopt, "Fruit"})); // no such section
}

TEST_F(DropSpotTest, CollapsedTargetLabelsTheHeader)
{
    collapsed.insert("1");
    // Store 1's "Dairy" block is hidden by the collapse, so the header shows the name as store 2
    // writes it, "dairy".
    EXPECT_EQ(spotOver("1", item("i2", "2", "d")), (DropSpot{false, std::nullopt, "dairy"}));
}

TEST_F(DropSpotTest, ItemWithoutSectionGoesToTheUnsectionedBlockOrUnknown)
{
    EXPECT_EQ(spotOver("1", item("i4")), (DropSpot{false, std::nullopt, "Unknown"}));
    projection.items.push_back(item("i6", "1"));
    EXPECT_EQ(spotOver("1", item("i4")), (DropSpot{true, std::nullopt, std::nullopt}));
    // A section id that names no section is treated like having none.
    EXPECT_EQ(spotOver("1", item("i4", "2", "deleted")), (DropSpot{true, std::nullopt, std::nullopt}));
}

TEST(Placeholders, IdsAndKeys)
{
    EXPECT_EQ(unknownStoreFor("7").id, "unknown-store-group:7");
    EXPECT_EQ(unknownStoreFor("7").version, 0);
    const Section s = unknownSectionFor("3");
    EXPECT_EQ(s.id, "unknown-group:3");
    EXPECT_EQ(s.storeId, "3");
    EXPECT_EQ(s.name, "Unknown");
    // The collapse key of the unknown store differs from its placeholder id
    // "unknown-store-group:7", which the saved store order uses. Mixing the two up would miss the
    // saved state.
    EXPECT_EQ(unknownStoreGroupKey("7"), "unknown-store:7");
    EXPECT_EQ(checkedGroupKey("7"), "checked:7");
    EXPECT_EQ(storeGroupKey("3"), "3");
}

} // namespace
