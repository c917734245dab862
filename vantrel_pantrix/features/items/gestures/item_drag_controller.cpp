/*
 * Runs the drag of one item from start through move to drop or cancel. Every start and move goes
 * through hover, which looks for a reorder slot first and for a drop zone second, and keeps at
 * most one of the two marked. A drop searches again at the release position rather than trusting
 * the marks. Each way out goes through finish, which removes marks and card and clears the item,
 * so what a drop still needs is copied beforehand.
 */
#include "vantrel_pantrix/features/items/gestures/item_drag_controller.h"

#include "vantrel_pantrix/features/items/gestures/item_drag_card.h"

ItemDragController::ItemDragController(QObject* parent) : QObject(parent), pointer(&createOverlayDragCard) {}

ItemDragController::~ItemDragController() { finish(); }

void ItemDragController::start(QObject* context, const QVariant& item, QPointF position)
{
    // A variant that holds no ListItem is ignored, and a drag already running goes on.
    if (item.canConvert<ListItem>())
        start(context, item.value<ListItem>(), position);
}

void ItemDragController::start(QObject* context, const ListItem& item, QPointF position)
{
    // A drag still running is ended first, so its marks and card do not stay behind.
    finish();
    dragged = item;
    draggedName = item.name;
    pointer.begin(context, item.name, false, cardColor, cardTextColor, position);
    emit draggingChanged();
    // Marks what already lies under the pointer, without waiting for the first move.
    hover(position);
}

void ItemDragController::move(QPointF position)
{
    if (!dragged)
        return;
    pointer.moveTo(position);
    if (onAutoScroll)
        onAutoScroll(position);
    // Comes after the scroll callback, so rectangles are measured once it has run.
    hover(position);
}

void ItemDragController::drop(QPointF position)
{
    // A copy, because finish clears dragged before the item is handed over.
    const auto item = dragged;
    if (ReorderTarget* slot = item ? reorderAt(position) : nullptr) {
        const bool above = reorder_hit::isAbove(slot, position);
        // The side and the target item are read before finish and the callback, which may change
        // the rows behind the slot.
        const ReorderItem target = slot->item();
        finish();
        if (onReorderItem)
            onReorderItem(*item, target, above);
        return;
    }
    DropTarget* target = targetAt(position);
    // Marks are gone and dragging is false by the time the target gets the item.
    finish();
    if (item && target)
        target->accept(*item);
}

void ItemDragController::registerDrop(DropTarget* target) { drag_targets::add(drops, target); }

void ItemDragController::unregisterDrop(DropTarget* target) { drag_targets::remove(drops, hoveredDrop, target); }

void ItemDragController::registerReorder(ReorderTarget* target) { reorderSlots.add(target); }

void ItemDragController::unregisterReorder(ReorderTarget* target) { reorderSlots.remove(target); }

ReorderTarget* ItemDragController::reorderAt(QPointF position) const
{
    if (!dragged)
        return nullptr;
    // Only the slots of the scope the item's own slot is in take it.
    const auto scope = reorderSlots.scopeOf(dragged->id);
    return scope ? reorderSlots.at(position, dragged->id, *scope) : nullptr;
}

DropTarget* ItemDragController::targetAt(QPointF position) const
{
    DropTarget* best = nullptr;
    double bestArea = 0;
    for (DropTarget* target : drops) {
        const auto rect = target->globalRect();
        if (!rect || !reorder_hit::contains(*rect, position))
            continue;
        // Nested zones both contain the pointer, and the smaller one wins: a 200 by 50 zone
        // (10000) beats the 200 by 300 zone (60000) around it. With equal areas the earlier entry
        // in drops stays.
        const double area = rect->width() * rect->height();
        if (!best || area < bestArea) {
            best = target;
            bestArea = area;
        }
    }
    return best;
}

void ItemDragController::hover(QPointF position)
{
    ReorderTarget* slot = reorderAt(position);
    if (!slot) {
        reorderSlots.unmark();
        DropTarget* target = targetAt(position);
        // Targets hear of a change only, not of each move within the same zone.
        if (target != hoveredDrop) {
            if (hoveredDrop)
                hoveredDrop->setHovered(false);
            if (target)
                target->setHovered(true);
            hoveredDrop = target;
        }
        return;
    }
    // A slot takes precedence, so a zone marked earlier loses its mark.
    if (hoveredDrop)
        hoveredDrop->setHovered(false);
    hoveredDrop = nullptr;
    reorderSlots.mark(slot, reorder_hit::isAbove(slot, position));
}

void ItemDragController::finish()
{
    if (hoveredDrop)
        hoveredDrop->setHovered(false);
    hoveredDrop = nullptr;
    reorderSlots.unmark();
    pointer.end();
    // Remembered so that the signal goes out after the state is cleared, and not at all when no
    // drag was running.
    const bool was = dragged.has_value();
    dragged.reset();
    draggedName.clear();
    if (was)
        emit draggingChanged();
}
