/*
 * Collects lists and their records into a ListData, either from the service or from the offline
 * engine, and writes one out as text. Both collectors fill the same shape, and describe() sorts
 * the records, so the order in which a source returned them does not show up as a difference.
 */
#include "support/list_data.h"

#include "support/await_task.h"

#include "vantrel_pantrix/features/lists/list_repository.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"

#include <algorithm>
#include <sstream>

namespace {

template <typename T>
std::vector<T> inIdOrder(std::vector<T> records)
{
    std::stable_sort(records.begin(), records.end(), [](const T& a, const T& b) {
        // Ids whose order keys are equal fall back to plain string order, so different ids still
        // get a fixed place.
        return idOrderKey(a.id) != idOrderKey(b.id) ? idLess(a.id, b.id) : a.id < b.id;
    });
    return records;
}

template <typename T>
void describeRecords(std::ostringstream& out, const char* kind, const std::vector<T>& records)
{
    for (const T& record : inIdOrder(records)) {
        Json json = record.toJson();
        json.erase("listId");
        out << "  " << kind << ' ' << json.dump() << '\n';
    }
}

} // namespace

ListData fetchServiceData(ListRepository& repository)
{
    ListData data;
    data.lists = awaitTask(repository.fetchLists());
    // Requests run one after another, each waited for before the next; the first that throws ends
    // the fetch and no partial data is returned.
    for (const ShoppingList& list : data.lists) {
        data.items[list.id] = awaitTask(repository.fetchItems(list.id));
        data.stores[list.id] = awaitTask(repository.fetchStores(list.id));
        data.sections[list.id] = awaitTask(repository.fetchSections(list.id));
    }
    return data;
}

ListData projectedData(const OfflineSync& engine)
{
    ListData data;
    data.lists = engine.lists();
    for (const ShoppingList& list : data.lists) {
        data.items[list.id] = engine.itemsFor(list.id);
        data.stores[list.id] = engine.storesFor(list.id);
        data.sections[list.id] = engine.sectionsFor(list.id);
    }
    return data;
}

std::string describe(const ListData& data)
{
    std::ostringstream out;
    const auto recordsOf = [](const auto& map, const QString& listId) {
        const auto it = map.find(listId);
        // A list without an entry in the map counts as having no records, so it reads the same as
        // one with an empty vector.
        return it == map.end() ? std::decay_t<decltype(it->second)>{} : it->second;
    };
    for (const ShoppingList& list : inIdOrder(data.lists)) {
        out << "list " << list.toJson().dump() << '\n';
        describeRecords(out, "store", recordsOf(data.stores, list.id));
        describeRecords(out, "section", recordsOf(data.sections, list.id));
        describeRecords(out, "item", recordsOf(data.items, list.id));
    }
    return out.str();
}
