#pragma once

#include "vantrel_core/platform/utc_time.h"

#include <QString>

class PendingOp;

/// What became of a pending operation once it left the outbox for good.
enum class OperationOutcome {
    /// The service applied it.
    Applied,
    /// The service refused it, but already held what it asked for; dropped without a notice.
    AlreadyApplied,
    /// The service refused it and the edit is lost; the detail is the notice shown.
    Dropped,
    /// Not sent: a rule of the push made it needless (its record never reached the
    /// service, its list is being deleted). The detail names the rule, or is the
    /// notice shown when the user is told.
    Skipped,
    /// Removed from the queue by a later edit that made it needless, or merged into
    /// an earlier operation on the same record. The detail names the rule.
    Folded,
};

/// Text form of an outcome, for logs and tools.
QString outcomeName(OperationOutcome outcome);

/// An operation as an observer sees it: a copy of what identifies it, never the
/// operation itself (the outbox rewrites and drops those).
struct OperationReport {
    /// The operation's "type" tag ("add", "update", "deleteStore", ...).
    QString kind;
    QString listId;
    /// The record it acts on: the client id of an add, else the item, store or
    /// section id, or the list id for list operations.
    QString targetId;
    /// When it was created (moved on when a later edit of the item was folded in).
    UtcTime at;

    static OperationReport of(const PendingOp& op);
};

/// What the app did with an operation the service refused.
enum class RefusalAction {
    /// The edit is lost (the notice says so).
    Dropped,
    /// The service already held what it asked for: nothing is lost.
    AlreadyApplied,
    /// The service could not be asked what to do: the edit waits at the head
    /// of the queue for the next sync.
    PutBack,
};

/// An operation the service refused, in words a person reads.
struct RefusalReport {
    OperationReport op;
    /// The edit in words with its list (`Rename "Milk" to "Oat milk" in Weekly shop`),
    /// from the names before the refusal.
    QString edit;
    QString listName;
    int status = 0;
    /// The service's sentence for the refusal.
    QString reason;
    RefusalAction action = RefusalAction::Dropped;
    /// The list (or every list, for an edit of a whole list) was fetched anew.
    bool refreshed = false;
    /// The notice shown, if any.
    QString notice;
};

/// Told about every operation that enters or leaves an outbox. Calls come on the
/// engine's event loop, in the middle of its work: an observer must not call back
/// into the engine.
class OperationObserver {
public:
    virtual ~OperationObserver() = default;
    /// A new operation was appended to the queue (a later edit folded into a
    /// queued operation adds none).
    virtual void operationQueued(const OperationReport& op) = 0;
    /// The operation left the outbox for good; it is never sent again.
    virtual void operationSettled(const OperationReport& op, OperationOutcome outcome, const QString& detail) = 0;
    /// The service refused the operation; told after the app decided what to do.
    virtual void operationRefused(const RefusalReport& refusal) { (void)refusal; }
};
