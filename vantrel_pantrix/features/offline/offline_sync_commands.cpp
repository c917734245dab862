// The edit commands of the engine: each checks its input, queues operations in the
// outbox and ends with `edited`; a refused or empty edit does nothing.
#include "offline_sync.h"

#include "vantrel_pantrix/features/lists/list_repository.h"

#include <algorithm>

namespace {

// Compares names without regard to case, so "Dairy" matches "DAIRY". Neither side is trimmed here;
// callers pass names they have already trimmed.
bool sameLower(const QString& a, const QString& b)
{
    return a.toLower() == b.toLower();
}

/// Whether a text fits a length limit of the service (the service counts
/// characters, which are never more than the UTF-16 units counted here).
bool fits(const QString& text, int limit)
{
    return text.size() <= limit;
}

} // namespace

QString OfflineSync::newClientId()
{
    // The leading `::` selects the free function. Without it the name would find this member,
    // which takes no argument.
    return ::newClientId(m_random);
}

// Finds the version of an item in the server's copy, which goes along with each queued update or
// delete. Edits still in the outbox do not change it.
qint64 OfflineSync::versionOf(const QString& listId, const QString& itemId) const
{
    const std::vector<ListItem>& server = m_serverItems.at(listId);
    // The cached projection may know the item's position in the server's items, which spares the
    // search below. The current revision is passed along because a position is only good for the
    // items it was computed from.
    if (const auto cached = m_projected.find(listId); cached != m_projected.end())
        if (const auto at = cached->second.serverIndexOf(itemId, m_serverItems.revision()))
            return server[size_t(*at)].version;
    for (const auto& item : m_serverItems.at(listId)) {
        if (item.id == itemId)
            return item.version;
    }
    // An item missing from the server's copy, such as one just made on this device, has version 0.
    // The add commands pass the same 0 for their new items.
    return 0;
}

// Finds the store's section of that name, ignoring case, or queues a new one and returns its local
// id. The result is empty when the store is full or the name too long, and callers decide what
// that means: `addItem` goes on without a section, `sectionUnsectionedItems` gives up. It may
// leave an operation in the outbox without calling `edited`, so the caller has to finish the edit.
// The name must arrive trimmed.
std::optional<QString> OfflineSync::sectionIdFor(const QString& listId, const QString& storeId, const QString& name)
{
    for (const auto& section : sectionsFor(listId)) {
        if (section.storeId == storeId && sameLower(section.name, name))
            return section.id;
    }
    if (!sectionHasRoom(listId, storeId) || !fits(name, pantrix::limits::sectionNameLength))
        return std::nullopt;
    const QString clientId = newClientId();
    m_outbox.addSection(clientId, listId, name, storeId);
    return localIdFor(clientId);
}

bool OfflineSync::storeHasRoom(const QString& listId) const
{
    return int(storesFor(listId).size()) < maxStoresPerList;
}

// The limit holds for each store by itself, so only the sections of this store are counted, not
// those of the whole list.
bool OfflineSync::sectionHasRoom(const QString& listId, const QString& storeId) const
{
    const auto sections = sectionsFor(listId);
    return std::count_if(sections.begin(), sections.end(), [&](const Section& s) { return s.storeId == storeId; })
        < maxSectionsPerStore;
}

// Picks the store of the most recently updated item, then the list's first store, and nothing when
// the list has no stores. Items whose store is gone or that have no update time are passed over.
// For example, with milk in store A updated at 10:00 and nails in store B at 11:00, the answer is
// B.
std::optional<QString> OfflineSync::defaultStoreFor(const QString& listId) const
{
    const auto stores = storesFor(listId);
    const auto isStore = [&](const std::optional<QString>& id) {
        return id && std::any_of(stores.begin(), stores.end(), [&](const Store& s) { return s.id == *id; });
    };
    // Points into `items`, which therefore has to stay in scope until the store id has been copied
    // out.
    const ListItem* latest = nullptr;
    const auto& items = projectedItems(listId);
    for (const auto& item : items) {
        if (!isStore(item.storeId) || !item.updatedAt)
            continue;
        // Strictly later, so of two items with the same time the first one in the list wins.
        if (!latest || *item.updatedAt > *latest->updatedAt)
            latest = &item;
    }
    if (latest)
        return *latest->storeId;
    if (!stores.empty())
        return stores.front().id;
    return std::nullopt;
}

// Unlike `defaultStoreFor` this always yields a store: a list without any gets one queued under a
// default name. That makes it an editing step, so the caller must end with `edited` or
// `editedItems`.
QString OfflineSync::targetStoreId(const QString& listId)
{
    if (const auto store = defaultStoreFor(listId))
        return *store;
    const QString clientId = newClientId();
    m_outbox.addStore(clientId, listId, QStringLiteral("Grocery"));
    return localIdFor(clientId);
}

// Empty both for an item without a section and for a section id the list no longer has, so callers
// treat the two alike.
std::optional<QString> OfflineSync::sectionNameOf(const QString& listId, const std::optional<QString>& sectionId) const
{
    if (!sectionId)
        return std::nullopt;
    for (const auto& section : sectionsFor(listId)) {
        if (section.id == *sectionId)
            return section.name;
    }
    return std::nullopt;
}

// Store and section travel together as one placement, so a caller that wants to keep the section
// has to pass it again; an empty section means none. It only queues the move, which lets a caller
// queue several and finish them as one edit.
void OfflineSync::queueMove(const QString& listId, const ListItem& item, const std::optional<QString>& storeId,
                            const std::optional<QString>& sectionId)
{
    m_outbox.updateItem(item.id, listId, versionOf(listId, item.id),
                        {.placement = ItemPlacement{storeId, sectionId}});
}

std::optional<QString> OfflineSync::addItem(const QString& listId, const QString& name,
                                            const std::optional<QString>& sectionName,
                                            const std::optional<QString>& storeId)
{
    const QString trimmed = name.trimmed();
    // The limit is tested before the add, so a list that already holds `maxUncheckedItems`
    // unchecked items takes no more.
    if (trimmed.isEmpty() || !isLoaded() || uncheckedCount(listId) >= maxUncheckedItems
        || !fits(trimmed, pantrix::limits::itemNameLength))
        return std::nullopt;
    // Taken before the first outbox call and handed back to `editedItems` at the end. The other
    // commands that finish with `editedItems` keep the same order.
    const ItemEdit edit = beginItemEdit(listId);
    const auto stores = storesFor(listId);
    const bool knownStore =
        storeId && std::any_of(stores.begin(), stores.end(), [&](const Store& s) { return s.id == *storeId; });
    // A store id the list does not have is not an error: the item goes to the default store
    // instead. The store has to be settled before the section, which is looked up or made inside
    // it.
    const QString store = knownStore ? *storeId : targetStoreId(listId);
    std::optional<QString> section;
    if (sectionName && !sectionName->trimmed().isEmpty())
        section = sectionIdFor(listId, store, sectionName->trimmed());
    const QString clientId = newClientId();
    const QString localId = localIdFor(clientId);
    m_outbox.addItem(clientId, listId, trimmed);
    // The add carries only the name, so the placement follows as an update addressed to the item's
    // local id.
    m_outbox.updateItem(localId, listId, 0, {.placement = ItemPlacement{store, section}});
    editedItems(edit, {localId});
    return localId;
}

bool OfflineSync::createStore(const QString& listId, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || !isLoaded())
        return false;
    const auto stores = storesFor(listId);
    if (int(stores.size()) >= maxStoresPerList || !fits(trimmed, pantrix::limits::storeNameLength))
        return false;
    // Store names are unique without regard to case: "Market" is refused when "market" exists.
    if (std::any_of(stores.begin(), stores.end(), [&](const Store& s) { return sameLower(s.name, trimmed); }))
        return false;
    m_outbox.addStore(newClientId(), listId, trimmed);
    edited();
    return true;
}

// Goes straight to the service and not through the outbox, so it needs a connection, and a failure
// of the request reaches the caller as an exception. The name is taken by value because a
// coroutine keeps its own copy of such a parameter, while a reference could dangle once it is
// suspended.
QCoro::Task<ShoppingList> OfflineSync::createList(QString name)
{
    if (!m_repository)
        throw SyncStateError("A guest cannot create a list on the server.");
    // Held, like the repository pointer below, across the `co_await`, during which other code can
    // run and change the engine's members.
    const auto keep = keepAlive();
    const auto repository = m_repository;
    const ShoppingList created = co_await repository->createList(name);
    // The engine may have been disposed while the request was under way. The list exists on the
    // service by then, so it is still returned, but the local state is left alone.
    if (m_disposed)
        co_return created;
    // Read after the request, not before it, so that changes made to the lists meanwhile are not
    // overwritten.
    auto lists = m_serverLists.value_or(std::vector<ShoppingList>{});
    const auto existing =
        std::find_if(lists.begin(), lists.end(), [&](const ShoppingList& l) { return l.id == created.id; });
    // The new list may already be here, for instance from a pull that finished during the request.
    // Replacing it avoids a duplicate.
    if (existing != lists.end())
        *existing = created;
    else
        lists.push_back(created);
    // The lists are kept in id order. The position matters, since `adoptGuest` puts guest data
    // into the first one.
    std::stable_sort(lists.begin(), lists.end(),
                     [](const ShoppingList& a, const ShoppingList& b) { return idLess(a.id, b.id); });
    m_serverLists = std::move(lists);
    notifyChanged();
    persist();
    co_return created;
}

void OfflineSync::deleteItem(const QString& listId, const ListItem& item)
{
    if (!isLoaded())
        return;
    const ItemEdit edit = beginItemEdit(listId);
    m_outbox.deleteItem(item.id, listId, versionOf(listId, item.id));
    editedItems(edit, {item.id});
}

void OfflineSync::setNotes(const QString& listId, const ListItem& item, const std::optional<QString>& notes)
{
    // The item's notes, as the caller sees them, serve as the current value in the check for a
    // change.
    setNotesById(listId, item.id, item.notes, notes);
}

void OfflineSync::setNotesById(const QString& listId, const QString& itemId,
                               const std::optional<QString>& currentNotes, const std::optional<QString>& notes)
{
    if (!isLoaded())
        return;
    const auto normalized = normalizeNotes(notes);
    // Clearing notes that are already absent compares equal here and queues nothing.
    if (normalized == currentNotes || (normalized && !fits(*normalized, pantrix::limits::itemNotesLength)))
        return;
    // Empty notes tell the service to clear them.
    const ItemEdit edit = beginItemEdit(listId);
    m_outbox.updateItem(itemId, listId, versionOf(listId, itemId), {.notes = normalized.value_or(QString(""))});
    editedItems(edit, {itemId});
}

void OfflineSync::renameItem(const QString& listId, const ListItem& item, const QString& name)
{
    const QString trimmed = name.trimmed();
    // The comparison is exact, so changing only the case, "milk" to "Milk", counts as a rename.
    if (!isLoaded() || trimmed.isEmpty() || trimmed == item.name || !fits(trimmed, pantrix::limits::itemNameLength))
        return;
    const ItemEdit edit = beginItemEdit(listId);
    m_outbox.updateItem(item.id, listId, versionOf(listId, item.id), {.name = trimmed});
    editedItems(edit, {item.id});
}

void OfflineSync::setChecked(const QString& listId, const ListItem& item, bool checked)
{
    if (!isLoaded() || checked == item.checked)
        return;
    // Unchecking puts the item back among the unchecked ones and so needs room. Checking one frees
    // room and is not limited.
    if (!checked && uncheckedCount(listId) >= maxUncheckedItems)
        return;
    const ItemEdit edit = beginItemEdit(listId);
    m_outbox.updateItem(item.id, listId, versionOf(listId, item.id), {.checked = checked});
    editedItems(edit, {item.id});
}

// `unsectioned` wins over `sectionId` and takes the item out of its section. Otherwise a given
// section is used as it is, and without one the section is worked out from the item's present
// place. For example, an item in "Dairy" of store A moved to store B with no section given ends up
// in B's "Dairy", which is queued if B has none; if B is full, the item arrives without a section.
void OfflineSync::moveItem(const QString& listId, const ListItem& item, const std::optional<QString>& storeId,
                           const std::optional<QString>& sectionId, bool unsectioned)
{
    if (!isLoaded())
        return;
    const ItemEdit edit = beginItemEdit(listId);
    std::optional<QString> section;
    if (!unsectioned) {
        section = sectionId;
        if (!section && storeId && storeId != item.storeId) {
            // The item keeps a section of the same name in the new store.
            if (const auto name = sectionNameOf(listId, item.sectionId))
                section = sectionIdFor(listId, *storeId, *name);
        }
        // Same store and no section asked for: the present section is filled in, so the check
        // below sees that nothing changes.
        if (!section && storeId == item.storeId)
            section = item.sectionId;
    }
    // No new section can be left behind by this return, because one is made above only when the
    // store changes.
    if (storeId == item.storeId && section == item.sectionId)
        return;
    queueMove(listId, item, storeId, section);
    editedItems(edit, {item.id});
}

void OfflineSync::moveItemToList(const QString& listId, const ListItem& item, const QString& targetListId)
{
    // An item with a local id is not yet known to the service, so there is nothing there to move.
    if (!isLoaded() || isLocalId(item.id))
        return;
    const ItemEdit edit = beginItemEdit(listId);
    m_outbox.moveToList(item.id, listId, item.name, item.notes, targetListId, versionOf(listId, item.id));
    editedItems(edit, {item.id});
}

void OfflineSync::moveItemToNewSection(const QString& listId, const ListItem& item, const QString& storeId)
{
    if (!isLoaded() || !sectionHasRoom(listId, storeId))
        return;
    std::vector<QString> names;
    // Only this store's names are collected, since a section of the same name in another store
    // does not clash.
    for (const auto& section : sectionsFor(listId)) {
        if (section.storeId == storeId)
            names.push_back(section.name);
    }
    const QString clientId = newClientId();
    const ItemEdit edit = beginItemEdit(listId);
    // The section is queued ahead of the move that refers to its local id.
    m_outbox.addSection(clientId, listId, nextDefaultName(QStringLiteral("New Section"), names), storeId);
    queueMove(listId, item, storeId, localIdFor(clientId));
    editedItems(edit, {item.id});
}

void OfflineSync::moveItemToNewStore(const QString& listId, const ListItem& item)
{
    if (!isLoaded() || !storeHasRoom(listId))
        return;
    std::vector<QString> names;
    for (const auto& store : storesFor(listId))
        names.push_back(store.name);
    // The section is carried over by name, because its id belongs to the old store.
    const auto sectionName = sectionNameOf(listId, item.sectionId);
    const QString clientId = newClientId();
    const ItemEdit edit = beginItemEdit(listId);
    m_outbox.addStore(clientId, listId, nextDefaultName(QStringLiteral("New Store"), names));
    const QString store = localIdFor(clientId);
    std::optional<QString> section;
    // A store made just now has no sections, so this queues one with the old name.
    if (sectionName)
        section = sectionIdFor(listId, store, *sectionName);
    queueMove(listId, item, store, section);
    editedItems(edit, {item.id});
}

// Puts an item back where it was, with the section given by name: if that section has been deleted
// since, `sectionIdFor` queues it again. When the store itself is gone, the item is left with
// neither store nor section.
void OfflineSync::restoreItemPlacement(const QString& listId, const ListItem& item,
                                       const std::optional<QString>& sectionName,
                                       const std::optional<QString>& storeId)
{
    const std::optional<QString> trimmed = sectionName ? std::optional(sectionName->trimmed()) : std::nullopt;
    // No section name at all is fine and restores only the store; a name that is blank after
    // trimming ends the command.
    if (!isLoaded() || (trimmed && trimmed->isEmpty()))
        return;
    const ItemEdit edit = beginItemEdit(listId);
    const auto stores = storesFor(listId);
    std::optional<QString> store = storeId;
    if (store && std::none_of(stores.begin(), stores.end(), [&](const Store& s) { return s.id == *store; }))
        store.reset();
    std::optional<QString> section;
    if (store && trimmed)
        section = sectionIdFor(listId, *store, *trimmed);
    queueMove(listId, item, store, section);
    editedItems(edit, {item.id});
}

// Gives the items a store by name. An existing store that differs only in case is reused, which
// works even when the list has no room for another. The items arrive without a section.
void OfflineSync::nameUnknownStore(const QString& listId, const std::vector<ListItem>& items, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (!isLoaded() || trimmed.isEmpty() || items.empty() || !fits(trimmed, pantrix::limits::storeNameLength))
        return;
    const ItemEdit edit = beginItemEdit(listId);
    std::optional<QString> store;
    for (const auto& s : storesFor(listId)) {
        if (sameLower(s.name, trimmed)) {
            store = s.id;
            break;
        }
    }
    if (!store) {
        if (!storeHasRoom(listId))
            return;
        const QString clientId = newClientId();
        m_outbox.addStore(clientId, listId, trimmed);
        store = localIdFor(clientId);
    }
    QStringList ids;
    for (const auto& item : items) {
        queueMove(listId, item, store, std::nullopt);
        ids << item.id;
    }
    // One call for all items, so the whole group counts as one edit.
    editedItems(edit, ids);
}

void OfflineSync::sectionUnsectionedItems(const QString& listId, const QString& storeId,
                                          const std::vector<ListItem>& items, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (!isLoaded() || trimmed.isEmpty() || items.empty())
        return;
    const ItemEdit edit = beginItemEdit(listId);
    const auto section = sectionIdFor(listId, storeId, trimmed);
    // Without a section there is nothing to move into; going on would queue moves that leave the
    // items unsectioned.
    if (!section)
        return;
    QStringList ids;
    for (const auto& item : items) {
        queueMove(listId, item, storeId, section);
        ids << item.id;
    }
    editedItems(edit, ids);
}

void OfflineSync::renameList(const ShoppingList& list, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (!isLoaded() || trimmed.isEmpty() || trimmed == list.name || !fits(trimmed, pantrix::limits::listNameLength))
        return;
    // The version comes from the list the caller passed in. Stores and sections are handled the
    // same way below, while items have theirs looked up by `versionOf`.
    m_outbox.renameList(list.id, trimmed, list.version);
    edited();
}

void OfflineSync::deleteList(const ShoppingList& list)
{
    if (!isLoaded())
        return;
    m_outbox.deleteList(list.id, list.version);
    edited();
}

void OfflineSync::renameStore(const QString& listId, const Store& store, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (!isLoaded() || trimmed.isEmpty() || trimmed == store.name || !fits(trimmed, pantrix::limits::storeNameLength))
        return;
    m_outbox.renameStore(listId, trimmed, store.id, store.version);
    edited();
}

void OfflineSync::deleteStore(const QString& listId, const Store& store)
{
    if (!isLoaded())
        return;
    m_outbox.deleteStore(listId, store.id, store.version);
    edited();
}

void OfflineSync::renameSection(const QString& listId, const Section& section, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (!isLoaded() || trimmed.isEmpty() || trimmed == section.name
        || !fits(trimmed, pantrix::limits::sectionNameLength))
        return;
    // A copy, so `sibling` stays valid while moves are queued further down.
    const auto sections = sectionsFor(listId);
    const auto sibling = std::find_if(sections.begin(), sections.end(), [&](const Section& s) {
        // The section itself is left out of the search, so "dairy" can be renamed to "Dairy"
        // without clashing with its own name.
        return s.id != section.id && s.storeId == section.storeId && sameLower(s.name, trimmed);
    });
    if (sibling == sections.end()) {
        m_outbox.renameSection(listId, trimmed, section.id, section.version);
        edited();
        return;
    }
    // Two sections of one store may not share a name: merge the unchecked items instead.
    bool moved = false;
    // Renaming "Milk" to "Dairy" where the store already has "Dairy" moves the unchecked items
    // there and queues no rename. Checked items keep their section.
    for (const auto& item : itemsFor(listId)) {
        if (!item.checked && item.sectionId == section.id) {
            queueMove(listId, item, sibling->storeId, sibling->id);
            moved = true;
        }
    }
    // With no unchecked items nothing was queued, so there is no edit to announce or store.
    if (moved)
        edited();
}
