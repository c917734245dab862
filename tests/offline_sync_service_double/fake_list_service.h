/*
 * Lists, stores, sections and items live in plain vectors, and each override is a coroutine that
 * first awaits enter() with a line of text describing the call. There the line is logged, the call
 * may wait a turn or at a gate, and a scripted failure may end it before the records are touched.
 * Changes to existing records then pass through guarded(), which checks id and version, while new
 * ones take their id from newId(). Results go back as copies. Tests seed and read the public
 * members directly, so the records must be filled before the calls that need them.
 */
#pragma once

#include "vantrel_core/api_exception.h"
#include "vantrel_pantrix/features/lists/list_repository.h"
#include "vantrel_pantrix/features/offline/list_map.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QPromise>

#include <deque>
#include <memory>
#include <vector>

/// An in-process list service behind the repository's interface. It keeps its
/// own records, raises a record's version by one per change, refuses stale
/// versions with 409 and missing records with 404, and answers on a later turn
/// of the event loop (or at once when `instant`). Every call is recorded as a
/// line of text; scripted failures are thrown by the first call whose line
/// starts with their prefix.
class FakeListService final : public ListRepository {
public:
    FakeListService() : ListRepository(nullptr) {}

    // The service's records.
    std::vector<ShoppingList> lists;
    ListMap<ListItem> items;
    ListMap<Store> stores;
    ListMap<Section> sections;
    // One counter serves lists, stores, sections and items alike, so ids depend on the order of
    // all creations: two items added to a fresh fake become "100" and "101".
    qint64 nextId = 100;
    // Goes up for each call that gets through enter(), reads included, and also for one that
    // guarded() refuses afterwards.
    qint64 changeCounter = 1;
    /// How much a change raises a record's version (more than 1: another device changed it too).
    qint64 step = 1;

    // A line is logged on entry, so calls that are held or fail are listed too.
    std::vector<QString> calls;
    std::deque<std::pair<QString, ApiException>> failures;
    /// Answers of fetchChanges, used in order; without one a full copy is given.
    std::deque<SyncChanges> changes;
    bool instant = false;

    /// Holds every later call until `release()` (a request in flight).
    void hold()
    {
        m_gate = std::make_shared<QPromise<void>>();
        m_gate->start();
    }
    void release()
    {
        // The member is cleared before the promise finishes, so calls resumed or started from then
        // on find no gate. Without an earlier hold() this does nothing.
        if (auto gate = std::exchange(m_gate, nullptr))
            gate->finish();
    }
    // Each entry fails one call and is then used up, so two entries with the same prefix fail two
    // matching calls. A negative status makes the call throw std::runtime_error with the message
    // instead of an ApiException.
    void failNext(const QString& prefix, int status, const QString& code = "conflict", const QString& message = "Refused.")
    {
        failures.emplace_back(prefix, ApiException(status, code, message));
    }
    int count(const QString& prefix) const
    {
        // The match is on the start of the text, so end the prefix with a space to pin an id:
        // "addItem 1" also counts calls for list "10". A bare "add" counts items, stores and
        // sections together.
        return int(std::count_if(calls.begin(), calls.end(), [&](const QString& c) { return c.startsWith(prefix); }));
    }

    QCoro::Task<SyncChanges> fetchChanges(std::optional<qint64> version) override
    {
        QString call = QStringLiteral("fetchChanges ");
        // The version only shows up in the logged line; it does not narrow the answer.
        if (version)
            call += QString::number(*version);
        else
            call += u'-';
        co_await enter(call);
        // Looked at after enter(), so a fetch that fails by script leaves the queued answer for
        // the next one.
        if (!changes.empty()) {
            SyncChanges c = changes.front();
            changes.pop_front();
            co_return c;
        }
        SyncChanges c;
        // This fetch has already raised the counter in enter(), so the first fetch on a fresh fake
        // answers with version 2.
        c.version = changeCounter;
        c.full = true;
        c.lists = lists;
        for (const auto& [id, records] : items)
            c.items.insert(c.items.end(), records.begin(), records.end());
        for (const auto& [id, records] : stores)
            c.stores.insert(c.stores.end(), records.begin(), records.end());
        for (const auto& [id, records] : sections)
            c.sections.insert(c.sections.end(), records.begin(), records.end());
        co_return c;
    }
    QCoro::Task<std::vector<ShoppingList>> fetchLists() override
    {
        co_await enter("fetchLists");
        co_return copy(lists);
    }
    QCoro::Task<ShoppingList> createList(QString name) override
    {
        co_await enter("createList " + name);
        lists.push_back(ShoppingList{newId(), name, "owner", 1});
        co_return copy(lists.back());
    }
    QCoro::Task<ShoppingList> renameList(QString listId, QString name, qint64 version) override
    {
        co_await enter(QString("renameList %1 %2 v%3").arg(listId, name).arg(version));
        auto* list = guarded(lists, listId, version);
        list->name = name;
        list->version += step;
        co_return copy(*list);
    }
    QCoro::Task<> deleteList(QString listId, qint64 version) override
    {
        co_await enter(QString("deleteList %1 v%2").arg(listId).arg(version));
        // Called for its checks alone: a missing or stale list throws here, before anything is
        // erased.
        guarded(lists, listId, version);
        std::erase_if(lists, [&](const ShoppingList& l) { return l.id == listId; });
    }
    QCoro::Task<std::vector<ListItem>> fetchItems(QString listId) override
    {
        co_await enter("fetchItems " + listId);
        co_return copy(items.at(listId));
    }
    QCoro::Task<ListItem> addItem(QString listId, QString name, QString clientId) override
    {
        co_await enter(QString("addItem %1 %2 %3").arg(listId, name, clientId));
        // An item of this list made with the same client id is returned as it stands now, with no
        // new id and no second record. The repeated call is still logged.
        for (const auto& item : items.at(listId)) {
            if (m_clientIds.value(item.id) == clientId)
                co_return copy(item); // a retried add
        }
        ListItem item{.id = newId(), .listId = listId, .name = name, .version = 1};
        m_clientIds.insert(item.id, clientId);
        items[listId].push_back(item);
        co_return copy(item);
    }
    QCoro::Task<ListItem> updateItem(QString listId, QString itemId, std::optional<bool> checked,
                                     std::optional<QString> name, std::optional<QString> notes,
                                     std::optional<ItemPlacement> placement, qint64 version) override
    {
        // The body is built for the log only; the record is changed from the arguments below. A
        // field that was not given is left out, so renaming item "7" at version 3 logs updateItem
        // 1 7 {"name":"Oat milk","version":3}.
        Json body = Json::object();
        if (name)
            body["name"] = name->toStdString();
        if (notes)
            body["notes"] = notes->toStdString();
        if (checked)
            body["checked"] = *checked;
        if (placement)
            body["placement"] = placement->toJson();
        body["version"] = version;
        co_await enter(QString("updateItem %1 %2 %3").arg(listId, itemId, QString::fromStdString(body.dump())));
        // Checked before the first field is set, so a refused update leaves the record as it was.
        auto* item = guarded(items[listId], itemId, version);
        if (name)
            item->name = *name;
        // The log keeps the notes as they were sent, while the record holds the normalized form.
        if (notes)
            item->notes = normalizeNotes(*notes);
        if (checked)
            item->checked = *checked;
        // Store and section are replaced together, so a placement without a section clears the old
        // one.
        if (placement) {
            item->storeId = placement->storeId;
            item->sectionId = placement->sectionId;
        }
        // Raised once per call however many fields changed. With step 2, version 3 becomes 5, and
        // a later write that gives 4 is refused.
        item->version += step;
        co_return copy(*item);
    }
    QCoro::Task<> deleteItem(QString listId, QString itemId, qint64 version) override
    {
        co_await enter(QString("deleteItem %1 %2 v%3").arg(listId, itemId).arg(version));
        guarded(items[listId], itemId, version);
        std::erase_if(items[listId], [&](const ListItem& i) { return i.id == itemId; });
    }
    QCoro::Task<> moveItem(QString listId, QString itemId, QString targetListId, qint64 version) override
    {
        co_await enter(QString("moveItem %1 %2 %3 v%4").arg(listId, itemId, targetListId).arg(version));
        // Taken by value, because guarded() points into the vector that the next line erases from.
        // The item keeps its id in the target list.
        ListItem moved = *guarded(items[listId], itemId, version);
        std::erase_if(items[listId], [&](const ListItem& i) { return i.id == itemId; });
        moved.listId = targetListId;
        moved.version += step;
        items[targetListId].push_back(moved);
    }
    QCoro::Task<std::vector<Store>> fetchStores(QString listId) override
    {
        co_await enter("fetchStores " + listId);
        co_return copy(stores.at(listId));
    }
    QCoro::Task<Store> addStore(QString listId, QString name, QString clientId) override
    {
        co_await enter(QString("addStore %1 %2 %3").arg(listId, name, clientId));
        stores[listId].push_back(Store{newId(), name, 1, listId});
        co_return copy(stores[listId].back());
    }
    QCoro::Task<Store> renameStore(QString listId, QString storeId, QString name, qint64 version) override
    {
        co_await enter(QString("renameStore %1 %2 %3 v%4").arg(listId, storeId, name).arg(version));
        auto* store = guarded(stores[listId], storeId, version);
        store->name = name;
        store->version += step;
        co_return copy(*store);
    }
    QCoro::Task<> deleteStore(QString listId, QString storeId, qint64 version) override
    {
        co_await enter(QString("deleteStore %1 %2 v%3").arg(listId, storeId).arg(version));
        guarded(stores[listId], storeId, version);
        std::erase_if(stores[listId], [&](const Store& s) { return s.id == storeId; });
        // Sections go with their store, but its items stay in the list and lose both placement
        // fields. Their versions do not rise, so an edit based on the earlier version is still
        // accepted.
        std::erase_if(sections[listId], [&](const Section& s) { return s.storeId == storeId; });
        for (auto& item : items[listId]) {
            if (item.storeId == storeId) {
                item.storeId.reset();
                item.sectionId.reset();
            }
        }
    }
    QCoro::Task<std::vector<Section>> fetchSections(QString listId) override
    {
        co_await enter("fetchSections " + listId);
        co_return copy(sections.at(listId));
    }
    QCoro::Task<Section> addSection(QString listId, QString clientId, QString name, QString storeId) override
    {
        // The name comes before the ids here, unlike in the parameters, so a test can count by
        // "addSection 1 Dairy " without knowing the client id.
        co_await enter(QString("addSection %1 %2 %3 %4").arg(listId, name, storeId, clientId));
        sections[listId].push_back(Section{newId(), storeId, name, 1, listId});
        co_return copy(sections[listId].back());
    }
    QCoro::Task<Section> renameSection(QString listId, QString sectionId, QString name, qint64 version) override
    {
        co_await enter(QString("renameSection %1 %2 %3 v%4").arg(listId, sectionId, name).arg(version));
        auto* section = guarded(sections[listId], sectionId, version);
        section->name = name;
        section->version += step;
        co_return copy(*section);
    }

private:
    /// A copy to return: QCoro moves from the value given to co_return.
    template <typename T>
    static T copy(const T& value)
    {
        return value;
    }

    QCoro::Task<> enter(QString call)
    {
        calls.push_back(call);
        if (!instant)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        // Tested after the wait above, so a hold() set in that turn still catches the call. The
        // local copy keeps the promise alive once release() has cleared the member.
        if (m_gate) {
            auto gate = m_gate;
            co_await gate->future();
        }
        // Failures are matched after the gate, so one scripted while a call is held still hits it.
        // The oldest matching entry wins, even if entries for other calls stand before it.
        for (auto it = failures.begin(); it != failures.end(); ++it) {
            if (call.startsWith(it->first)) {
                // Copied first, since erasing the entry invalidates the iterator.
                const ApiException error = it->second;
                failures.erase(it);
                if (error.statusCode < 0)
                    throw std::runtime_error(error.message.toStdString()); // not a service failure
                throw error;
            }
        }
        ++changeCounter;
    }
    QString newId() { return QString::number(nextId++); }

    // Finds a record for a change, reporting a missing id before a wrong version. The versions
    // must be equal, so a number that is too high is refused as well. The pointer is good only
    // until the vector grows or shrinks, so it must not be kept across a co_await.
    template <typename T>
    T* guarded(std::vector<T>& records, const QString& id, qint64 version)
    {
        const auto it = std::find_if(records.begin(), records.end(), [&](const T& r) { return r.id == id; });
        if (it == records.end())
            throw ApiException(404, "not_found", "Not found.");
        if (it->version != version)
            throw ApiException(409, "conflict", "Changed meanwhile.");
        return &*it;
    }

    std::shared_ptr<QPromise<void>> m_gate;
    // Maps an item's id to the client id of its add. Only addItem() fills and reads it.
    QHash<QString, QString> m_clientIds;
};
