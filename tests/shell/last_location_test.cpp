/*
 * Checks that last locations are kept per user in the preferences store and in memory when that
 * store throws or is absent.
 */
#include "memory_prefs.h"
#include "vantrel_core/last_location.h"

#include <gtest/gtest.h>

TEST(LastLocation, PersistsPerUserUnderItsKey)
{
    auto prefs = std::make_shared<TestPreferences>();
    LastLocation loc(prefs);
    loc.write("guest", "/lists/local-1");
    loc.write("u1", "/");
    EXPECT_EQ(prefs->strings.value("last_location.guest"), "/lists/local-1");
    EXPECT_EQ(prefs->strings.value("last_location.u1"), "/");
    EXPECT_EQ(loc.read("u1"), "/");
    // A second object on the same store has no memory of the write, so the value must come from
    // the store.
    EXPECT_EQ(LastLocation(prefs).read("guest"), "/lists/local-1"); // survives a restart
    EXPECT_EQ(loc.read("u2"), std::nullopt);
}

TEST(LastLocation, FallsBackToMemoryWhenTheStoreFails)
{
    auto prefs = std::make_shared<TestPreferences>();
    LastLocation loc(prefs);
    // Set before the write, so "/lists/9" never reaches the store.
    prefs->failing = true;
    loc.write("u1", "/lists/9");
    EXPECT_EQ(loc.read("u1"), "/lists/9");
    prefs->failing = false;
    prefs->strings.insert("last_location.u1", "/lists/10"); // the store wins when it holds the key
    EXPECT_EQ(loc.read("u1"), "/lists/10");

    LastLocation memoryOnly;
    memoryOnly.write("guest", "/");
    EXPECT_EQ(memoryOnly.read("guest"), "/");
}
