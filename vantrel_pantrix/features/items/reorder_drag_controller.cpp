/*
 * Runs one drag at a time over the registered targets and keeps the floating card and the marked
 * drop edge in step with the pointer. start and move both end in hover, which finds the target and
 * marks its edge; drop reports the result through onReorder. start, drop and the destructor all
 * use finish to return to rest. Targets are called during a drag, so each must unregister before
 * it is destroyed.
 */
#include "vantrel_pantrix/features/items/reorder_drag_controller.h"

#include "vantrel_pantrix/features/items/item_drag_card.h"

#include <algorithm>

ReorderKind reorderKindFromString(const QString& kind)
{
    if (kind == QLatin1String("store"))
        return ReorderKind::Store;
    if (kind == QLatin1String("section"))
        return ReorderKind::Section;
    // Any other string counts as an item.
    return ReorderKind::Item;
}

ReorderDragController::ReorderDragController(QObject* parent) : QObject(parent), cardFactory(&createOverlayDragCard) {}

ReorderDragController::~ReorderDragController() { finish(); }

void ReorderDragController::start(QObject* context, const QString& id, const QString& scope, const QString& name,
                                  const QString& kind, QPointF position)
{
    start(context, ReorderItem{id, scope, name, reorderKindFromString(kind)}, position);
}

void ReorderDragController::start(QObject* context, const ReorderItem& entry, QPointF position)
{
    // Ends a drag still running, so its edge mark and card go before the new entry is set.
    finish();
    draggedEntry = entry;
    lastPosition = position;
    if (cardFactory)
        card = cardFactory(context, entry.name, true, cardColor, cardTextColor);
    if (card)
        card->follow(position);
    emit draggingChanged();
    hover(position);
}

void ReorderDragController::move(QPointF position)
{
    if (!draggedEntry)
        return;
    lastPosition = position;
    if (card)
        card->follow(position);
    // Scrolls before the hit test, so hover sees targets where an immediate scroll has put them.
    if (onAutoScroll)
        onAutoScroll(position);
    hover(position);
}

void ReorderDragController::drop(QPointF position)
{
    // Entry, target and edge are read before finish, because targetAt finds nothing once
    // draggedEntry is cleared. onReorder comes last, so a callback that starts another drag meets
    // no leftover state.
    const auto entry = draggedEntry;
    ReorderTarget* slot = targetAt(position);
    const bool above = reorder_hit::isAbove(slot, position);
    const auto slotItem = slot ? std::optional<ReorderItem>(slot->item()) : std::nullopt;
    finish();
    if (entry && slotItem && onReorder)
        onReorder(*entry, *slotItem, above);
}

void ReorderDragController::registerReorder(ReorderTarget* target)
{
    if (std::find(targets.begin(), targets.end(), target) == targets.end())
        targets.push_back(target);
}

void ReorderDragController::unregisterReorder(ReorderTarget* target)
{
    std::erase(targets, target);
    // Only forgets the target, without clearing its edge, so that later calls do not reach it.
    if (hovered == target)
        hovered = nullptr;
}

ReorderTarget* ReorderDragController::targetAt(QPointF position) const
{
    if (!draggedEntry)
        return nullptr;
    for (ReorderTarget* target : targets) {
        const ReorderItem item = target->item();
        // An item cannot land on itself or in another scope.
        if (item.id == draggedEntry->id || item.scope != draggedEntry->scope)
            continue;
        const auto rect = target->globalRect();
        if (rect && reorder_hit::contains(*rect, position))
            return target;
    }
    return nullptr;
}

void ReorderDragController::hover(QPointF position)
{
    ReorderTarget* slot = targetAt(position);
    const bool above = slot ? reorder_hit::isAbove(slot, position) : false;
    if (slot == hovered && above == before)
        return;
    if (hovered)
        hovered->setDropEdge(std::nullopt);
    hovered = slot;
    before = above;
    if (hovered)
        hovered->setDropEdge(before);
}

void ReorderDragController::finish()
{
    if (hovered)
        hovered->setDropEdge(std::nullopt);
    hovered = nullptr;
    card.reset();
    // Remembered before the reset, so finish without a drag emits nothing.
    const bool was = draggedEntry.has_value();
    draggedEntry.reset();
    if (was)
        emit draggingChanged();
}
