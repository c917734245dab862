#pragma once

#include "vantrel_pantrix/features/items/gestures/reorder_drag_types.h"

#include <optional>
#include <vector>

/// The reorder slots registered with a drag controller, in registration order,
/// and the one whose drop-edge bar is shown.
class ReorderSlots {
public:
    /// Registers a slot once; a repeated registration keeps its first place.
    void add(ReorderTarget* target);
    /// Forgets a slot, and its mark without touching it.
    void remove(ReorderTarget* target);

    /// The scope of the slot that stands for the entry `id`; none when it has no slot.
    std::optional<QString> scopeOf(const QString& id) const;
    /// The first slot of `scope` under `position`, other than the entry `id`'s own.
    ReorderTarget* at(QPointF position, const QString& id, const QString& scope) const;

    /// Shows the bar of `target` (none: no slot) on the top edge when `above`,
    /// the bottom edge otherwise, and hides the one shown before. Nothing
    /// changes when the same slot is marked on the same edge again.
    void mark(ReorderTarget* target, bool above);
    /// Hides the shown bar; the edge it was on is still reported.
    void unmark();

    ReorderTarget* marked() const { return markedTarget; }
    bool markedAbove() const { return above; }

private:
    std::vector<ReorderTarget*> targets;
    ReorderTarget* markedTarget = nullptr;
    bool above = false;
};
