/*
 * Checks the plain functions behind the shared views and the app's routing: the version text, the
 * name dialog's result, the locations that may be reopened and the redirect table. None of them
 * needs a window, so each check is a call and a comparison.
 */
#include "vantrel_core/app_version.h"
#include "vantrel_core/name_dialog.h"
#include "vantrel_pantrix/app_router.h"

#include <gtest/gtest.h>

TEST(AppVersion, FormatsVersionAndBuildNumber)
{
    EXPECT_EQ(formatVersion(), "1.0.0 (1)");
    // A text with no plus or with two comes back as it is. With a single plus, the part after it
    // goes into brackets, even when it is empty.
    EXPECT_EQ(formatVersion("2.3.4"), "2.3.4");
    EXPECT_EQ(formatVersion("1+2+3"), "1+2+3");
    EXPECT_EQ(formatVersion("1.0+"), "1.0 ()");
    // result() waits until the future is finished, so the text can be compared at once.
    EXPECT_EQ(loadAppVersion().result(), "1.0.0 (1)");
}

TEST(NameDialog, ResultIsTheTrimmedTextOrNothing)
{
    EXPECT_EQ(nameDialogResult("   "), std::nullopt);
    EXPECT_EQ(nameDialogResult(""), std::nullopt);
    // Trimming touches only the ends; the two spaces inside the name stay.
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
    using A = AuthStatus;
    const auto none = [] { return std::optional<QString>(); };
    const auto stored = [] { return std::optional<QString>("/lists/42"); };
    struct Case {
        A status;
        QString loc;
        std::optional<QString> expected;
        // Set only in rows that leave /splash, where a stored location takes the place of /.
        bool withStored = false;
    };
    // An expected nullopt means that the page may stay. A guest may open /login and /register,
    // whereas a signed-in user is sent on to /.
    const Case cases[] = {
        {A::unknown, "/", "/splash"},
        {A::unknown, "/lists/3", "/splash"},
        {A::unknown, "/login", "/splash"},
        {A::unknown, "/splash", std::nullopt},
        {A::signedOut, "/", "/login"},
        {A::signedOut, "/lists/3", "/login"},
        {A::signedOut, "/splash", "/login"},
        {A::signedOut, "/login", std::nullopt},
        {A::signedOut, "/register", std::nullopt},
        {A::signedIn, "/login", "/"},
        {A::signedIn, "/register", "/"},
        {A::signedIn, "/splash", "/"},
        {A::signedIn, "/splash", "/lists/42", true},
        {A::guest, "/splash", "/"},
        {A::guest, "/splash", "/lists/42", true},
        {A::guest, "/login", std::nullopt},
        {A::guest, "/register", std::nullopt},
        {A::signedIn, "/", std::nullopt},
        {A::signedIn, "/lists/3", std::nullopt},
        {A::guest, "/", std::nullopt},
        {A::guest, "/lists/3", std::nullopt},
    };
    for (const auto& c : cases) {
        // The two lambdas have different types, so both are wrapped in the same std::function type
        // for the conditional to compile.
        EXPECT_EQ(appRedirect(c.status, c.loc, c.withStored ? std::function(stored) : std::function(none)),
                  c.expected)
            << int(c.status) << " " << c.loc.toStdString();
    }
}
