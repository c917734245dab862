// Pulling what changed on the service and merging it into the engine's copy.
// The service's records always win; local edits live only in the outbox and are
// laid over the copy when the screens read it.
#include "offline_sync.h"

#include "vantrel_core/api_exception.h"
#include "vantrel_pantrix/features/lists/list_repository.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

/// Records of `existing` then `incoming`, by id: a known id is replaced in its
/// old position, a new one goes to the end.
template <typename T, typename IdOf>
std::vector<T> upserted(const std::vector<T>& existing, const std::vector<T>& incoming, IdOf idOf)
{
    std::vector<T> out;
    out.reserve(existing.size() + incoming.size());
    QHash<QString, size_t> position;
    position.reserve(qsizetype(existing.size() + incoming.size()));
    const auto put = [&](const T& record) {
        const QString& id = idOf(record);
        const auto it = position.constFind(id);
        if (it != position.constEnd()) {
            out[*it] = record;
        } else {
            position.insert(id, out.size());
            out.push_back(record);
        }
    };
    for (const T& record : existing)
        put(record);
    for (const T& record : incoming)
        put(record);
    return out;
}

/// Sorts by a precomputed key (id order keys are parsed once per record).
template <typename T, typename Key>
void sortByKey(std::vector<T>& records, Key keyOf)
{
    using K = decltype(keyOf(records.front()));
    std::vector<std::pair<K, size_t>> keys;
    keys.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        keys.emplace_back(keyOf(records[i]), i);
    std::sort(keys.begin(), keys.end());
    std::vector<T> sorted;
    sorted.reserve(records.size());
    for (const auto& [key, index] : keys)
        sorted.push_back(std::move(records[index]));
    records = std::move(sorted);
}

/// Merges one kind of record into one of the per-list maps: upserted by id,
/// removals dropped, every list resorted.
template <typename T, typename Key, typename ListIdOf>
void mergeRows(const std::vector<T>& incoming, Key orderKey, const QString& kind, ListIdOf listIdOf,
               const QSet<QString>& removedKeys, const QSet<QString>& removedLists, ListMap<T>& target)
{
    // Group the incoming records by list id, keeping their order.
    std::vector<std::pair<QString, std::vector<T>>> groups;
    QHash<QString, size_t> groupOf;
    for (const T& record : incoming) {
        const QString listId = listIdOf(record);
        auto it = groupOf.constFind(listId);
        if (it == groupOf.constEnd()) {
            it = groupOf.insert(listId, groups.size());
            groups.emplace_back(listId, std::vector<T>{});
        }
        groups[*it].second.push_back(record);
    }

    std::vector<QString> listIds;
    for (const auto& [listId, records] : target)
        listIds.push_back(listId);
    for (const auto& [listId, records] : groups) {
        if (!target.contains(listId))
            listIds.push_back(listId);
    }

    static const std::vector<T> none;
    const auto idOf = [](const T& record) -> const QString& { return record.id; };
    for (const QString& listId : listIds) {
        if (removedLists.contains(listId))
            continue;
        const auto group = groupOf.constFind(listId);
        auto rows = upserted(target.at(listId), group == groupOf.constEnd() ? none : groups[*group].second, idOf);
        if (!removedKeys.isEmpty()) {
            const QString prefix = kind + u':' + listId + u':';
            std::erase_if(rows, [&](const T& record) { return removedKeys.contains(prefix + record.id); });
        }
        sortByKey(rows, orderKey);
        target.insertOrAssign(listId, std::move(rows));
    }
}

/// Ascending id order.
std::vector<ShoppingList> sortedLists(std::vector<ShoppingList> lists)
{
    sortByKey(lists, [](const ShoppingList& list) { return idOrderKey(list.id); });
    return lists;
}

/// Unchecked items before checked ones, then ascending id order.
std::pair<bool, qint64> itemOrderKey(const ListItem& item)
{
    return {item.checked, idOrderKey(item.id)};
}

template <typename T>
qint64 recordOrderKey(const T& record)
{
    return idOrderKey(record.id);
}

QString listIdOrEmpty(const std::optional<QString>& listId)
{
    return listId.value_or(QString());
}

} // namespace

QCoro::Task<bool> OfflineSync::pullChanges()
{
    co_return co_await pull(*m_repository);
}

QCoro::Task<bool> OfflineSync::pull(ListRepository& repository)
{
    std::optional<SyncChanges> changes;
    try {
        changes = co_await repository.fetchChanges(m_serverVersion);
    } catch (const ApiException& e) {
        m_offline = e.statusCode == 0;
        m_lastError = e.message;
        if (e.retryAfter)
            m_retryAfter = std::chrono::duration_cast<std::chrono::microseconds>(*e.retryAfter);
        co_return false;
    }

    // Coming back from a failure is a change for the screens (the banner goes).
    bool changed = m_offline || m_lastError.has_value();
    m_offline = false;
    m_lastError.reset();
    m_serverVersion = changes->version;
    if (changes->full) {
        m_serverLists.reset();
        m_serverItems.clear();
        m_serverStores.clear();
        m_serverSections.clear();
    }
    merge(*changes);
    if (changes->full || !changes->lists.empty() || !changes->items.empty() || !changes->stores.empty() ||
        !changes->sections.empty() || !changes->removed.empty())
        changed = true;
    co_return changed;
}

void OfflineSync::merge(const SyncChanges& changes)
{
    QSet<QString> removedLists;
    QSet<QString> removedKeys;
    for (const RemovedEntity& removal : changes.removed) {
        if (removal.kind == QLatin1String("list"))
            removedLists.insert(removal.id);
        else if (removal.listId) // a removal without a list matches nothing
            removedKeys.insert(removal.kind + u':' + *removal.listId + u':' + removal.id);
    }

    auto lists = upserted(m_serverLists.value_or(std::vector<ShoppingList>{}), changes.lists,
                          [](const ShoppingList& list) -> const QString& { return list.id; });
    std::erase_if(lists, [&](const ShoppingList& list) { return removedLists.contains(list.id); });
    m_serverLists = sortedLists(std::move(lists));
    for (const QString& listId : removedLists) {
        m_serverItems.erase(listId);
        m_serverStores.erase(listId);
        m_serverSections.erase(listId);
    }

    mergeRows(changes.items, itemOrderKey, QStringLiteral("item"), [](const ListItem& item) { return item.listId; },
              removedKeys, removedLists, m_serverItems);
    mergeRows(changes.stores, recordOrderKey<Store>, QStringLiteral("store"),
              [](const Store& store) { return listIdOrEmpty(store.listId); }, removedKeys, removedLists,
              m_serverStores);
    mergeRows(changes.sections, recordOrderKey<Section>, QStringLiteral("section"),
              [](const Section& section) { return listIdOrEmpty(section.listId); }, removedKeys, removedLists,
              m_serverSections);
}
