#pragma once

#include "vantrel_pantrix/core/group_keys_grouping.h"

#include <QSet>

#include <functional>
#include <optional>
#include <vector>

/// One item of a list before and after a change (none: not on the list).
struct ItemChange {
    std::optional<ListItem> before;
    std::optional<ListItem> after;
};

/// What the list is grouped by, besides its items: unchanged between the
/// grouping and the change.
struct GroupingFrame {
    QString listId;
    const std::vector<Store>* stores = nullptr;
    const std::vector<Section>* sections = nullptr;
    const SavedOrder* order = nullptr;
    UtcTime now;
    /// Orders two items of the list as the projection lists them.
    std::function<bool(const ListItem&, const ListItem&)> projectedBefore;
    /// The list's unchecked items after the change.
    int uncheckedCount = 0;
    /// The list's items after the change, in projection order: a full checked group
    /// takes the next newest from them when one of its items leaves.
    const std::vector<ListItem>* items = nullptr;
};

/// The groups a regrouping changed: store ids (the Unknown Store's placeholder id
/// for its group) and whether the Recently Checked Off group changed.
struct RegroupedParts {
    QSet<QString> storeIds;
    bool checked = false;
};

/// Brings a grouping of a list up to date after single items changed, touching
/// only their blocks and groups: the result is what `groupList` gives for the
/// list after the change. False when it cannot tell without grouping the whole
/// list (a group appears or goes, the list empties);
/// the grouping is then left half done and must be made anew.
bool regroupItems(ListGrouping& grouping, const GroupingFrame& frame, const std::vector<ItemChange>& changes,
                  RegroupedParts& parts);
