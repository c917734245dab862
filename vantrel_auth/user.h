#pragma once

#include "vantrel_core/platform/json_read.h"

#include <QString>

#include <optional>

/// The signed-in account.
struct User {
    QString id = {};
    QString email = {};
    std::optional<QString> displayName = std::nullopt;

    /// {"id", "email", "displayName"} in this order; a missing display name is null.
    Json toJson() const;
    /// Raises `JsonTypeError` for a non-object, a missing or non-string "id" or
    /// "email", or a "displayName" that is neither a string nor null.
    static User fromJson(const Json& json);
    bool operator==(const User&) const = default;
};
