/*
 * Keeps edits in send order: a queue of waiting operations and one slot for the operation in
 * flight. Edit methods search the queue first and change, drop or append operations there. A push
 * takes the head with takeNext and ends with finishInFlight or requeueInFlight; once the service
 * has answered, resolveLocalId and the advance methods bring waiting operations up to its ids and
 * versions. Methods that may change operations raise m_revision before anything else, so it also
 * moves when a call turns out to change nothing. Observers hear of edits through append and
 * folded, while prepend and restore report nothing.
 */
#include "outbox.h"

#include "vantrel_core/platform/clock.h"

#include <QSet>

#include <algorithm>

// The clock is held by reference and must outlive the outbox; it stamps the operations created
// here.
Outbox::Outbox(const Clock& clock) : m_clock(clock) {}

// Returns the first match from the head, or null. The pointer allows changes although the method
// is const, and it stays good until that operation leaves the queue. The operation in flight is
// not searched, so an edit made during a send gets a queued operation of its own.
template <typename Op, typename Pred>
Op* Outbox::findQueued(Pred pred) const
{
    for (const auto& op : m_queue) {
        if (auto* typed = dynamic_cast<Op*>(op.get()); typed && pred(*typed))
            return typed;
    }
    return nullptr;
}

template <typename Op, typename Pred>
void Outbox::removeQueued(Pred pred, const char* rule)
{
    std::erase_if(m_queue, [&](const PendingOpPtr& op) {
        const auto* typed = dynamic_cast<const Op*>(op.get());
        const bool remove = typed && pred(*typed);
        // Reported from inside the predicate, while the operation still exists; after the erase
        // there would be nothing left to describe.
        if (remove)
            folded(*op, rule);
        return remove;
    });
}

void Outbox::append(PendingOpPtr op)
{
    // The report has to come before the move below, which leaves op empty. At this moment the
    // operation is not yet in the queue.
    if (m_observer)
        m_observer->operationQueued(OperationReport::of(*op));
    m_queue.push_back(std::move(op));
}

void Outbox::folded(const PendingOp& op, const char* rule) const
{
    // Needs a live operation, so callers report first and erase afterwards. The rule is read as
    // Latin-1 and becomes the detail the observer gets.
    if (m_observer)
        m_observer->operationSettled(OperationReport::of(op), OperationOutcome::Folded, QString::fromLatin1(rule));
}

std::vector<const PendingOp*> Outbox::all() const
{
    std::vector<const PendingOp*> out;
    out.reserve(m_queue.size() + 1);
    // The operation in flight left the head of the queue, so it comes first to keep the order in
    // which the edits are sent.
    if (m_inFlight)
        out.push_back(m_inFlight.get());
    for (const auto& op : m_queue)
        out.push_back(op.get());
    return out;
}

std::vector<std::shared_ptr<const PendingOp>> Outbox::copyAll() const
{
    std::vector<std::shared_ptr<const PendingOp>> out;
    out.reserve(m_queue.size() + 1);
    // Each operation is cloned, since folding and id rewriting change queued operations in place
    // and would otherwise show through in the snapshot.
    for (const PendingOp* op : all())
        out.push_back(op->clone());
    return out;
}

void Outbox::addItem(const QString& clientId, const QString& listId, const QString& name)
{
    ++m_revision;
    // An add carries no base version, as the service has no record yet. Until it is stored, other
    // operations name the item by localIdFor(clientId).
    append(std::make_unique<AddItemOp>(listId, m_clock.now(), clientId, name));
}

void Outbox::addStore(const QString& clientId, const QString& listId, const QString& name)
{
    ++m_revision;
    append(std::make_unique<AddStoreOp>(listId, m_clock.now(), clientId, name));
}

void Outbox::addSection(const QString& clientId, const QString& listId, const QString& name, const QString& storeId)
{
    ++m_revision;
    append(std::make_unique<AddSectionOp>(listId, m_clock.now(), clientId, storeId, name));
}

void Outbox::updateItem(const QString& itemId, const QString& listId, qint64 baseVersion, const ItemUpdate& update)
{
    ++m_revision;
    // A queued update keeps its place, its list and its first base version; the baseVersion passed
    // in counts only when a new operation is created.
    auto* op = findQueued<UpdateItemOp>([&](const UpdateItemOp& u) { return u.itemId == itemId; });
    if (!op) {
        auto created = std::make_unique<UpdateItemOp>(listId, m_clock.now(), itemId, baseVersion);
        // The raw pointer is taken before ownership moves into the queue, so the fields can still
        // be filled in below. The observer has been told by then, but its report holds none of
        // these fields.
        op = created.get();
        append(std::move(created));
    } else {
        op->at = m_clock.now();
    }
    // Only the fields present overwrite, so earlier changes survive: a queued rename to "Oat milk"
    // followed by a check mark ends as one update with both, while a second rename replaces the
    // first name.
    if (update.checked)
        op->checked = update.checked;
    if (update.name)
        op->name = update.name;
    if (update.notes)
        op->notes = update.notes;
    if (update.placement)
        op->placement = update.placement;
}

void Outbox::deleteItem(const QString& itemId, const QString& listId, qint64 baseVersion)
{
    ++m_revision;
    removeQueued<UpdateItemOp>([&](const UpdateItemOp& u) { return u.itemId == itemId; }, "the item is deleted");
    // An add still in the queue means the service has not heard of the item, so dropping the add
    // replaces sending a delete. If the add is in flight it is not found here, and a delete with
    // the local id is queued, which resolveLocalId can rewrite later.
    const auto add = std::find_if(m_queue.begin(), m_queue.end(), [&](const PendingOpPtr& op) {
        const auto* a = dynamic_cast<const AddItemOp*>(op.get());
        return a && localIdFor(a->clientId) == itemId;
    });
    if (add != m_queue.end()) {
        folded(**add, "the item is deleted before it was sent");
        m_queue.erase(add);
        return;
    }
    // A second delete of the same item adds nothing.
    if (!findQueued<DeleteItemOp>([&](const DeleteItemOp& d) { return d.itemId == itemId; }))
        append(std::make_unique<DeleteItemOp>(listId, m_clock.now(), itemId, baseVersion));
}

void Outbox::moveToList(const QString& itemId, const QString& listId, const QString& name,
                        const std::optional<QString>& notes, const QString& targetListId, qint64 baseVersion)
{
    ++m_revision;
    // Queued updates of the item stay ahead of the move: the service's move
    // carries no name, notes or check mark, so dropping them would lose them.
    // Once an update is applied, advanceVersion carries the move to the new version.
    append(std::make_unique<MoveToListOp>(listId, m_clock.now(), itemId, baseVersion, targetListId, name, notes));
}

void Outbox::renameList(const QString& listId, const QString& name, qint64 baseVersion)
{
    ++m_revision;
    // A list about to be deleted needs no new name, so the rename is discarded. A rename already
    // queued takes just the new name and keeps its base version and time.
    if (findQueued<DeleteListOp>([&](const DeleteListOp& d) { return d.listId == listId; }))
        return;
    if (auto* rename = findQueued<RenameListOp>([&](const RenameListOp& r) { return r.listId == listId; })) {
        rename->name = name;
        return;
    }
    append(std::make_unique<RenameListOp>(listId, m_clock.now(), baseVersion, name));
}

void Outbox::deleteList(const QString& listId, qint64 baseVersion)
{
    ++m_revision;
    // Matches on listId whatever the type of operation, so an earlier delete of the same list goes
    // too and a single one ends up at the tail.
    std::erase_if(m_queue, [&](const PendingOpPtr& op) {
        const bool remove = op->listId == listId;
        if (remove)
            folded(*op, "the list is deleted");
        return remove;
    });
    append(std::make_unique<DeleteListOp>(listId, m_clock.now(), baseVersion));
}

void Outbox::renameStore(const QString& listId, const QString& name, const QString& storeId, qint64 baseVersion)
{
    ++m_revision;
    // An unsent add simply takes the new name, and the store is created under it. When the add is
    // already in flight, a separate rename with the local id is queued to follow it.
    if (auto* add = findQueued<AddStoreOp>([&](const AddStoreOp& a) { return localIdFor(a.clientId) == storeId; })) {
        add->name = name;
        return;
    }
    if (auto* rename = findQueued<RenameStoreOp>([&](const RenameStoreOp& r) { return r.storeId == storeId; })) {
        rename->name = name;
        return;
    }
    append(std::make_unique<RenameStoreOp>(listId, m_clock.now(), storeId, baseVersion, name));
}

void Outbox::deleteStore(const QString& listId, const QString& storeId, qint64 baseVersion)
{
    ++m_revision;
    removeQueued<RenameStoreOp>([&](const RenameStoreOp& r) { return r.storeId == storeId; }, "the store is deleted");
    const auto add = std::find_if(m_queue.begin(), m_queue.end(), [&](const PendingOpPtr& op) {
        const auto* a = dynamic_cast<const AddStoreOp*>(op.get());
        return a && localIdFor(a->clientId) == storeId;
    });
    if (add != m_queue.end()) {
        folded(**add, "the store is deleted before it was sent");
        m_queue.erase(add);
        // The section ids must be collected before the removal below, because they are derived
        // from the adds that it drops. A store with two unsent sections gives a set of three ids.
        QSet<QString> gone{storeId};
        for (const auto& op : m_queue) {
            if (const auto* section = dynamic_cast<const AddSectionOp*>(op.get()); section && section->storeId == storeId)
                gone.insert(localIdFor(section->clientId));
        }
        removeQueued<AddSectionOp>([&](const AddSectionOp& s) { return s.storeId == storeId; },
                                   "the store is deleted before it was sent");
        unplace(gone);
        return;
    }
    append(std::make_unique<DeleteStoreOp>(listId, m_clock.now(), storeId, baseVersion));
}

void Outbox::unplace(const QSet<QString>& localIds)
{
    // The service will never know these ids: an update that moves an item there
    // moves it to no store and no section instead (which is what the screens show
    // for it already), and keeps its other changes.
    const auto named = [&](const std::optional<QString>& id) { return id && localIds.contains(*id); };
    for (const auto& op : m_queue) {
        auto* update = dynamic_cast<UpdateItemOp*>(op.get());
        // One match clears both ids. The caller's set holds a store together with its own unsent
        // sections, so a placement naming one of them has no other place left to keep.
        if (update && update->placement && (named(update->placement->storeId) || named(update->placement->sectionId)))
            update->placement = ItemPlacement{std::nullopt, std::nullopt};
    }
}

void Outbox::renameSection(const QString& listId, const QString& name, const QString& sectionId, qint64 baseVersion)
{
    ++m_revision;
    // Folds as renameStore does: into the unsent add first, then into a queued rename, and only
    // then as a new operation.
    if (auto* add =
            findQueued<AddSectionOp>([&](const AddSectionOp& a) { return localIdFor(a.clientId) == sectionId; })) {
        add->name = name;
        return;
    }
    if (auto* rename =
            findQueued<RenameSectionOp>([&](const RenameSectionOp& r) { return r.sectionId == sectionId; })) {
        rename->name = name;
        return;
    }
    append(std::make_unique<RenameSectionOp>(listId, m_clock.now(), sectionId, baseVersion, name));
}

PendingOp* Outbox::takeNext()
{
    // The caller must have finished or requeued the previous operation, since taking a new one
    // replaces it without a report. With an empty queue the slot is left as it was.
    ++m_revision;
    if (m_queue.empty())
        return nullptr;
    m_inFlight = std::move(m_queue.front());
    // The move left an empty pointer at the front, and the other loops dereference every entry, so
    // it has to go at once.
    m_queue.erase(m_queue.begin());
    return m_inFlight.get();
}

void Outbox::finishInFlight()
{
    ++m_revision;
    // Reports nothing to the observer; the one outcome this class reports itself is Folded.
    m_inFlight.reset();
}

void Outbox::requeueInFlight()
{
    ++m_revision;
    if (m_inFlight)
        m_queue.insert(m_queue.begin(), std::move(m_inFlight));
    m_inFlight.reset();
    // Edits made during the send could not fold into the operation in flight. If a rename of an
    // item at version 4 comes back and a check mark at version 4 was queued meanwhile, this makes
    // them one update again.
    mergeQueuedUpdates();
}

void Outbox::prepend(PendingOpPtr op)
{
    ++m_revision;
    // Placed ahead of all waiting operations, with no merging and no report.
    m_queue.insert(m_queue.begin(), std::move(op));
}

void Outbox::restore(const std::vector<std::shared_ptr<const PendingOp>>& ops)
{
    ++m_revision;
    m_inFlight.reset();
    m_queue.clear();
    m_queue.reserve(ops.size());
    // Clones keep the caller's snapshot apart from later folding. In a snapshot from copyAll the
    // operation that was in flight comes first, so it returns as the head of the queue.
    for (const auto& op : ops)
        m_queue.push_back(op->clone());
}

void Outbox::resolveLocalId(const QString& localId, const QString& serverId, qint64 version)
{
    ++m_revision;
    // The version moves along with the id because an operation made on an unsent record has no
    // valid version from the service yet. A null baseVersion rewrites the id alone.
    const auto rewrite = [&](QString& id, qint64* baseVersion) {
        if (id != localId)
            return;
        id = serverId;
        if (baseVersion)
            *baseVersion = version;
    };
    // A placement refers to a store or section without a version of it, so only the id changes. An
    // absent id compares unequal and stays absent.
    const auto rewritePlacementId = [&](std::optional<QString>& id) {
        if (id == localId)
            id = serverId;
    };
    for (const auto& op : m_queue) {
        if (auto* item = dynamic_cast<ItemOp*>(op.get())) {
            rewrite(item->itemId, &item->baseVersion);
            if (auto* update = dynamic_cast<UpdateItemOp*>(item); update && update->placement) {
                rewritePlacementId(update->placement->storeId);
                rewritePlacementId(update->placement->sectionId);
            }
        } else if (auto* renameSection = dynamic_cast<RenameSectionOp*>(op.get())) {
            rewrite(renameSection->sectionId, &renameSection->baseVersion);
        } else if (auto* deleteStore = dynamic_cast<DeleteStoreOp*>(op.get())) {
            rewrite(deleteStore->storeId, &deleteStore->baseVersion);
        } else if (auto* renameStore = dynamic_cast<RenameStoreOp*>(op.get())) {
            rewrite(renameStore->storeId, &renameStore->baseVersion);
        } else if (auto* addSection = dynamic_cast<AddSectionOp*>(op.get())) {
            // The section is itself still to be added and names the store just as its parent, so
            // there is no base version to set.
            rewrite(addSection->storeId, nullptr);
        }
    }
}

void Outbox::advanceVersion(const QString& itemId, qint64 from, qint64 to)
{
    ++m_revision;
    for (const auto& op : m_queue) {
        // Only operations based on exactly the old version move on. From 4 to 5, a waiting move at
        // 4 becomes 5, while an operation at 3 keeps 3.
        if (auto* item = dynamic_cast<ItemOp*>(op.get()); item && item->itemId == itemId && item->baseVersion == from)
            item->baseVersion = to;
    }
}

void Outbox::advanceListVersion(const QString& listId, qint64 from, qint64 to)
{
    ++m_revision;
    for (const auto& op : m_queue) {
        // Operations of other kinds carry a listId as well, so the cast is needed to pick those
        // whose base version is the list's.
        if (auto* list = dynamic_cast<ListOp*>(op.get()); list && list->listId == listId && list->baseVersion == from)
            list->baseVersion = to;
    }
}

void Outbox::advanceStoreVersion(const QString& storeId, qint64 from, qint64 to)
{
    ++m_revision;
    for (const auto& op : m_queue) {
        auto* rename = dynamic_cast<RenameStoreOp*>(op.get());
        if (rename && rename->storeId == storeId && rename->baseVersion == from)
            rename->baseVersion = to;
    }
}

void Outbox::advanceSectionVersion(const QString& sectionId, qint64 from, qint64 to)
{
    ++m_revision;
    for (const auto& op : m_queue) {
        auto* rename = dynamic_cast<RenameSectionOp*>(op.get());
        if (rename && rename->sectionId == sectionId && rename->baseVersion == from)
            rename->baseVersion = to;
    }
}

namespace {

/// Folds `later` into `earlier` when both are updates or renames of the same target
/// made against the same base version; true when `later` can go.
bool mergeInto(PendingOp& earlier, const PendingOp& later)
{
    // Equal base versions are required because the merged operation can carry only one. Fields
    // absent in the later update leave the earlier ones alone, and the earlier operation keeps its
    // own time.
    if (auto* a = dynamic_cast<UpdateItemOp*>(&earlier)) {
        const auto* b = dynamic_cast<const UpdateItemOp*>(&later);
        if (!b || a->itemId != b->itemId || a->baseVersion != b->baseVersion)
            return false;
        if (b->name)
            a->name = b->name;
        if (b->notes)
            a->notes = b->notes;
        if (b->checked)
            a->checked = b->checked;
        if (b->placement)
            a->placement = b->placement;
        return true;
    }
    if (auto* a = dynamic_cast<RenameListOp*>(&earlier)) {
        const auto* b = dynamic_cast<const RenameListOp*>(&later);
        if (!b || a->listId != b->listId || a->baseVersion != b->baseVersion)
            return false;
        a->name = b->name;
        return true;
    }
    if (auto* a = dynamic_cast<RenameStoreOp*>(&earlier)) {
        const auto* b = dynamic_cast<const RenameStoreOp*>(&later);
        if (!b || a->storeId != b->storeId || a->baseVersion != b->baseVersion)
            return false;
        a->name = b->name;
        return true;
    }
    if (auto* a = dynamic_cast<RenameSectionOp*>(&earlier)) {
        const auto* b = dynamic_cast<const RenameSectionOp*>(&later);
        if (!b || a->sectionId != b->sectionId || a->baseVersion != b->baseVersion)
            return false;
        a->name = b->name;
        return true;
    }
    // Adds, deletes and moves have no branch above and are left as they are.
    return false;
}

} // namespace

void Outbox::mergeQueuedUpdates()
{
    for (size_t i = 0; i < m_queue.size(); ++i) {
        // Going down from the tail, an erase at j shifts only entries already compared with i. The
        // subtraction cannot wrap, as the outer condition guarantees at least one entry.
        for (size_t j = m_queue.size() - 1; j > i; --j) {
            if (mergeInto(*m_queue[i], *m_queue[j])) {
                // Reported before the erase destroys it; the observer hears of the operation that
                // goes, not of the one that took in its changes.
                folded(*m_queue[j], "merged into an earlier change of the same record");
                m_queue.erase(m_queue.begin() + std::ptrdiff_t(j));
            }
        }
    }
}
