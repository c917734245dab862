/*
 * Checks how back() deals with entries recorded on a page. Each entry uses up one back() and
 * signals a route change without touching the stack, and only then is the page popped. The
 * redirect callback never redirects, so the locations follow from the calls alone.
 */
#include "vantrel_core/platform/router.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(RouterBack, RecordedEntriesAreGoneBackOverBeforeThePageIsPopped)
{
    Router router({"/", "/lists/:listId", "/login"}, [](const QString&) { return std::nullopt; });
    router.start();
    router.push(QStringLiteral("/lists/1"));
    QSignalSpy routes(&router, &Router::routeChanged);
    QSignalSpy stacks(&router, &Router::stackChanged);

    router.recordEntry();
    router.recordEntry();
    EXPECT_EQ(routes.count(), 0) << "recording is no route change";
    router.back();
    router.back();
    EXPECT_EQ(routes.count(), 2);
    EXPECT_EQ(stacks.count(), 0);
    EXPECT_EQ(router.location(), "/lists/1");

    router.back();
    EXPECT_EQ(router.location(), "/");
    EXPECT_EQ(routes.count(), 3);
    router.back();
    EXPECT_EQ(router.location(), "/") << "nothing below the last page";
}

TEST(RouterBack, EntriesGoWithThePageTheyWereRecordedOn)
{
    Router router({"/", "/lists/:listId", "/login"}, [](const QString&) { return std::nullopt; });
    router.start();
    router.push(QStringLiteral("/lists/1"));
    router.recordEntry();
    // The push discards the entry of /lists/1. The first back() leaves /login, and the second pops
    // /lists/1 instead of using up an entry.
    router.push(QStringLiteral("/login"));
    router.back();
    EXPECT_EQ(router.location(), "/lists/1");
    router.back();
    EXPECT_EQ(router.location(), "/") << "the entry left with the page change";
}
