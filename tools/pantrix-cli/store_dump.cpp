/*
 * Turns one user's lists, items and queued operations into the same JSON shape, whether they come
 * from a stored snapshot or a running engine. Both entry points pass their data to dumpOf, which
 * asks a callback for the items of each list. A snapshot must first have its queued operations
 * replayed over the stored copy; the engine supplies its own current view.
 */
#include "store_dump.h"

#include "edit_script.h"

#include "vantrel_pantrix/features/offline/cache_snapshot.h"
#include "vantrel_pantrix/features/offline/local_projection.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"

#include <functional>

namespace {

Json dumpOf(const QString& user, const std::vector<ShoppingList>& lists,
            const std::function<std::vector<ListItem>(const QString&)>& itemsOf, const OpList& ops)
{
    Json out = Json::object();
    out["user"] = json::toStd(user);
    Json listsJson = Json::array();
    for (const auto& list : lists) {
        Json entry = Json::object();
        entry["id"] = json::toStd(list.id);
        entry["name"] = json::toStd(list.name);
        Json items = Json::array();
        for (const auto& item : itemsOf(list.id))
            items.push_back(item.toJson());
        entry["items"] = std::move(items);
        listsJson.push_back(std::move(entry));
    }
    out["lists"] = std::move(listsJson);
    Json opsJson = Json::array();
    for (const auto* op : ops)
        opsJson.push_back(op->toJson());
    out["ops"] = std::move(opsJson);
    // Scans the JSON built so far, so it must come after the lists and operations are in place.
    out["highestEdit"] = highestEditNumberIn(QString::fromStdString(out.dump()));
    return out;
}

} // namespace

Json dumpSnapshot(const QString& user, const CacheSnapshot& snapshot)
{
    // Holds plain pointers to operations the snapshot owns, so the list is valid only while the
    // snapshot lives.
    OpList ops;
    for (const auto& op : snapshot.ops)
        ops.push_back(op.get());
    Json out = dumpOf(user, projectLists(snapshot.lists, ops), [&](const QString& listId) {
        return projectItems(snapshot.items.at(listId), ops, listId);
    }, ops);
    // Also what the projection hides (e.g. the service's copy of an item queued for deletion).
    out["highestEdit"] = highestEditNumber(snapshot);
    return out;
}

Json dumpEngine(const OfflineSync& engine)
{
    return dumpOf(engine.userId(), engine.lists(), [&](const QString& listId) { return engine.itemsFor(listId); },
                  engine.outbox().all());
}
