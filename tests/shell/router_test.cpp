/*
 * Checks route pattern matching by itself, then the router's stack, its signals, the error page
 * and the redirects. The redirect callback gets a path and returns a new one or nothing; a null
 * callback means that no path is redirected. Where the whole stack matters, it is compared as a
 * list of locations.
 */
#include "vantrel_core/platform/router.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

const QStringList routes{"/splash", "/login", "/register", "/", "/lists/:listId"};

QStringList locations(const Router& r)
{
    QStringList out;
    for (const auto& m : r.stack())
        out << m.location;
    return out;
}

} // namespace

TEST(Router, MatchesPatternsWithParameters)
{
    struct Case {
        QString pattern, path;
        bool matches;
        QString listId;
    };
    // A parameter takes one segment that is not empty, so "local-ab" fits while "/lists/" and
    // "/lists/1/items" do not. A slash at the end of /login is ignored, but a missing one at the
    // start is not.
    const Case cases[] = {
        {"/lists/:listId", "/lists/42", true, "42"},
        {"/lists/:listId", "/lists/local-ab", true, "local-ab"},
        {"/lists/:listId", "/lists/", false, {}},
        {"/lists/:listId", "/lists/1/items", false, {}},
        {"/", "/", true, {}},
        {"/", "/x", false, {}},
        {"/login", "/login/", true, {}},
        {"/login", "login", false, {}},
    };
    for (const auto& c : cases) {
        const auto m = matchRoutePattern(c.pattern, c.path);
        EXPECT_EQ(m.has_value(), c.matches) << c.pattern.toStdString() << " " << c.path.toStdString();
        if (m && !c.listId.isEmpty()) {
            EXPECT_EQ(m->value("listId"), c.listId);
        }
    }
}

TEST(Router, GoPushPopAndTheLocationSignal)
{
    Router r(routes, nullptr);
    // Set up before start(), so that the first location is counted too.
    QSignalSpy changed(&r, &Router::locationChanged);
    r.start();
    EXPECT_EQ(r.location(), "/");
    // The query is no part of path, so it neither upsets the match nor ends up in listId.
    r.push("/lists/7?tab=1");
    EXPECT_EQ(r.current().pattern, "/lists/:listId");
    EXPECT_EQ(r.current().path, "/lists/7");
    EXPECT_EQ(r.current().params.value("listId"), "7");
    EXPECT_TRUE(r.canPop());
    r.pop();
    EXPECT_EQ(r.location(), "/");
    EXPECT_FALSE(r.canPop());
    r.pop(); // nothing below: stays
    EXPECT_EQ(r.location(), "/");
    r.push("/login");
    r.go("/register");
    EXPECT_EQ(locations(r), QStringList{"/register"});
    // The five are start, push, pop, push and go; the pop on the last page changes nothing and
    // sends no signal.
    ASSERT_EQ(changed.size(), 5);
    EXPECT_EQ(changed.last().first().toString(), "/register");
}

TEST(Router, UnknownPathsShowTheErrorPage)
{
    Router r(routes, nullptr);
    r.go("/nowhere");
    EXPECT_TRUE(r.current().pattern.isEmpty());
    EXPECT_FALSE(r.current().error.isEmpty());
}

TEST(Router, FollowsAtMostFiveRedirectsInARow)
{
    // Each redirect moves one list further: /lists/1 -> /lists/2 -> ...
    const auto chain = [](int stopAt) {
        // Copies stopAt, since the returned lambda outlives this call.
        return [stopAt](const QString& path) -> std::optional<QString> {
            // Splitting "/lists/5" at the slashes gives an empty field, "lists" and "5", so index
            // 2 is the number.
            const int n = path.section('/', 2).toInt();
            if (n >= stopAt)
                return std::nullopt;
            return QStringLiteral("/lists/%1").arg(n + 1);
        };
    };
    // From 1 to 6 takes five redirects, which is still allowed; at 6 the callback returns nothing.
    Router five(routes, chain(6));
    five.go("/lists/1");
    EXPECT_EQ(five.location(), "/lists/6");
    EXPECT_TRUE(five.current().error.isEmpty());

    // Getting to 7 would take a sixth redirect, so the router ends with an error instead.
    Router six(routes, chain(7));
    six.go("/lists/1");
    EXPECT_FALSE(six.current().error.isEmpty());
}

TEST(Router, RefreshRunsTheRedirectForTheTopAndReplacesTheStack)
{
    // Captured by reference, so that setting it later changes what the callback answers.
    bool signedIn = false;
    Router r(routes, [&](const QString& path) -> std::optional<QString> {
        if (signedIn && path == "/login")
            return QStringLiteral("/");
        return std::nullopt;
    });
    r.go("/lists/3");
    r.push("/login");
    QSignalSpy stack(&r, &Router::stackChanged);
    r.refresh(); // nothing to change
    EXPECT_EQ(stack.size(), 0);
    signedIn = true;
    // The top page /login is now redirected to /, and this one page replaces both /login and
    // /lists/3 below it.
    r.refresh();
    EXPECT_EQ(locations(r), QStringList{"/"});
}
