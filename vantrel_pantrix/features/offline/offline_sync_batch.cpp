// Batch edit commands: many items added or deleted as one edit, so the screens
// regroup and the cache is written once however many items there are.
#include "offline_sync.h"

#include "vantrel_core/service_limits.h"

#include <QHash>

#include <algorithm>

// Returns one local id per item, in the order of the input. A refused batch returns an empty
// vector before anything is queued, so a batch is never added in part. The outbox calls are made
// in the loop and `edited` runs once after it.
std::vector<QString> OfflineSync::addItems(const QString& listId, const std::vector<NewItem>& items)
{
    if (!isLoaded() || items.empty())
        return {};
    const auto blank = [](const NewItem& item) { return item.name.trimmed().isEmpty(); };
    // One item the service would refuse makes the whole batch unsendable.
    const auto tooLong = [](const NewItem& item) {
        // Lengths are measured after trimming, because the trimmed name is what gets queued.
        return item.name.trimmed().size() > pantrix::limits::itemNameLength
            || (item.notes && item.notes->trimmed().size() > pantrix::limits::itemNotesLength);
    };
    if (std::any_of(items.begin(), items.end(), blank) || std::any_of(items.begin(), items.end(), tooLong))
        return {};
    const auto unchecked = std::count_if(items.begin(), items.end(), [](const NewItem& i) { return !i.checked; });
    // Checked items do not count against the limit: with room for three more, a batch of three
    // unchecked and five checked items passes, and one of four unchecked items is refused.
    if (uncheckedCount(listId) + unchecked > maxUncheckedItems)
        return {};

    QSet<QString> storeIds;
    for (const Store& store : storesFor(listId))
        storeIds.insert(store.id);
    // Looked up when the first item without a known store needs it, then kept, so `targetStoreId`
    // runs at most once and a batch queues at most one new default store.
    std::optional<QString> fallbackStore;
    // Sections found or made during this batch, by store and lower-cased name.
    QHash<QString, std::optional<QString>> sections;
    std::vector<QString> ids;
    ids.reserve(items.size());
    for (const NewItem& item : items) {
        const QString clientId = newClientId();
        const QString localId = localIdFor(clientId);
        // An unfiled item gets no placement, so its update is queued only when there are notes or
        // a check mark to carry.
        if (item.unfiled) {
            m_outbox.addItem(clientId, listId, item.name.trimmed());
            ItemUpdate update;
            if (const auto notes = normalizeNotes(item.notes))
                update.notes = *notes;
            if (item.checked)
                update.checked = true;
            if (update.notes || update.checked)
                m_outbox.updateItem(localId, listId, 0, update);
            ids.push_back(localId);
            continue;
        }
        QString store;
        if (item.storeId && storeIds.contains(*item.storeId))
            store = *item.storeId;
        else {
            if (!fallbackStore) {
                fallbackStore = targetStoreId(listId);
                storeIds.insert(*fallbackStore);
            }
            store = *fallbackStore;
        }
        std::optional<QString> section;
        if (item.sectionName && !item.sectionName->trimmed().isEmpty()) {
            const QString name = item.sectionName->trimmed();
            // "Dairy" and "dairy" in one store give the same key, so `sectionIdFor` is asked once
            // for both. An empty answer is kept too, and later items of that key also go in
            // without a section.
            const QString key = store + QLatin1Char('\n') + name.toLower();
            auto found = sections.constFind(key);
            if (found == sections.cend())
                found = sections.insert(key, sectionIdFor(listId, store, name));
            section = *found;
        }
        m_outbox.addItem(clientId, listId, item.name.trimmed());
        ItemUpdate update{.placement = ItemPlacement{store, section}};
        if (const auto notes = normalizeNotes(item.notes))
            update.notes = *notes;
        if (item.checked)
            update.checked = true;
        m_outbox.updateItem(localId, listId, 0, update);
        ids.push_back(localId);
    }
    edited();
    return ids;
}

void OfflineSync::deleteItems(const QString& listId, const QStringList& itemIds)
{
    if (!isLoaded())
        return;
    // A set, so an id given twice is deleted once. Walking the list's own items then skips ids
    // that are not in it.
    const QSet<QString> wanted(itemIds.begin(), itemIds.end());
    bool any = false;
    for (const ListItem& item : itemsFor(listId)) {
        if (!wanted.contains(item.id))
            continue;
        m_outbox.deleteItem(item.id, listId, versionOf(listId, item.id));
        any = true;
    }
    if (any)
        edited();
}
