#pragma once

#include "vantrel_core/platform/json_read.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class OfflineSync;

/// Every list of an account as one JSON file, which the app can import again
/// (into this account or another). Records are kept by name: ids, versions and
/// members belong to the service and are not exported.
struct AccountBackup {
    struct StoreEntry {
        QString name;
        QStringList sections;
        bool operator==(const StoreEntry&) const = default;
    };
    struct ItemEntry {
        QString name;
        std::optional<QString> notes;
        std::optional<QString> store;   ///< none: the Unknown Store
        std::optional<QString> section; ///< none: no section
        bool checked = false;
        std::optional<UtcTime> checkedAt;
        bool operator==(const ItemEntry&) const = default;
    };
    struct ListEntry {
        QString name;
        std::vector<StoreEntry> stores;
        std::vector<ItemEntry> items;
        bool operator==(const ListEntry&) const = default;
    };
    std::vector<ListEntry> lists;
    bool operator==(const AccountBackup&) const = default;

    static inline const char* const formatName = "vantrel-pantrix-lists";
    static constexpr int formatVersion = 1;

    /// The engine's lists as they are now (its queued edits included).
    static AccountBackup of(const OfflineSync& engine);
    /// The file's JSON, with the time it was made.
    Json toJson(UtcTime exportedAt) const;
    QByteArray toFile(UtcTime exportedAt) const;
    /// Reads a file; throws JsonTypeError or FormatError for one that is not an account export.
    static AccountBackup fromFile(const QByteArray& bytes);
};
