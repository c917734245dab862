// Pushing the outbox: one operation at a time, oldest first. After each answer
// the engine's copy of the service's data is brought up to date and the waiting
// operations are rewritten (local ids to service ids, base versions moved on
// where this device's own edit was the only change).
#include "offline_sync.h"

#include "vantrel_core/api_exception.h"
#include "vantrel_pantrix/features/lists/list_repository.h"

#include <QCoroFuture>

#include <algorithm>
#include <exception>

namespace {

// Shown by send() when an update still points at a store or section that has only a local id.
const QString movedDroppedNotice =
    QStringLiteral("A store or section could not be saved, so an item move was dropped.");
const QString sectionDroppedNotice = QStringLiteral("A store could not be saved, so a section was dropped.");

// Additions are sent before the edits that came after them, and a successful one has its local id
// rewritten in the waiting operations. A local id still present at sending time therefore means
// the addition did not go through, and the service would not know the id.
bool hasLocalRef(const ItemPlacement& placement)
{
    return (placement.storeId && isLocalId(*placement.storeId)) ||
           (placement.sectionId && isLocalId(*placement.sectionId));
}

/// Failures that may heal by themselves: no answer, an expired login, a service
/// fault, and the "try again later" answers of the service or a proxy in front of
/// it (request timeout, too early, too many requests).
bool isTransient(const ApiException& error)
{
    switch (error.statusCode) {
    case 0:
    case 401:
    case 408:
    case 425:
    case 429:
        return true;
    default:
        // So 500 and 503 are tried again later, while 404, 409 and 413 go on to handleRejected().
        return error.statusCode >= 500;
    }
}

// Replaces the record with the same id where it stands, or appends it. Nothing is sorted here: a
// newly checked item keeps its place until the next merge() sorts the list again.
template <typename T>
void putRecord(ListMap<T>& map, const QString& listId, const T& record)
{
    auto& records = map[listId];
    const auto it = std::find_if(records.begin(), records.end(), [&](const T& r) { return r.id == record.id; });
    if (it != records.end())
        *it = record;
    else
        records.push_back(record);
}

} // namespace

QCoro::Task<bool> OfflineSync::pushOutbox()
{
    co_return co_await push(*m_repository);
}

// Returns true once the outbox is empty, and false when it stops early with the operation back in
// the queue. Errors other than ApiException reach the caller, also after the operation was put
// back, so no path loses an edit that is still undecided.
QCoro::Task<bool> OfflineSync::push(ListRepository& repository)
{
    for (;;) {
        // Send only what this device has stored. An edit the service applied but the
        // device never stored (killed in between) would leave the device behind the
        // service's version, and its next edits of that record would be refused as
        // another device's change. Edits made while waiting may fold into the next
        // operation, so wait until no write is left.
        while (!m_persistChain.isFinished()) {
            // Awaits a copy, since an edit made during the wait can start another write. The loop
            // then tests the member again.
            const QFuture<void> stored = m_persistChain;
            co_await stored;
        }
        PendingOp* next = m_outbox.takeNext();
        if (!next)
            co_return true;
        // Our own copy: the outbox may be restored while the answer is awaited.
        PendingOpPtr op = next->clone();

        // The outcome is carried out of the try block in these three variables because C++ does
        // not allow co_await inside a catch handler, and both persist() and handleRejected() have
        // to be awaited.
        std::optional<Settled> sent;
        std::optional<ApiException> failure;
        std::exception_ptr error;
        try {
            sent = co_await send(repository, *op);
        } catch (const ApiException& e) {
            failure = e;
        } catch (...) {
            error = std::current_exception();
        }

        // Not an answer from the service, so nothing is known about the edit. It must leave the
        // in-flight state before the exception ends this run.
        if (error) {
            m_outbox.requeueInFlight();
            std::rethrow_exception(error);
        }
        // send() has already updated the copy and rewritten the waiting operations, so this
        // persist() stores those results together with the shortened queue before the next
        // operation is taken.
        if (!failure) {
            m_outbox.finishInFlight();
            reportSettled(*op, *sent);
            m_offline = false;
            co_await persist();
            continue;
        }
        // The run ends here instead of trying the next operation, because later ones may build on
        // this one. Only status 0 counts as offline: a 429 or 503 puts the operation back but
        // leaves m_offline false.
        if (isTransient(*failure)) {
            m_outbox.requeueInFlight();
            m_offline = failure->statusCode == 0;
            if (failure->retryAfter)
                m_retryAfter = std::chrono::duration_cast<std::chrono::microseconds>(*failure->retryAfter);
            co_await persist();
            co_return false;
        }

        // The operation stays in flight while the decision is made: a snapshot
        // written meanwhile (an edit, say) must still hold it.
        // The refusal in words, from the names before the decision refreshes them.
        EditInWords words;
        // Building the words walks through every record of the copy, so it is done only when
        // somebody listens.
        if (m_outbox.observer())
            words = operationWords().describe(*op);
        // handleRejected() sets this once it has fetched fresh data, and reportRefused() reads it
        // afterwards. Without the reset, a refresh for an earlier refusal would be reported for
        // this one.
        m_refusalRefreshed = false;
        std::optional<Settled> decided;
        try {
            decided = co_await handleRejected(repository, *op, *failure);
        } catch (...) {
            // The decision could not be made: keep the edit for the next run.
            error = std::current_exception();
        }
        // From here on the outbox no longer holds the operation. Both undecided paths below put
        // the clone back at the front, which keeps the oldest-first order.
        m_outbox.finishInFlight();
        if (error) {
            // Has to come before the move into the outbox, since the report still reads the
            // operation.
            reportRefused(*op, *failure, words.textInList, words.listName, std::nullopt);
            m_outbox.prepend(std::move(op));
            co_await persist();
            std::rethrow_exception(error);
        }
        reportRefused(*op, *failure, words.textInList, words.listName, decided);
        // A decision, whether dropped or already applied, lets the loop go on with the next
        // operation. Without one the service could not be asked, so the run stops after storing
        // the queue.
        if (decided)
            reportSettled(*op, *decided);
        else
            m_outbox.prepend(std::move(op));
        co_await persist();
        if (!decided)
            co_return false;
    }
}

void OfflineSync::reportSettled(const PendingOp& op, const Settled& settled) const
{
    if (OperationObserver* observer = m_outbox.observer())
        observer->operationSettled(OperationReport::of(op), settled.outcome, settled.detail);
}

// An empty `decided` means no decision was reached and the edit waits for another run.
void OfflineSync::reportRefused(const PendingOp& op, const ApiException& error, const QString& edit,
                                const QString& listName, const std::optional<Settled>& decided) const
{
    OperationObserver* observer = m_outbox.observer();
    if (!observer)
        return;
    RefusalReport refusal;
    refusal.op = OperationReport::of(op);
    refusal.edit = edit;
    refusal.listName = listName;
    refusal.status = error.statusCode;
    refusal.reason = error.message;
    refusal.refreshed = m_refusalRefreshed;
    if (!decided)
        refusal.action = RefusalAction::PutBack;
    else if (decided->outcome == OperationOutcome::AlreadyApplied)
        refusal.action = RefusalAction::AlreadyApplied;
    else
        refusal.action = RefusalAction::Dropped;
    // An edit that was already applied has nothing to tell the user, so only a dropped one passes
    // on its sentence.
    if (decided && decided->outcome != OperationOutcome::AlreadyApplied)
        refusal.notice = decided->detail;
    observer->operationRefused(refusal);
}

// Collects names by id from the engine's copy of the service's data, so a record that exists only
// in the outbox has no name here. Before the first pull the lists are unset and count as empty.
OperationWords OfflineSync::operationWords() const
{
    OperationWords words;
    for (const ShoppingList& list : m_serverLists.value_or(std::vector<ShoppingList>{}))
        words.addList(list.id, list.name);
    for (const auto& [listId, items] : m_serverItems)
        for (const ListItem& item : items)
            words.addItem(item.id, item.name);
    for (const auto& [listId, stores] : m_serverStores)
        for (const Store& store : stores)
            words.addStore(store.id, store.name);
    for (const auto& [listId, sections] : m_serverSections)
        for (const Section& section : sections)
            words.addSection(section.id, section.name);
    return words;
}

// The sentence goes two ways: m_notice keeps it, replacing an earlier one, and the returned detail
// takes it to the observer.
OfflineSync::Settled OfflineSync::dropWithNotice(const QString& notice, OperationOutcome outcome)
{
    m_notice = notice;
    return Settled{outcome, notice};
}

// Sends one operation and, after a good answer, brings the copy and the waiting operations up to
// date. A refusal leaves as an ApiException for push() to sort out. The copy is changed only after
// the service has answered, so a refused request leaves it as it was.
QCoro::Task<OfflineSync::Settled> OfflineSync::send(ListRepository& repository, const PendingOp& op)
{
    const QString listId = op.listId;
    const Settled applied{OperationOutcome::Applied, {}};
    const auto skipped = [](const char* rule) { return Settled{OperationOutcome::Skipped, QString::fromLatin1(rule)}; };
    // Work inside a list is pointless once its deletion waits in the outbox, so it is skipped
    // without a request. Operations on the list itself are still sent.
    if (!dynamic_cast<const ListOp*>(&op)) {
        for (const PendingOp* queued : m_outbox.all()) {
            if (dynamic_cast<const DeleteListOp*>(queued) && queued->listId == listId)
                co_return skipped("the list is being deleted");
        }
    }

    if (const auto* add = dynamic_cast<const AddItemOp*>(&op)) {
        const ListItem item = co_await repository.addItem(listId, add->name, add->clientId);
        putServerItem(listId, item);
        // Waiting edits of this item were made against the local id. They get the service's id and
        // version here, before the next one is taken.
        m_outbox.resolveLocalId(localIdFor(add->clientId), item.id, item.version);
    } else if (const auto* update = dynamic_cast<const UpdateItemOp*>(&op)) {
        if (isLocalId(update->itemId))
            co_return skipped("the item was never stored");
        // The whole update is dropped, including a new name or check mark it may carry.
        if (update->placement && hasLocalRef(*update->placement))
            co_return dropWithNotice(movedDroppedNotice, OperationOutcome::Skipped);
        const qint64 base = update->baseVersion;
        const ListItem item = co_await repository.updateItem(listId, update->itemId, update->checked, update->name,
                                                             update->notes, update->placement, base);
        putServerItem(listId, item);
        // With base 4 and an answer of 5, this edit was the only change, so waiting edits based on
        // 4 move on to 5. An answer of 7 means others changed the item too; the waiting edits keep
        // base 4, so the service can still detect the conflict.
        if (item.version == base + 1)
            m_outbox.advanceVersion(update->itemId, base, item.version);
    } else if (const auto* move = dynamic_cast<const MoveToListOp*>(&op)) {
        if (isLocalId(move->itemId))
            co_return skipped("the item was never stored");
        co_await repository.moveItem(listId, move->itemId, move->targetListId, move->baseVersion);
        // Only the source list is changed here; the item is not added to the copy of the target
        // list.
        removeServerItem(listId, move->itemId);
    } else if (const auto* del = dynamic_cast<const DeleteItemOp*>(&op)) {
        if (isLocalId(del->itemId))
            co_return skipped("the item was never stored");
        co_await repository.deleteItem(listId, del->itemId, del->baseVersion);
        removeServerItem(listId, del->itemId);
    } else if (const auto* rename = dynamic_cast<const RenameListOp*>(&op)) {
        const qint64 base = rename->baseVersion;
        const ShoppingList list = co_await repository.renameList(listId, rename->name, base);
        putList(list);
        // Same rule as for items: only a step of exactly one proves that nobody else changed the
        // list.
        if (list.version == base + 1)
            m_outbox.advanceListVersion(listId, base, list.version);
    } else if (const auto* deleteList = dynamic_cast<const DeleteListOp*>(&op)) {
        co_await repository.deleteList(listId, deleteList->baseVersion);
        removeList(listId);
    } else if (const auto* addStore = dynamic_cast<const AddStoreOp*>(&op)) {
        const Store store = co_await repository.addStore(listId, addStore->name, addStore->clientId);
        putServerStore(listId, store);
        m_outbox.resolveLocalId(localIdFor(addStore->clientId), store.id, store.version);
    } else if (const auto* renameStore = dynamic_cast<const RenameStoreOp*>(&op)) {
        if (isLocalId(renameStore->storeId))
            co_return skipped("the store was never stored");
        const qint64 base = renameStore->baseVersion;
        const Store store = co_await repository.renameStore(listId, renameStore->storeId, renameStore->name, base);
        putServerStore(listId, store);
        if (store.version == base + 1)
            m_outbox.advanceStoreVersion(renameStore->storeId, base, store.version);
    } else if (const auto* deleteStore = dynamic_cast<const DeleteStoreOp*>(&op)) {
        if (isLocalId(deleteStore->storeId))
            co_return skipped("the store was never stored");
        // If the deletion succeeds but the refresh gets no answer, the operation is requeued and
        // sent again. A 404 for that second attempt then settles as already applied in
        // handleRejected().
        co_await repository.deleteStore(listId, deleteStore->storeId, deleteStore->baseVersion);
        // Its sections go and its items lose their placement: fetch the list again.
        co_await refreshList(repository, listId);
    } else if (const auto* addSection = dynamic_cast<const AddSectionOp*>(&op)) {
        // A section cannot be sent without its store's service id, and a local id here means the
        // store was not saved.
        if (isLocalId(addSection->storeId))
            co_return dropWithNotice(sectionDroppedNotice, OperationOutcome::Skipped);
        const Section section =
            co_await repository.addSection(listId, addSection->clientId, addSection->name, addSection->storeId);
        putServerSection(listId, section);
        m_outbox.resolveLocalId(localIdFor(addSection->clientId), section.id, section.version);
    } else if (const auto* renameSection = dynamic_cast<const RenameSectionOp*>(&op)) {
        if (isLocalId(renameSection->sectionId))
            co_return skipped("the section was never stored");
        const qint64 base = renameSection->baseVersion;
        const Section section =
            co_await repository.renameSection(listId, renameSection->sectionId, renameSection->name, base);
        putServerSection(listId, section);
        if (section.version == base + 1)
            m_outbox.advanceSectionVersion(renameSection->sectionId, base, section.version);
    }
    co_return applied;
}

void OfflineSync::putServerItem(const QString& listId, const ListItem& item)
{
    putRecord(m_serverItems, listId, item);
}

void OfflineSync::putServerStore(const QString& listId, const Store& store)
{
    putRecord(m_serverStores, listId, store);
}

void OfflineSync::putServerSection(const QString& listId, const Section& section)
{
    putRecord(m_serverSections, listId, section);
}

// Unlike putRecord(), this restores the id order at once. If no lists were known yet, the copy
// then holds just this one.
void OfflineSync::putList(const ShoppingList& list)
{
    auto lists = m_serverLists.value_or(std::vector<ShoppingList>{});
    const auto it = std::find_if(lists.begin(), lists.end(), [&](const ShoppingList& l) { return l.id == list.id; });
    if (it != lists.end())
        *it = list;
    else
        lists.push_back(list);
    std::stable_sort(lists.begin(), lists.end(),
                     [](const ShoppingList& a, const ShoppingList& b) { return idLess(a.id, b.id); });
    m_serverLists = std::move(lists);
}

void OfflineSync::removeServerItem(const QString& listId, const QString& itemId)
{
    if (auto* items = m_serverItems.find(listId))
        std::erase_if(*items, [&](const ListItem& item) { return item.id == itemId; });
}

// Rows are kept in separate maps per list, so all three must be cleared along with the list. Unset
// lists stay unset.
void OfflineSync::removeList(const QString& listId)
{
    if (m_serverLists)
        std::erase_if(*m_serverLists, [&](const ShoppingList& list) { return list.id == listId; });
    m_serverItems.erase(listId);
    m_serverStores.erase(listId);
    m_serverSections.erase(listId);
}

// Takes the id by value so that the coroutine owns it across all three awaits. Each part is
// replaced as soon as it arrives: if a later fetch throws, the earlier parts are already new.
// m_serverVersion stays put, so the next pull may bring the same records again, which merging by
// id absorbs.
QCoro::Task<> OfflineSync::refreshList(ListRepository& repository, QString listId)
{
    m_serverItems.insertOrAssign(listId, co_await repository.fetchItems(listId));
    m_serverStores.insertOrAssign(listId, co_await repository.fetchStores(listId));
    m_serverSections.insertOrAssign(listId, co_await repository.fetchSections(listId));
}
