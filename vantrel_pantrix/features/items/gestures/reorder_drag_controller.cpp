/*
 * Runs one reorder drag at a time. A start stores the entry and shows its card, each move marks
 * the slot under the pointer again, and a drop looks that slot up and reports the pair. Drop,
 * cancel, destruction and a new start all go through finish(), which clears the mark, the card and
 * the stored entry.
 */
#include "vantrel_pantrix/features/items/gestures/reorder_drag_controller.h"

#include "vantrel_pantrix/features/items/gestures/item_drag_card.h"

ReorderKind reorderKindFromString(const QString& kind)
{
    if (kind == QLatin1String("store"))
        return ReorderKind::Store;
    if (kind == QLatin1String("section"))
        return ReorderKind::Section;
    return ReorderKind::Item;
}

ReorderDragController::ReorderDragController(QObject* parent) : QObject(parent), pointer(&createOverlayDragCard) {}

ReorderDragController::~ReorderDragController() { finish(); }

void ReorderDragController::start(QObject* context, const QString& id, const QString& scope, const QString& name,
                                  const QString& kind, QPointF position)
{
    start(context, ReorderItem{id, scope, name, reorderKindFromString(kind)}, position);
}

void ReorderDragController::start(QObject* context, const ReorderItem& entry, QPointF position)
{
    // A drag still running is ended here without a reorder report, so its listeners get
    // draggingChanged once for the end and once for the new start.
    finish();
    draggedEntry = entry;
    pointer.begin(context, entry.name, true, cardColor, cardTextColor, position);
    emit draggingChanged();
    hover(position);
}

void ReorderDragController::move(QPointF position)
{
    if (!draggedEntry)
        return;
    pointer.moveTo(position);
    // Scrolling comes before hover(), so the slots are measured after the callback has run.
    if (onAutoScroll)
        onAutoScroll(position);
    hover(position);
}

void ReorderDragController::drop(QPointF position)
{
    // The entry, the edge and the slot's item are taken before finish(), since targetAt() finds
    // nothing once draggedEntry is reset. The callback then runs with the drag already over.
    const auto entry = draggedEntry;
    ReorderTarget* slot = targetAt(position);
    const bool above = reorder_hit::isAbove(slot, position);
    const auto slotItem = slot ? std::optional<ReorderItem>(slot->item()) : std::nullopt;
    finish();
    if (entry && slotItem && onReorder)
        onReorder(*entry, *slotItem, above);
}

void ReorderDragController::registerReorder(ReorderTarget* target) { reorderSlots.add(target); }

void ReorderDragController::unregisterReorder(ReorderTarget* target) { reorderSlots.remove(target); }

ReorderTarget* ReorderDragController::targetAt(QPointF position) const
{
    if (!draggedEntry)
        return nullptr;
    return reorderSlots.at(position, draggedEntry->id, draggedEntry->scope);
}

void ReorderDragController::hover(QPointF position)
{
    ReorderTarget* slot = targetAt(position);
    reorderSlots.mark(slot, reorder_hit::isAbove(slot, position));
}

void ReorderDragController::finish()
{
    reorderSlots.unmark();
    pointer.end();
    const bool was = draggedEntry.has_value();
    draggedEntry.reset();
    if (was)
        emit draggingChanged();
}
