/*
 * Keeps the registered slots as plain pointers and finds the one a dragged entry would land on.
 * Lookup and marking are separate steps, and a slot must be removed before it is destroyed,
 * because later calls dereference both the list and the mark.
 */
#include "vantrel_pantrix/features/items/gestures/reorder_drag_slots.h"

#include <algorithm>

void ReorderSlots::add(ReorderTarget* target) { drag_targets::add(targets, target); }

void ReorderSlots::remove(ReorderTarget* target) { drag_targets::remove(targets, markedTarget, target); }

std::optional<QString> ReorderSlots::scopeOf(const QString& id) const
{
    const auto own =
        std::find_if(targets.begin(), targets.end(), [&](const ReorderTarget* t) { return t->item().id == id; });
    if (own == targets.end())
        return std::nullopt;
    return (*own)->item().scope;
}

ReorderTarget* ReorderSlots::at(QPointF position, const QString& id, const QString& scope) const
{
    for (ReorderTarget* target : targets) {
        const ReorderItem item = target->item();
        if (item.id == id || item.scope != scope)
            continue;
        // Measured on each lookup, so scrolling during a drag is taken into account; a slot
        // without a rectangle is passed over.
        const auto rect = target->globalRect();
        if (rect && reorder_hit::contains(*rect, position))
            return target;
    }
    return nullptr;
}

void ReorderSlots::mark(ReorderTarget* target, bool edgeAbove)
{
    if (target == markedTarget && edgeAbove == above)
        return;
    // When only the edge changes, the same slot is cleared first and then marked again.
    if (markedTarget)
        markedTarget->setDropEdge(std::nullopt);
    markedTarget = target;
    above = edgeAbove;
    if (markedTarget)
        markedTarget->setDropEdge(above);
}

void ReorderSlots::unmark()
{
    if (markedTarget)
        markedTarget->setDropEdge(std::nullopt);
    markedTarget = nullptr;
}
