/*
 * Runs one drag of a list item: it holds a copy of the item, moves a card with the pointer and
 * highlights what lies beneath. Targets register themselves as raw pointers that are not owned
 * here, so each must unregister before it is destroyed. Every start and move ends in a hit test in
 * which a reorder slot wins over a drop target. A drop repeats that test at the release point,
 * clears the drag and then hands over the item.
 */
#include "vantrel_pantrix/features/items/item_drag_controller.h"

#include "vantrel_pantrix/features/items/item_drag_card.h"

#include <algorithm>

ItemDragController::ItemDragController(QObject* parent) : QObject(parent), cardFactory(&createOverlayDragCard) {}

ItemDragController::~ItemDragController() { finish(); }

void ItemDragController::start(QObject* context, const QVariant& item, QPointF position)
{
    if (item.canConvert<ListItem>())
        start(context, item.value<ListItem>(), position);
}

void ItemDragController::start(QObject* context, const ListItem& item, QPointF position)
{
    // Ends a drag still in progress, so its highlight and card go first; listeners then get
    // draggingChanged twice, for the end and for the new start.
    finish();
    dragged = item;
    draggedName = item.name;
    lastPosition = position;
    if (cardFactory)
        card = cardFactory(context, item.name, false, cardColor, cardTextColor);
    if (card)
        card->follow(position);
    emit draggingChanged();
    hover(position);
}

void ItemDragController::move(QPointF position)
{
    if (!dragged)
        return;
    lastPosition = position;
    if (card)
        card->follow(position);
    // Scrolling comes before the hit test because hover reads the targets' rectangles afresh, so
    // the highlight matches what the callback has moved.
    if (onAutoScroll)
        onAutoScroll(position);
    hover(position);
}

void ItemDragController::drop(QPointF position)
{
    // Copied because finish() resets the dragged item, while reorderAt() still needs it set; hence
    // the lookup first, finish() next and the callback last, when the drag state is already clear.
    const auto item = dragged;
    if (ReorderTarget* slot = item ? reorderAt(position) : nullptr) {
        const bool above = reorder_hit::isAbove(slot, position);
        const ReorderItem target = slot->item();
        finish();
        if (onReorderItem)
            onReorderItem(*item, target, above);
        return;
    }
    DropTarget* target = targetAt(position);
    finish();
    if (item && target)
        target->accept(*item);
}

void ItemDragController::registerDrop(DropTarget* target)
{
    if (std::find(drops.begin(), drops.end(), target) == drops.end())
        drops.push_back(target);
}

void ItemDragController::unregisterDrop(DropTarget* target)
{
    std::erase(drops, target);
    // Forgotten without a call to the target, so that a later hover() or finish() can't reach a
    // pointer that has gone.
    if (hoveredDrop == target)
        hoveredDrop = nullptr;
}

void ItemDragController::registerReorder(ReorderTarget* target)
{
    if (std::find(reorders.begin(), reorders.end(), target) == reorders.end())
        reorders.push_back(target);
}

void ItemDragController::unregisterReorder(ReorderTarget* target)
{
    std::erase(reorders, target);
    if (hoveredReorder == target)
        hoveredReorder = nullptr;
}

ReorderTarget* ItemDragController::reorderAt(QPointF position) const
{
    if (!dragged)
        return nullptr;
    // The dragged item's own row supplies the scope; if that row is not registered, no slot is
    // offered and the drop targets decide.
    const auto own = std::find_if(reorders.begin(), reorders.end(),
                                  [&](const ReorderTarget* t) { return t->item().id == dragged->id; });
    if (own == reorders.end())
        return nullptr;
    const QString scope = (*own)->item().scope;
    for (ReorderTarget* target : reorders) {
        const ReorderItem item = target->item();
        if (item.id == dragged->id || item.scope != scope)
            continue;
        const auto rect = target->globalRect();
        if (rect && reorder_hit::contains(*rect, position))
            return target;
    }
    return nullptr;
}

DropTarget* ItemDragController::targetAt(QPointF position) const
{
    DropTarget* best = nullptr;
    double bestArea = 0;
    for (DropTarget* target : drops) {
        const auto rect = target->globalRect();
        if (!rect || !reorder_hit::contains(*rect, position))
            continue;
        const double area = rect->width() * rect->height();
        // The smallest rectangle wins, so a nested target beats its container: 100 x 40 (4,000) is
        // chosen over 400 x 600 (240,000). On equal areas the one registered first stays.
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
        if (hoveredReorder)
            hoveredReorder->setDropEdge(std::nullopt);
        hoveredReorder = nullptr;
        DropTarget* target = targetAt(position);
        if (target != hoveredDrop) {
            if (hoveredDrop)
                hoveredDrop->setHovered(false);
            if (target)
                target->setHovered(true);
            hoveredDrop = target;
        }
        return;
    }
    if (hoveredDrop)
        hoveredDrop->setHovered(false);
    hoveredDrop = nullptr;
    const bool above = reorder_hit::isAbove(slot, position);
    // The edge also changes within one slot when the pointer crosses from its upper to its lower
    // part; `before` means something only while hoveredReorder is set.
    if (slot != hoveredReorder || above != before) {
        if (hoveredReorder)
            hoveredReorder->setDropEdge(std::nullopt);
        slot->setDropEdge(above);
        hoveredReorder = slot;
        before = above;
    }
}

void ItemDragController::finish()
{
    if (hoveredDrop)
        hoveredDrop->setHovered(false);
    hoveredDrop = nullptr;
    if (hoveredReorder)
        hoveredReorder->setDropEdge(std::nullopt);
    hoveredReorder = nullptr;
    card.reset();
    // Remembered before the reset, so that finishing with no drag running emits nothing.
    const bool was = dragged.has_value();
    dragged.reset();
    draggedName.clear();
    if (was)
        emit draggingChanged();
}
