#pragma once

#include <QMetaType>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

/// What a reorder entry stands for.
enum class ReorderKind { Store, Section, Item };

/// One reorderable thing on the list screen: entries of equal scope are
/// ordered against each other.
struct ReorderItem {
    QString id;
    QString scope;
    QString name;
    ReorderKind kind = ReorderKind::Item;

    bool operator==(const ReorderItem&) const = default;
};

/// A slot that a dragged entry can land on, above or below.
class ReorderTarget {
public:
    virtual ~ReorderTarget() = default;
    virtual ReorderItem item() const = 0;
    /// The slot's rectangle in window coordinates; none while not laid out or not attached.
    virtual std::optional<QRectF> globalRect() const = 0;
    /// none: no bar; true: bar on the top edge; false: bar on the bottom edge.
    virtual void setDropEdge(std::optional<bool> edge) = 0;
};

/// Where reorder slots register, in registration order.
class ReorderRegistry {
public:
    virtual ~ReorderRegistry() = default;
    virtual void registerReorder(ReorderTarget* target) = 0;
    virtual void unregisterReorder(ReorderTarget* target) = 0;
};

/// The card drawn above everything while something is dragged. It ignores the pointer.
class DragCard {
public:
    virtual ~DragCard() = default;
    /// Follows the pointer: the card's top-left corner is at `pointer - (24, 12)`.
    virtual void follow(QPointF pointer) = 0;
};

namespace reorder_hit {

/// Half-open containment: left <= x < right and top <= y < bottom.
inline bool contains(const QRectF& rect, QPointF p)
{
    return rect.left() <= p.x() && p.x() < rect.right() && rect.top() <= p.y() && p.y() < rect.bottom();
}

/// True when the target is laid out and the position lies above its vertical centre.
inline bool isAbove(const ReorderTarget* target, QPointF position)
{
    if (!target)
        return false;
    const auto rect = target->globalRect();
    return rect && position.y() < rect->center().y();
}

} // namespace reorder_hit

namespace drag_targets {

/// Registers a target once; a repeated registration keeps its first place.
template <typename Target>
void add(std::vector<Target*>& targets, Target* target)
{
    if (std::find(targets.begin(), targets.end(), target) == targets.end())
        targets.push_back(target);
}

/// Forgets a target, and clears `marked` when it is that target, without touching it.
template <typename Target>
void remove(std::vector<Target*>& targets, Target*& marked, Target* target)
{
    std::erase(targets, target);
    if (marked == target)
        marked = nullptr;
}

} // namespace drag_targets
