/*
 * Pins down the JSON form of a user and how the cache keeps it. The cache writes that JSON as text
 * to the preferences and also holds a copy in memory, so the tests often read through a second
 * UserCache on the same preferences to see what a restart would find.
 */
#include "vantrel_auth/user.h"
#include "vantrel_auth/user_cache.h"
#include "vantrel_core/platform/memory_preferences_store.h"

#include <gtest/gtest.h>

TEST(User, WritesKeysInOrderWithNullDisplayName)
{
    const User plain{"7", "a@example.com", std::nullopt};
    // Comparing text rather than parsed values fixes the key order and shows that a missing name
    // is written as null, not left out.
    EXPECT_EQ(plain.toJson().dump(), R"({"id":"7","email":"a@example.com","displayName":null})");
    const User named{"8", "b@example.com", QStringLiteral("B\u00f6")};
    EXPECT_EQ(User::fromJson(named.toJson()), named);
    EXPECT_EQ(User::fromJson(plain.toJson()), plain);
    // Reading is looser than writing: keys may come in another order, and an absent displayName
    // counts as null.
    EXPECT_EQ(User::fromJson(Json::parse(R"({"email":"c@x","id":"9"})")), (User{"9", "c@x", std::nullopt}));
}

TEST(User, RejectsMalformedJsonAsTypeErrors)
{
    // In turn: not an object, id missing or a number, email missing or null, and a displayName
    // that is neither text nor null.
    for (const char* text : {R"([])", R"("x")", R"({"email":"a@b"})", R"({"id":1,"email":"a@b"})",
                             R"({"id":"1"})", R"({"id":"1","email":null})",
                             R"({"id":"1","email":"a@b","displayName":5})"}) {
        EXPECT_THROW(User::fromJson(Json::parse(text)), JsonTypeError) << text;
    }
}

TEST(UserCache, PersistsTheUserAsJsonText)
{
    auto prefs = std::make_shared<MemoryPreferencesStore>();
    UserCache cache(prefs);
    EXPECT_EQ(cache.read(), std::nullopt);
    const User user{"7", "a@example.com", std::nullopt};
    cache.write(user);
    EXPECT_EQ(prefs->getString("signed_in_user"), R"({"id":"7","email":"a@example.com","displayName":null})");
    // A new cache has no copy in memory, so this result can only come from the stored text.
    EXPECT_EQ(UserCache(prefs).read(), user);
    cache.clear();
    EXPECT_FALSE(prefs->contains("signed_in_user"));
    EXPECT_EQ(cache.read(), std::nullopt);
}

TEST(UserCache, DamagedTextFallsBackToTheMemoryCopy)
{
    // One text that does not parse, one user without its email, and one valid document of the
    // wrong type.
    for (const char* text : {"not json", R"({"id":"7"})", "[]"}) {
        auto prefs = std::make_shared<MemoryPreferencesStore>();
        UserCache cache(prefs);
        const User user{"7", "a@example.com", QStringLiteral("A")};
        cache.write(user);
        // Replaces the text behind the cache's back; its copy in memory still holds the user.
        prefs->setString("signed_in_user", QString::fromUtf8(text));
        EXPECT_EQ(cache.read(), user) << text;
        EXPECT_EQ(UserCache(prefs).read(), std::nullopt) << text; // as after a restart
    }
}

TEST(UserCache, WorksWithoutOrDespiteAPreferencesStore)
{
    UserCache memoryOnly;
    const User user{"7", "a@example.com", std::nullopt};
    memoryOnly.write(user);
    EXPECT_EQ(memoryOnly.read(), user);
    memoryOnly.clear();
    EXPECT_EQ(memoryOnly.read(), std::nullopt);

    auto failing = std::make_shared<MemoryPreferencesStore>();
    // The write is refused without an exception reaching the caller, and the read is served from
    // memory.
    failing->setFailWrites(true);
    UserCache cache(failing);
    cache.write(user);
    EXPECT_EQ(cache.read(), user);
}
