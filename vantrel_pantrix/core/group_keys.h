#pragma once

#include "vantrel_pantrix/features/lists/models.h"

#include <QString>

// The placeholders that exist on the list screen only (never stored or sent),
// and the keys of the groups that can be collapsed.

/// The Unknown Store of a list: it gathers the items without a known store and
/// takes part in the store order like a real store.
Store unknownStoreFor(const QString& listId);

/// The unknown section of a store: it stands for the store's unsectioned block
/// in the section order.
Section unknownSectionFor(const QString& storeId);

/// Collapse key of a real store's group: the store id itself.
inline QString storeGroupKey(const QString& storeId) { return storeId; }

/// Collapse key of the Unknown Store group of a list (not the unknown store's id).
inline QString unknownStoreGroupKey(const QString& listId) { return QStringLiteral("unknown-store:") + listId; }

/// Collapse key of the Recently Checked Off group of a list.
inline QString checkedGroupKey(const QString& listId) { return QStringLiteral("checked:") + listId; }
