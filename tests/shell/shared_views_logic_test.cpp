#include "vantrel_core/app_version.h"
#include "vantrel_core/name_dialog.h"
#include "vantrel_pantrix/app_router.h"

#include <gtest/gtest.h>

TEST(AppVersion, FormatsVersionAndBuildNumber)
{
    EXPECT_EQ(formatVersion(), "1.0.0 (1)");
    EXPECT_EQ(formatVersion("2.3.4"), "2.3.4");
    EXPECT_EQ(formatVersion("1+2+3"), "1+2+3");
    EXPECT_EQ(formatVersion("1.0+"), "1.0 ()");
    EXPECT_EQ(loadAppVersion().result(), "1.0.0 (1)");
}

TEST(NameDialog, ResultIsTheTrimmedTextOrNothing)
{
    EXPECT_EQ(nameDialogResult("   "), std::nullopt);
    EXPECT_EQ(nameDialogResult(""), std::nullopt);
    EXPECT_EQ(nameDialogResult("  Weekly  shop \t"), "Weekly  shop");
}

TEST(AppRouter, RestorableLocations)
{
    EXPECT_TRUE(isRestorable("/"));
    EXPECT_TRUE(isRestorable("/lists/1"));
    EXPECT_TRUE(isRestorable("/lists/local-0123"));
    EXPECT_FALSE(isRestorable("/lists/"));
    EXPECT_FALSE(isRestorable("/login"));
    EXPECT_FALSE(isRestorable("/register"));
    EXPECT_FALSE(isRestorable("/splash"));
    EXPECT_FALSE(isRestorable(""));
}

TEST(AppRouter, RedirectTable)
{
    using A = RouteAccess;
    const auto none = [] { return std::optional<QString>(); };
    const auto stored = [] { return std::optional<QString>("/lists/42"); };
    struct Case {
        A access;
        QString loc;
        std::optional<QString> expected;
        bool withStored = false;
    };
    const Case cases[] = {
        {A::Unknown, "/", "/splash"},
        {A::Unknown, "/lists/3", "/splash"},
        {A::Unknown, "/login", "/splash"},
        {A::Unknown, "/splash", std::nullopt},
        {A::SignedOut, "/", "/login"},
        {A::SignedOut, "/lists/3", "/login"},
        {A::SignedOut, "/splash", "/login"},
        {A::SignedOut, "/login", std::nullopt},
        {A::SignedOut, "/register", std::nullopt},
        {A::SignedIn, "/login", "/"},
        {A::SignedIn, "/register", "/"},
        {A::SignedIn, "/splash", "/"},
        {A::SignedIn, "/splash", "/lists/42", true},
        {A::Guest, "/splash", "/"},
        {A::Guest, "/splash", "/lists/42", true},
        {A::Guest, "/login", std::nullopt},
        {A::Guest, "/register", std::nullopt},
        {A::SignedIn, "/", std::nullopt},
        {A::SignedIn, "/lists/3", std::nullopt},
        {A::Guest, "/", std::nullopt},
        {A::Guest, "/lists/3", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(appRedirect(c.access, c.loc, c.withStored ? std::function(stored) : std::function(none)),
                  c.expected)
            << int(c.access) << " " << c.loc.toStdString();
    }
}
