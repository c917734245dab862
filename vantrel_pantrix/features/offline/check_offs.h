#pragma once

#include "vantrel_pantrix/features/items/intelligence/check_off_counts.h"
#include "vantrel_pantrix/features/items/intelligence/purchase_likelihood.h"
#include "vantrel_pantrix/features/lists/models.h"

#include <QMap>
#include <QString>

#include <functional>
#include <vector>

/// The check-off statistics per item key (the item name trimmed and lower-cased).
struct CheckOffs {
    /// In the order of each key's first check-off.
    CheckOffCounts counts;
    /// Ascending times, at most the 11 latest.
    CheckHistory history;
    /// Where each name was checked off most recently.
    QMap<QString, CheckedPlace> places;
};

/// The key under which check-offs of an item name are counted.
QString itemKeyOf(const QString& name);

/// Statistics of the items that are checked now; an item without `checkedAt` counts
/// at `now`. `sectionNameOf` names an item's section (none when unknown).
CheckOffs computeCheckOffs(const std::vector<ListItem>& items,
                           const std::function<std::optional<QString>(const ListItem&)>& sectionNameOf, UtcTime now);
