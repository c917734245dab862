// After an edit of single items, the list screen regroups just those items and
// brings only their groups' models up to date; anything else (a new store or
// section, a reload, a checked item passing its 24 hours) groups the list anew.
#include "vantrel_pantrix/features/items/screen/list_screen.h"

#include "vantrel_pantrix/features/offline/offline_sync.h"

namespace {

/// The item as the grouping shows it, if it shows it.
std::optional<ListItem> shownItem(const ListGrouping& grouping, const QString& itemId)
{
    const auto in = [&](const std::vector<ListItem>& items) -> const ListItem* {
        for (const ListItem& item : items)
            if (item.id == itemId)
                return &item;
        return nullptr;
    };
    for (const StoreGroup& group : grouping.storeGroups) {
        if (const ListItem* found = in(group.items))
            return *found;
        for (const SectionBlock& block : group.blocks)
            if (const ListItem* found = in(block.items))
                return *found;
    }
    if (grouping.checkedGroup)
        if (const ListItem* found = in(grouping.checkedGroup->items))
            return *found;
    return std::nullopt;
}

} // namespace

bool ListScreenState::regroupChanged()
{
    OfflineSync* engine = sync();
    if (!grouped || !engine || !engine->isLoaded())
        return false;
    const std::optional<QSet<QString>> changed = engine->projectedChangesSince(id, grouped->version);
    if (!changed)
        return false;
    const UtcTime now = currentTime();
    if (grouped->nextExpiry && now >= *grouped->nextExpiry)
        return false;
    const std::vector<Store> stores = engine->storesFor(id);
    const std::vector<Section> sections = engine->sectionsFor(id);
    if (stores != grouped->stores || sections != grouped->sections)
        return false;

    std::vector<ItemChange> changes;
    changes.reserve(size_t(changed->size()));
    for (const QString& itemId : *changed) {
        const ListItem* current = engine->projectedItem(id, itemId);
        std::optional<ListItem> shown = shownItem(grouped->grouping, itemId);
        // An item that was not shown and is gone now (deleted while held back
        // from a full checked group, or added and deleted in between) changes
        // nothing on the screen.
        if (!shown && !current)
            continue;
        changes.push_back({std::move(shown), current ? std::optional<ListItem>(*current) : std::nullopt});
    }
    const SavedOrder order = savedOrder();
    GroupingFrame frame;
    frame.listId = id;
    frame.stores = &stores;
    frame.sections = &sections;
    frame.order = &order;
    frame.now = now;
    frame.projectedBefore = [engine, listId = id](const ListItem& a, const ListItem& b) {
        return engine->projectedBefore(listId, a.id, b.id);
    };
    frame.uncheckedCount = engine->uncheckedCount(id);
    frame.items = &engine->projectedItems(id);
    RegroupedParts parts;
    if (!regroupItems(grouped->grouping, frame, changes, parts)) {
        grouped.reset();
        return false;
    }
    grouped->version = engine->projectedVersion(id);
    screenModel->apply(grouped->grouping, &parts);
    grouped->nextExpiry = scheduleExpiry(grouped->grouping, now);
    return true;
}
