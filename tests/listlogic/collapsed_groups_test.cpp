/*
 * Checks that the set of collapsed groups is saved through preferences and still works when
 * preferences throw or are absent. A CollapsedGroups object takes its keys from a shared store and
 * passes toggles back to it, so a second object on the same store plays the part of a new run.
 * Tests look at the raw list under "collapsed_groups" to see what was really saved.
 */
#include "vantrel_core/collapsed_groups.h"

#include "test_preferences.h"
#include "vantrel_core/platform/memory_preferences_store.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class CollapsedGroupsTest : public ::testing::Test {
protected:
    std::shared_ptr<MemoryPreferencesStore> prefs = std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<CollapsedGroupsStore> store =
        std::make_shared<CollapsedGroupsStore>(CollapsedGroupsStore::preferences(prefs));
};

TEST_F(CollapsedGroupsTest, ToggleFlipsAndPersistsInOrder)
{
    CollapsedGroups groups(store);
    QSignalSpy changed(&groups, &CollapsedGroups::changed);
    groups.toggle("a");
    groups.toggle("checked:L");
    groups.toggle("b");
    EXPECT_TRUE(groups.isCollapsed("checked:L"));
    EXPECT_FALSE(groups.isCollapsed("checked:M"));
    EXPECT_EQ(prefs->getStringList("collapsed_groups"), (QStringList{"a", "checked:L", "b"}));
    // Twice leaves the set as it was, but the key moves to the end.
    groups.toggle("a");
    groups.toggle("a");
    EXPECT_EQ(groups.state().keys(), (QStringList{"checked:L", "b", "a"}));
    // Five toggles give five signals, including the pair that leaves the same keys collapsed.
    EXPECT_EQ(changed.count(), 5);
    EXPECT_EQ(prefs->getStringList("collapsed_groups"), (QStringList{"checked:L", "b", "a"}));
}

// A repeated key keeps its first place, so x, y, x reads as x, y.
TEST_F(CollapsedGroupsTest, NewRunReadsTheSavedSetWithoutRepeats)
{
    (void)prefs->setStringList("collapsed_groups", {"x", "y", "x"});
    CollapsedGroups groups(store);
    EXPECT_EQ(groups.state().keys(), (QStringList{"x", "y"}));
}

// A plain string where a list is expected reads as nothing saved, and no exception reaches the
// caller.
TEST_F(CollapsedGroupsTest, MistypedValueReadsAsMemory)
{
    (void)prefs->setString("collapsed_groups", "x");
    EXPECT_TRUE(CollapsedGroups(store).state().isEmpty());
}

TEST(CollapsedGroupsBroken, BrokenPreferencesFallBackToMemory)
{
    auto store = std::make_shared<CollapsedGroupsStore>(
        CollapsedGroupsStore::preferences(std::make_shared<ThrowingPreferences>()));
    CollapsedGroups groups(store);
    EXPECT_TRUE(groups.state().isEmpty());
    EXPECT_NO_THROW(groups.toggle("a"));
    EXPECT_NO_THROW(groups.toggle("b"));
    EXPECT_TRUE(groups.isCollapsed("b"));
    // The store itself holds the keys when preferences throw, so both toggles are still there in
    // order.
    EXPECT_EQ(store->read().keys(), (QStringList{"a", "b"}));
}

TEST(CollapsedGroupsStandBy, StartsExpandedAndRemembers)
{
    auto store = std::make_shared<CollapsedGroupsStore>();
    CollapsedGroups groups(store);
    EXPECT_TRUE(groups.state().isEmpty());
    groups.toggle("a");
    EXPECT_EQ(CollapsedGroups(store).state().keys(), QStringList{"a"});
}

} // namespace
