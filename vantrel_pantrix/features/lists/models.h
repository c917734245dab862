#pragma once

#include "vantrel_core/platform/json_read.h"
#include "vantrel_core/platform/utc_time.h"

#include <QString>

#include <optional>

/// Trims notes; blank notes become none.
std::optional<QString> normalizeNotes(const std::optional<QString>& text);

/// Order key of a record id: its decimal value when the whole id is an integer
/// (optional sign, digits), else 0, so local and non-numeric ids sort first.
qint64 idOrderKey(const QString& id);

/// Compares two ids by their order keys.
inline bool idLess(const QString& a, const QString& b) { return idOrderKey(a) < idOrderKey(b); }

struct ShoppingList {
    QString id = {};
    QString name = {};
    QString role = {};
    qint64 version = 0;

    Json toJson() const;
    static ShoppingList fromJson(const Json& json);
    bool operator==(const ShoppingList&) const = default;
};

/// Where an item is filed: both none means no store and no section.
struct ItemPlacement {
    std::optional<QString> storeId = std::nullopt;
    std::optional<QString> sectionId = std::nullopt;

    Json toJson() const;
    /// Null gives none.
    static std::optional<ItemPlacement> fromJson(const Json& json);
    bool operator==(const ItemPlacement&) const = default;
};

struct ListItem {
    QString id = {};
    QString listId = {};
    QString name = {};
    std::optional<QString> notes = std::nullopt;
    bool checked = false;
    qint64 version = 0;
    std::optional<UtcTime> checkedAt = std::nullopt;
    std::optional<UtcTime> updatedAt = std::nullopt;
    std::optional<QString> storeId = std::nullopt;
    std::optional<QString> sectionId = std::nullopt;

    /// The arguments of `copyWith`; a field left out keeps (or, for `updatedAt`, clears) the value.
    struct Changes {
        std::optional<bool> checked = std::nullopt;
        std::optional<UtcTime> checkedAt = std::nullopt;
        std::optional<QString> name = std::nullopt;
        std::optional<QString> notes = std::nullopt;
        std::optional<UtcTime> updatedAt = std::nullopt;
    };
    /// A changed copy; id, list, version, store and section stay. Checking an item
    /// without a time stamps the current UTC time; unchecking clears `checkedAt`.
    ListItem copyWith(const Changes& changes) const;

    Json toJson() const;
    static ListItem fromJson(const Json& json);
    bool operator==(const ListItem&) const = default;
};

struct Store {
    QString id = {};
    QString name = {};
    qint64 version = 0;
    std::optional<QString> listId = std::nullopt;

    Json toJson() const;
    static Store fromJson(const Json& json);
    bool operator==(const Store&) const = default;
};

struct Section {
    QString id = {};
    QString storeId = {};
    QString name = {};
    qint64 version = 0;
    std::optional<QString> listId = std::nullopt;

    Json toJson() const;
    static Section fromJson(const Json& json);
    bool operator==(const Section&) const = default;
};

/// A person with access to a shared list (read from the service only).
struct ListMember {
    QString userId = {};
    QString email = {};
    QString role = {};
    std::optional<QString> displayName = std::nullopt;

    static ListMember fromJson(const Json& json);
    bool operator==(const ListMember&) const = default;
};

/// Where an item name was last checked off.
struct CheckedPlace {
    std::optional<QString> storeId = std::nullopt;
    std::optional<QString> sectionName = std::nullopt;
    QString name = {};

    Json toJson() const;
    bool operator==(const CheckedPlace&) const = default;
};
