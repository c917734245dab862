/*
 * Checks the rules behind the item dialogs, group headers and item rows as plain function calls,
 * with no window. The move tests place one item among fixed stores, sections and lists, then
 * reduce the resulting rows to their keys, so order and check marks compare as string lists. The
 * header and row tests compare finished labels and markup.
 */
#include "vantrel_pantrix/features/items/dialogs/edit_item_dialog.h"
#include "vantrel_pantrix/features/items/screen/group_header.h"
#include "vantrel_pantrix/features/items/screen/item_row.h"
#include "vantrel_pantrix/features/items/dialogs/move_item_dialog.h"

#include <gtest/gtest.h>

namespace {

QStringList keysOf(const std::vector<MoveDestination>& rows)
{
    QStringList keys;
    for (const MoveDestination& row : rows)
        keys << (row.kind == MoveDestination::Kind::Divider ? QStringLiteral("---") : row.key);
    return keys;
}

// Takes in every checked row, so a match with a one-key list also proves that nothing else is
// checked.
QStringList checkedOf(const std::vector<MoveDestination>& rows)
{
    QStringList keys;
    for (const MoveDestination& row : rows)
        if (row.checked)
            keys << row.key;
    return keys;
}

class MoveDestinationsTest : public testing::Test {
protected:
    std::vector<Store> stores{{"A", "Aldi", 0, "L"}, {"B", "Boots", 0, "L"}};
    // Aldi's two sections stand on either side of one of Boots', so getting s1 and s3 shows that
    // rows are filtered by store and keep their order.
    std::vector<Section> sections{{"s1", "A", "Dairy", 0, "L"}, {"s2", "B", "Care", 0, "L"},
                                  {"s3", "A", "Bakery", 0, "L"}};
    // The item is already in L, and V can only be viewed, which leaves M as the one list to move
    // to.
    std::vector<ShoppingList> lists{{"L", "Home", "owner", 0}, {"M", "Party", "editor", 0},
                                    {"V", "Shared", "viewer", 0}};
    ListItem item(std::optional<QString> storeId, std::optional<QString> sectionId = std::nullopt)
    {
        ListItem i;
        i.id = "9";
        i.listId = "L";
        i.name = "Milk";
        i.storeId = std::move(storeId);
        i.sectionId = std::move(sectionId);
        return i;
    }
};

TEST_F(MoveDestinationsTest, SignedInUserSeesOwnStoreSectionsAndEditableLists)
{
    const auto rows = moveDestinations("L", item("A", "s1"), stores, sections, lists, false);
    EXPECT_EQ(keysOf(rows), QStringList({"move-dest-store-A", "move-dest-section-s1", "move-dest-section-s3",
                                         "move-new-section", "move-dest-store-B", "move-new-store", "---",
                                         "move-dest-list-M", "move-new-list"}));
    EXPECT_EQ(checkedOf(rows), QStringList({"move-dest-section-s1"}));
    EXPECT_TRUE(rows[1].indented);
    EXPECT_FALSE(rows[0].indented);
}

TEST_F(MoveDestinationsTest, GuestSeesNoListsAndItemWithoutStoreNoSections)
{
    const auto rows = moveDestinations("L", item(std::nullopt), stores, sections, lists, true);
    EXPECT_EQ(keysOf(rows), QStringList({"move-dest-store-A", "move-dest-store-B", "move-new-store"}));
    EXPECT_TRUE(checkedOf(rows).isEmpty());
}

TEST_F(MoveDestinationsTest, UnsectionedItemChecksItsStore)
{
    const auto rows = moveDestinations("L", item("B"), stores, sections, lists, true);
    EXPECT_EQ(checkedOf(rows), QStringList({"move-dest-store-B"}));
    // Sections follow the store that holds the item: the rows run store A, store B, then Boots'
    // section s2, so index 2 is a section.
    const QVariantList shown = toVariantList(rows);
    EXPECT_EQ(shown.first().toMap().value("kind").toString(), "store");
    EXPECT_EQ(shown.at(2).toMap().value("kind").toString(), "section");
}

TEST(GroupHeaderRulesTest, LabelsTitlesAndRenames)
{
    EXPECT_EQ(GroupHeaderRules::label("Aldi", 5, true), "Aldi (5)");
    EXPECT_EQ(GroupHeaderRules::label("Aldi", 5, false), "Aldi");
    EXPECT_EQ(GroupHeaderRules::label("Dairy", QVariant(), true), "Dairy");
    EXPECT_EQ(GroupHeaderRules::title("Aldi", true, "Dairy"), "Aldi — Dairy");
    EXPECT_EQ(GroupHeaderRules::title("Aldi", false, "Dairy"), "Aldi");
    // An empty result means there is nothing to rename. The text is trimmed first, so "  Aldi "
    // equals the old name and blanks leave no name at all.
    EXPECT_EQ(GroupHeaderRules::renameResult("Aldi", "  Aldi "), "");
    EXPECT_EQ(GroupHeaderRules::renameResult("Aldi", "   "), "");
    EXPECT_EQ(GroupHeaderRules::renameResult("Unknown", "Unknown"), "");
    EXPECT_EQ(GroupHeaderRules::renameResult("Aldi", " Lidl "), "Lidl");
    EXPECT_EQ(GroupHeaderRules::menuItems(true).size(), 2);
    EXPECT_EQ(GroupHeaderRules::menuItems(false).size(), 1);
    EXPECT_EQ(GroupHeaderRules::toggleName("Aldi", true), "Expand Aldi");
}

TEST(ItemRowTextTest, NotesFollowTwoBlanksAndNamesAreEscaped)
{
    EXPECT_EQ(ItemRowText::title("Milk", "", Qt::gray), "Milk");
    // The result is markup, so the name's own & and < have to be escaped. The colour is written
    // alpha first: 153 is 0x99, hence #99000000.
    EXPECT_EQ(ItemRowText::title("M&M <b>", "2 l", QColor(0, 0, 0, 153)),
              "M&amp;M &lt;b&gt;&nbsp;&nbsp;<font color=\"#99000000\">2 l</font>");
    EXPECT_FALSE(EditItemRules::hasName("   "));
    EXPECT_TRUE(EditItemRules::hasName(" a "));
}

} // namespace
