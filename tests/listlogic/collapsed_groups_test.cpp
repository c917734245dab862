#include "vantrel_core/collapsed_groups.h"

#include "test_preferences.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class CollapsedGroupsTest : public ::testing::Test {
protected:
    std::shared_ptr<TestPreferences> prefs = std::make_shared<TestPreferences>();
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
    EXPECT_EQ(prefs->lists.value("collapsed_groups"), (QStringList{"a", "checked:L", "b"}));
    // Twice leaves the set as it was, but the key moves to the end.
    groups.toggle("a");
    groups.toggle("a");
    EXPECT_EQ(groups.state().keys(), (QStringList{"checked:L", "b", "a"}));
    EXPECT_EQ(changed.count(), 5);
    EXPECT_EQ(prefs->lists.value("collapsed_groups"), (QStringList{"checked:L", "b", "a"}));
}

TEST_F(CollapsedGroupsTest, NewRunReadsTheSavedSetWithoutRepeats)
{
    prefs->lists.insert("collapsed_groups", {"x", "y", "x"});
    CollapsedGroups groups(store);
    EXPECT_EQ(groups.state().keys(), (QStringList{"x", "y"}));
}

TEST_F(CollapsedGroupsTest, BrokenPreferencesFallBackToMemory)
{
    CollapsedGroups groups(store);
    groups.toggle("a");
    prefs->failing = true;
    EXPECT_NO_THROW(groups.toggle("b"));
    EXPECT_TRUE(groups.isCollapsed("b"));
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
