#pragma once

#include "vantrel_pantrix/features/items/gestures/reorder_drag_controller.h"
#include "vantrel_pantrix/features/lists/models.h"

#include <QVariant>

/// A group that a dragged item can be dropped on.
class DropTarget {
public:
    virtual ~DropTarget() = default;
    /// The target's rectangle in window coordinates; none while not laid out or not attached.
    virtual std::optional<QRectF> globalRect() const = 0;
    /// Marks or unmarks the target as the one under the dragged item.
    virtual void setHovered(bool hovered) = 0;
    /// Hands a dropped item to the target.
    virtual void accept(const ListItem& item) = 0;
};

/// Owns the drag of one item row: a floating card follows the pointer; the
/// reorder slot of the item's own scope under the pointer, else the smallest
/// drop zone under it, is marked and gets the item on release.
class ItemDragController : public QObject, public ReorderRegistry {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
    Q_PROPERTY(QString name READ name NOTIFY draggingChanged)
    /// The dragged ListItem (invalid while idle), for drop targets that mark themselves by it.
    Q_PROPERTY(QVariant draggedItem READ draggedItemValue NOTIFY draggingChanged)
    Q_PROPERTY(QColor cardColor MEMBER cardColor)
    Q_PROPERTY(QColor cardTextColor MEMBER cardTextColor)
public:
    explicit ItemDragController(QObject* parent = nullptr);
    ~ItemDragController() override;

    void start(QObject* context, const ListItem& item, QPointF position);
    /// From QML: `item` holds a ListItem.
    Q_INVOKABLE void start(QObject* context, const QVariant& item, QPointF position);
    Q_INVOKABLE void move(QPointF position);
    Q_INVOKABLE void drop(QPointF position);
    Q_INVOKABLE void cancel() { finish(); }

    void registerDrop(DropTarget* target);
    void unregisterDrop(DropTarget* target);
    void registerReorder(ReorderTarget* target) override;
    void unregisterReorder(ReorderTarget* target) override;

    bool dragging() const { return dragged.has_value(); }
    const std::optional<ListItem>& draggedItem() const { return dragged; }
    QVariant draggedItemValue() const { return dragged ? QVariant::fromValue(*dragged) : QVariant(); }
    QString name() const { return draggedName; }
    QPointF position() const { return pointer.position(); }
    DropTarget* hoveredTarget() const { return hoveredDrop; }
    ReorderTarget* hoveredSlot() const { return reorderSlots.marked(); }
    bool hoveredBefore() const { return reorderSlots.markedAbove(); }
    bool hasCard() const { return pointer.hasCard(); }

    std::function<void(QPointF)> onAutoScroll;
    std::function<void(const ListItem& item, const ReorderItem& target, bool before)> onReorderItem;
    void setCardFactory(DragCardFactory factory) { pointer.setCardFactory(std::move(factory)); }

signals:
    void draggingChanged();

private:
    ReorderTarget* reorderAt(QPointF position) const;
    DropTarget* targetAt(QPointF position) const;
    void hover(QPointF position);
    void finish();

    std::vector<DropTarget*> drops;
    ReorderSlots reorderSlots;
    std::optional<ListItem> dragged;
    QString draggedName;
    DropTarget* hoveredDrop = nullptr;
    DragPointer pointer;
    QColor cardColor{0xe6, 0xe0, 0xe9};
    QColor cardTextColor{0x1d, 0x1b, 0x20};
};
