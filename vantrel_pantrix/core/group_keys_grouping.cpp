/*
 * Turns the flat projection of a list into the groups its screen shows. groupList splits the items
 * by checked state and then by store, and hands each real store to storeGroupFor, which splits
 * again by section. Placeholders join the real stores and sections before ordering, so the saved
 * order can place them too, and are recognised by id afterwards. dropSpot works on a finished
 * group and tells where a dragged item would land.
 */
#include "vantrel_pantrix/core/group_keys_grouping.h"

#include "vantrel_pantrix/core/group_keys.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

constexpr std::chrono::microseconds shownFor = std::chrono::hours(24);

// base + " " + n for the smallest n from 1 that no name bears (exact comparison).
QString nextDefaultName(const QString& base, const QSet<QString>& names)
{
    // With "New Section 1" and "New Section 3" taken, n = 1 is refused and n = 2 gives "New
    // Section 2". The set is finite, so a free number turns up.
    for (int n = 1;; ++n) {
        QString name = base + QLatin1Char(' ') + QString::number(n);
        if (!names.contains(name))
            return name;
    }
}

StoreGroup storeGroupFor(const Store& store, const std::vector<ListItem>& storeItems,
                         const ListProjection& projection, const SavedOrder& order, const CollapsedSet& collapsed)
{
    StoreGroup group;
    group.kind = StoreGroup::Kind::Store;
    group.store = store;
    group.itemCount = int(storeItems.size());
    group.collapsed = collapsed.contains(storeGroupKey(store.id));

    // The placeholder is ordered along with the real sections, which lets the unsectioned block
    // sit between them, but it is kept out of storeSections.
    const Section unknown = unknownSectionFor(store.id);
    std::vector<Section> all = projection.sections;
    all.push_back(unknown);
    const std::vector<Section> ordered = orderSections(all, store.id, order);
    group.storeSections.reserve(ordered.size());
    for (const Section& s : ordered)
        if (s.id != unknown.id)
            group.storeSections.push_back(s);

    QHash<QString, std::vector<ListItem>> bySection;
    QSet<QString> sectionIds;
    for (const Section& s : group.storeSections)
        sectionIds.insert(s.id);
    std::vector<ListItem> unsectioned;
    for (const ListItem& item : storeItems) {
        // An item whose section is not one of this store's falls into the unsectioned block, so it
        // is not lost.
        if (item.sectionId && sectionIds.contains(*item.sectionId))
            bySection[*item.sectionId].push_back(item);
        else
            unsectioned.push_back(item);
    }

    for (const Section& s : ordered) {
        if (s.id == unknown.id) {
            if (unsectioned.empty())
                continue;
            SectionBlock block{s, true, {}, itemOrderScope(store.id, s.id)};
            block.items = orderItems(unsectioned, block.orderScope, order);
            group.blocks.push_back(std::move(block));
            continue;
        }
        // A section without items gets no block. The regrouping code counts on this when it adds
        // and drops blocks.
        const auto it = bySection.constFind(s.id);
        if (it == bySection.cend())
            continue;
        SectionBlock block{s, false, {}, itemOrderScope(store.id, s.id)};
        block.items = orderItems(*it, block.orderScope, order);
        group.blocks.push_back(std::move(block));
    }

    // The blocks are built even for a collapsed group; only the fields that say what is visible
    // depend on the collapse state.
    if (!group.collapsed)
        for (const SectionBlock& b : group.blocks)
            if (!b.unsectioned)
                group.visibleSectionIds.append(b.section.id);
    group.hasUnsectioned = !group.collapsed && !unsectioned.empty();
    return group;
}

} // namespace

bool isShownChecked(const ListItem& item, UtcTime now)
{
    // An item without a time is not shown. The comparison is strict: at exactly 24 hours the item
    // is already gone.
    return item.checkedAt && now - *item.checkedAt < shownFor;
}

std::vector<ListItem> shownChecked(const std::vector<ListItem>& items, UtcTime now)
{
    std::vector<const ListItem*> candidates;
    for (const ListItem& item : items)
        if (item.checked && isShownChecked(item, now))
            candidates.push_back(&item);
    // The sort works on a copy, so candidates keeps its projection order. With 1002 candidates the
    // two oldest are dropped and the other 1000 stay in sequence. Because the sort is stable, the
    // item earlier in the projection wins when two times are equal.
    if (candidates.size() > std::size_t(maxShownChecked)) {
        std::vector<const ListItem*> newest = candidates;
        std::stable_sort(newest.begin(), newest.end(),
                         [](const ListItem* a, const ListItem* b) { return *a->checkedAt > *b->checkedAt; });
        newest.resize(std::size_t(maxShownChecked));
        const QSet<const ListItem*> kept(newest.begin(), newest.end());
        std::erase_if(candidates, [&](const ListItem* i) { return !kept.contains(i); });
    }
    std::vector<ListItem> out;
    out.reserve(candidates.size());
    for (const ListItem* item : candidates)
        out.push_back(*item);
    return out;
}

ListGrouping groupList(const QString& listId, const ListProjection& projection, const SavedOrder& order,
                       const CollapsedSet& collapsed, UtcTime now)
{
    ListGrouping grouping;
    if (!projection.loaded) {
        grouping.state = ListGrouping::State::Loading;
        return grouping;
    }

    std::vector<ListItem> unchecked;
    for (const ListItem& item : projection.items)
        if (!item.checked)
            unchecked.push_back(item);
    std::vector<ListItem> checked = shownChecked(projection.items, now);
    // With 999 unchecked items one more may still come back; with 1000 none may.
    grouping.canUncheck = int(unchecked.size()) < maxUncheckedItems;

    // Only items that would be shown count, so a list whose items were all checked off more than
    // 24 hours ago is Empty even if it has stores.
    if (unchecked.empty() && checked.empty()) {
        grouping.state = ListGrouping::State::Empty;
        return grouping;
    }
    grouping.state = ListGrouping::State::Grouped;

    const Store unknownStore = unknownStoreFor(listId);
    std::vector<Store> stores = projection.stores;
    stores.push_back(unknownStore);
    const std::vector<Store> orderedStores = orderStores(stores, listId, order);

    QSet<QString> storeIds;
    for (const Store& s : projection.stores)
        storeIds.insert(s.id);
    QHash<QString, std::vector<ListItem>> byStore;
    std::vector<ListItem> unknownItems;
    for (const ListItem& item : unchecked) {
        // A store id that the projection does not list is treated like no store id at all.
        if (item.storeId && storeIds.contains(*item.storeId))
            byStore[*item.storeId].push_back(item);
        else
            unknownItems.push_back(item);
    }
    // Regrouper::insert orders this group under the same scope; the two must match or an update
    // would order items differently from a full grouping.
    unknownItems = orderItems(unknownItems, itemOrderScope(std::nullopt, QString()), order);

    grouping.storeGroups.reserve(orderedStores.size());
    const std::vector<ListItem> none;
    for (std::size_t i = 0; i < orderedStores.size(); ++i) {
        const Store& store = orderedStores[i];
        if (store.id == unknownStore.id) {
            if (unknownItems.empty())
                continue;
            StoreGroup group;
            group.kind = StoreGroup::Kind::UnknownStore;
            group.store = store;
            // This is the position in the full store order, not among the groups pushed so far.
            group.isFirst = i == 0;
            group.collapsed = collapsed.contains(unknownStoreGroupKey(listId));
            group.itemCount = int(unknownItems.size());
            group.items = unknownItems;
            grouping.storeGroups.push_back(std::move(group));
            continue;
        }
        // A real store gets a group even without items, unlike the Unknown Store.
        const auto it = byStore.constFind(store.id);
        StoreGroup group =
            storeGroupFor(store, it == byStore.cend() ? none : *it, projection, order, collapsed);
        group.isFirst = i == 0;
        grouping.storeGroups.push_back(std::move(group));
    }

    if (!checked.empty())
        grouping.checkedGroup = CheckedGroup{std::move(checked), collapsed.contains(checkedGroupKey(listId))};
    return grouping;
}

DropSpot dropSpot(const StoreGroup& group, const ListItem& dragged, const std::vector<Section>& allSections)
{
    std::optional<QString> sourceName;
    // The name is looked up among all sections of the list, because the item may come from a store
    // whose sections this group does not hold.
    if (dragged.sectionId) {
        const auto it = std::find_if(allSections.begin(), allSections.end(),
                                     [&](const Section& s) { return s.id == *dragged.sectionId; });
        if (it != allSections.end())
            sourceName = it->name;
    }

    // Within the item's own store the target is the header, labelled with the first free "New
    // Section" name.
    if (dragged.storeId && *dragged.storeId == group.store.id) {
        QSet<QString> names;
        for (const Section& s : group.storeSections)
            names.insert(s.name);
        return DropSpot{false, std::nullopt, nextDefaultName(QStringLiteral("New Section"), names)};
    }

    // Across stores, sections are matched by name without regard to case, so an item from "dairy"
    // finds "Dairy". The match is highlighted only if its block is visible; if the group is
    // collapsed or that section has no items, the header shows the source name instead.
    if (sourceName) {
        const QString wanted = sourceName->toLower();
        const auto target = std::find_if(group.storeSections.begin(), group.storeSections.end(),
                                         [&](const Section& s) { return s.name.toLower() == wanted; });
        if (target != group.storeSections.end() && group.visibleSectionIds.contains(target->id))
            return DropSpot{false, target->id, std::nullopt};
        return DropSpot{false, std::nullopt, sourceName};
    }

    // This is reached when the item has no section or its section id is not found.
    if (group.hasUnsectioned)
        return DropSpot{true, std::nullopt, std::nullopt};
    return DropSpot{false, std::nullopt, QStringLiteral("Unknown")};
}
