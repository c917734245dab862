/*
 * Turns operations and their outcomes into the plain values that observers receive, so that they
 * need not know the operation classes.
 */
#include "operation_observer.h"

#include "vantrel_pantrix/features/offline/pending_op.h"

QString outcomeName(OperationOutcome outcome)
{
    switch (outcome) {
    case OperationOutcome::Applied:
        return QStringLiteral("applied");
    case OperationOutcome::AlreadyApplied:
        return QStringLiteral("already applied");
    case OperationOutcome::Dropped:
        return QStringLiteral("dropped");
    case OperationOutcome::Skipped:
        return QStringLiteral("skipped");
    case OperationOutcome::Folded:
        return QStringLiteral("folded");
    }
    // Reached only by a value outside the enumeration. Having no default case lets compilers warn
    // when a new outcome is not handled above.
    return {};
}

OperationReport OperationReport::of(const PendingOp& op)
{
    // The target starts as the list itself, which is right for renaming or deleting a list. The
    // casts below narrow it to a record; additions use their client id, as they have no service id
    // yet.
    OperationReport report{.kind = {}, .listId = op.listId, .targetId = op.listId, .at = op.at};
    // The kind is read from the operation's JSON form, so both use the same name.
    report.kind = json::toQString(op.toJson().at("type").get<std::string>());
    if (const auto* item = dynamic_cast<const ItemOp*>(&op))
        report.targetId = item->itemId;
    else if (const auto* add = dynamic_cast<const AddItemOp*>(&op))
        report.targetId = add->clientId;
    else if (const auto* addStore = dynamic_cast<const AddStoreOp*>(&op))
        report.targetId = addStore->clientId;
    else if (const auto* addSection = dynamic_cast<const AddSectionOp*>(&op))
        report.targetId = addSection->clientId;
    else if (const auto* renameStore = dynamic_cast<const RenameStoreOp*>(&op))
        report.targetId = renameStore->storeId;
    else if (const auto* deleteStore = dynamic_cast<const DeleteStoreOp*>(&op))
        report.targetId = deleteStore->storeId;
    else if (const auto* renameSection = dynamic_cast<const RenameSectionOp*>(&op))
        report.targetId = renameSection->sectionId;
    return report;
}
