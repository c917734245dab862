/*
 * Holds the route table and decides, from the sign-in status and the current location, whether
 * navigation must go elsewhere. A location that already suits the status gives no redirect.
 */
#include "app_router.h"

QStringList appRoutes()
{
    return {QStringLiteral("/splash"), QStringLiteral("/login"), QStringLiteral("/register"), QStringLiteral("/"),
            QStringLiteral("/lists/:listId"), QStringLiteral("/sync")};
}

bool isRestorable(const QString& path)
{
    // "/lists/" is 7 characters long, so a path needs at least 8: "/lists/a" passes, "/lists/"
    // does not.
    return path == u"/" || (path.startsWith(u"/lists/") && path.size() > 7);
}

std::optional<QString> appRedirect(AuthStatus status, const QString& loc,
                                   const std::function<std::optional<QString>()>& restorePage)
{
    const bool atSplash = loc == u"/splash";
    const bool atSignIn = loc == u"/login" || loc == u"/register";
    switch (status) {
    case AuthStatus::unknown:
        return atSplash ? std::nullopt : std::optional<QString>(QStringLiteral("/splash"));
    case AuthStatus::signedOut:
        return atSignIn ? std::nullopt : std::optional<QString>(QStringLiteral("/login"));
    case AuthStatus::signedIn:
        if (atSignIn)
            return QStringLiteral("/");
        // A signed-in user is now handled like a guest, and restorePage is called only when
        // leaving the splash page.
        [[fallthrough]];
    case AuthStatus::guest:
        if (atSplash)
            return restorePage().value_or(QStringLiteral("/"));
        return std::nullopt;
    }
    return std::nullopt;
}
