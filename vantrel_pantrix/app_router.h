#pragma once

#include "vantrel_auth/auth_state.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// The app's routes, in order.
QStringList appRoutes();

/// True for "/" and for "/lists/" followed by at least one character.
bool isRestorable(const QString& path);

/// The redirect table: where to go instead of `loc` for the status, or nothing
/// to stay. `restorePage` gives the location to bring a returning user back to.
std::optional<QString> appRedirect(AuthStatus status, const QString& loc,
                                   const std::function<std::optional<QString>()>& restorePage);
