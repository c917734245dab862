#pragma once

#include "vantrel_core/collapsed_groups.h"
#include "vantrel_pantrix/core/section_order.h"
#include "vantrel_pantrix/features/lists/models.h"

#include <optional>
#include <vector>

/// What the grouping reads of one list: whether the sync engine has loaded its
/// local copy, and the list's items, stores and sections in projection order.
struct ListProjection {
    bool loaded = false;
    std::vector<ListItem> items;
    std::vector<Store> stores;
    std::vector<Section> sections;
};

/// A section's block of unchecked items, or a store's unsectioned block.
struct SectionBlock {
    Section section; ///< for the unsectioned block, the store's unknown section
    bool unsectioned = false;
    std::vector<ListItem> items; ///< in saved order, never empty
    QString orderScope;
    bool operator==(const SectionBlock&) const = default;
};

/// The group of a real store, or the Unknown Store group.
struct StoreGroup {
    enum class Kind { Store, UnknownStore };
    Kind kind = Kind::Store;
    Store store;
    bool isFirst = false;
    bool collapsed = false;
    int itemCount = 0;
    std::vector<Section> storeSections; ///< kind store: real sections in saved order
    std::vector<SectionBlock> blocks;    ///< kind store: in display order
    std::vector<ListItem> items;         ///< kind unknown store: in saved order
    QStringList visibleSectionIds;       ///< kind store: empty while collapsed
    bool hasUnsectioned = false;         ///< kind store: expanded and with unsectioned items
    bool operator==(const StoreGroup&) const = default;
};

/// The Recently Checked Off group.
struct CheckedGroup {
    std::vector<ListItem> items; ///< in projection order, at most 1000
    bool collapsed = false;
    bool operator==(const CheckedGroup&) const = default;
};

/// The result of grouping one list.
struct ListGrouping {
    enum class State { Loading, Empty, Grouped };
    State state = State::Loading;
    std::vector<StoreGroup> storeGroups;
    std::optional<CheckedGroup> checkedGroup;
    bool canUncheck = true;
    bool operator==(const ListGrouping&) const = default;
};

/// Where a dragged item would land in a real store's group.
struct DropSpot {
    bool unsectioned = false;
    std::optional<QString> sectionId; ///< a section block to highlight
    std::optional<QString> label;     ///< a text for the store header
    /// The store header itself is the target.
    bool heading() const { return !sectionId && !unsectioned; }
    bool operator==(const DropSpot&) const = default;
};

/// Most unchecked items a list may hold; at the limit nothing can be unchecked.
inline constexpr int maxUncheckedItems = 1000;
/// Most checked items shown.
inline constexpr int maxShownChecked = 1000;

/// Groups a list's items by store and section, with the recently checked ones apart.
ListGrouping groupList(const QString& listId, const ListProjection& projection, const SavedOrder& order,
                       const CollapsedSet& collapsed, UtcTime now);

/// A checked item shows for 24 hours after it was checked off.
bool isShownChecked(const ListItem& item, UtcTime now);
/// The checked items shown: the newest 1000 within 24 hours, in projection order.
std::vector<ListItem> shownChecked(const std::vector<ListItem>& items, UtcTime now);

/// Where `dragged` would land when dropped on the group of a real store.
DropSpot dropSpot(const StoreGroup& group, const ListItem& dragged, const std::vector<Section>& allSections);
