#pragma once

#include "vantrel_pantrix/features/lists/models.h"
#include "vantrel_pantrix/features/offline/list_map.h"
#include "vantrel_pantrix/features/offline/pending_op.h"

#include <memory>
#include <optional>
#include <vector>

/// One user's persisted data: the service's copy of the lists, items, stores and
/// sections as last received, and the outbox (the in-flight operation first).
struct CacheSnapshot {
    std::vector<ShoppingList> lists;
    ListMap<ListItem> items;
    ListMap<Store> stores;
    ListMap<Section> sections;
    std::vector<std::shared_ptr<const PendingOp>> ops;
    /// The user whose data this was when it was copied into the guest slot at sign-out.
    std::optional<QString> owner;
    /// With an owner: the local ids of the items the owner had added and not yet
    /// sent when it signed out. Local items not named here were made while nobody
    /// was signed in. None when not known.
    std::optional<std::vector<QString>> ownerLocalIds;

    Json toJson() const;
    /// Compact JSON text.
    QString encode() const;
    /// Operations without "at" get `now`. Throws JsonTypeError or FormatError.
    static CacheSnapshot fromJson(const Json& json, UtcTime now);
    /// Parses and reads a text; throws on anything that is not a valid snapshot.
    static CacheSnapshot decode(const QString& text, UtcTime now);
};
