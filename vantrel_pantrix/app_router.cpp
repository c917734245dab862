#include "app_router.h"

QStringList appRoutes()
{
    return {QStringLiteral("/splash"), QStringLiteral("/login"), QStringLiteral("/register"), QStringLiteral("/"),
            QStringLiteral("/lists/:listId")};
}

bool isRestorable(const QString& path)
{
    return path == u"/" || (path.startsWith(u"/lists/") && path.size() > 7);
}

std::optional<QString> appRedirect(RouteAccess access, const QString& loc,
                                   const std::function<std::optional<QString>()>& restorePage)
{
    const bool atSplash = loc == u"/splash";
    const bool atSignIn = loc == u"/login" || loc == u"/register";
    switch (access) {
    case RouteAccess::Unknown:
        return atSplash ? std::nullopt : std::optional<QString>(QStringLiteral("/splash"));
    case RouteAccess::SignedOut:
        return atSignIn ? std::nullopt : std::optional<QString>(QStringLiteral("/login"));
    case RouteAccess::SignedIn:
        if (atSignIn)
            return QStringLiteral("/");
        [[fallthrough]];
    case RouteAccess::Guest:
        if (atSplash)
            return restorePage().value_or(QStringLiteral("/"));
        return std::nullopt;
    }
    return std::nullopt;
}
