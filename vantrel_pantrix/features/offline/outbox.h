#pragma once

#include "vantrel_pantrix/features/offline/operation_observer.h"
#include "vantrel_pantrix/features/offline/pending_op.h"

#include <QSet>

#include <memory>
#include <vector>

class Clock;

/// The fields of an item update; a field left out is not changed.
struct ItemUpdate {
    std::optional<bool> checked = std::nullopt;
    std::optional<QString> name = std::nullopt;
    std::optional<QString> notes = std::nullopt;
    std::optional<ItemPlacement> placement = std::nullopt;
};

/// The ordered queue of one user's pending operations. New edits are folded into
/// queued ones where the service's work stays the same: one queued update per item,
/// one queued rename per list, store or section, and nothing at all for a record
/// created and deleted before it was sent. The operation in flight is never touched
/// by folding, merging or rewriting.
class Outbox {
public:
    explicit Outbox(const Clock& clock);
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    const std::vector<PendingOpPtr>& queue() const { return m_queue; }
    PendingOp* inFlight() const { return m_inFlight.get(); }
    /// The in-flight operation (if any) followed by the queue; valid until the next change.
    std::vector<const PendingOp*> all() const;
    /// Copies of `all`, for a snapshot that must not change with the outbox.
    std::vector<std::shared_ptr<const PendingOp>> copyAll() const;
    bool isEmpty() const { return !m_inFlight && m_queue.empty(); }
    /// Changes with every call that may change the operations.
    quint64 revision() const { return m_revision; }
    /// Told of every operation appended, and of those a later edit folds away; null for none.
    void setObserver(OperationObserver* observer) { m_observer = observer; }
    OperationObserver* observer() const { return m_observer; }

    // Appending and folding edits.
    void addItem(const QString& clientId, const QString& listId, const QString& name);
    void addStore(const QString& clientId, const QString& listId, const QString& name);
    void addSection(const QString& clientId, const QString& listId, const QString& name, const QString& storeId);
    void updateItem(const QString& itemId, const QString& listId, qint64 baseVersion, const ItemUpdate& update);
    void deleteItem(const QString& itemId, const QString& listId, qint64 baseVersion);
    void moveToList(const QString& itemId, const QString& listId, const QString& name,
                    const std::optional<QString>& notes, const QString& targetListId, qint64 baseVersion);
    void renameList(const QString& listId, const QString& name, qint64 baseVersion);
    void deleteList(const QString& listId, qint64 baseVersion);
    void renameStore(const QString& listId, const QString& name, const QString& storeId, qint64 baseVersion);
    void deleteStore(const QString& listId, const QString& storeId, qint64 baseVersion);
    void renameSection(const QString& listId, const QString& name, const QString& sectionId, qint64 baseVersion);

    // Serving the push loop.
    /// Moves the head of the queue in flight and returns it; null when the queue is empty.
    PendingOp* takeNext();
    /// Drops the in-flight operation (done or refused).
    void finishInFlight();
    /// Puts the in-flight operation back at the head and merges it with what was queued meanwhile.
    void requeueInFlight();
    void prepend(PendingOpPtr op);
    /// Replaces everything with copies of `ops`; nothing is in flight afterwards.
    void restore(const std::vector<std::shared_ptr<const PendingOp>>& ops);
    /// After the service stored an add: queued references to `localId` name `serverId`.
    void resolveLocalId(const QString& localId, const QString& serverId, qint64 version);
    void advanceVersion(const QString& itemId, qint64 from, qint64 to);
    void advanceListVersion(const QString& listId, qint64 from, qint64 to);
    void advanceStoreVersion(const QString& storeId, qint64 from, qint64 to);
    void advanceSectionVersion(const QString& sectionId, qint64 from, qint64 to);

private:
    template <typename Op, typename Pred>
    Op* findQueued(Pred pred) const;
    template <typename Op, typename Pred>
    void removeQueued(Pred pred, const char* rule);
    void append(PendingOpPtr op);
    void mergeQueuedUpdates();
    /// Queued placements naming any of these local ids (records whose add left the
    /// queue unsent) become no store and no section.
    void unplace(const QSet<QString>& localIds);
    void folded(const PendingOp& op, const char* rule) const;

    const Clock& m_clock;
    std::vector<PendingOpPtr> m_queue;
    PendingOpPtr m_inFlight;
    OperationObserver* m_observer = nullptr;
    quint64 m_revision = 0;
};
