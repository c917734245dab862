#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// Where the person stands, as far as the routes care.
enum class RouteAccess { Unknown, SignedOut, Guest, SignedIn };

/// The app's routes, in order.
QStringList appRoutes();

/// True for "/" and for "/lists/" followed by at least one character.
bool isRestorable(const QString& path);

/// The redirect table: where to go instead of `loc` for the status, or nothing
/// to stay. `restorePage` gives the location to bring a returning user back to.
std::optional<QString> appRedirect(RouteAccess access, const QString& loc,
                                   const std::function<std::optional<QString>()>& restorePage);
