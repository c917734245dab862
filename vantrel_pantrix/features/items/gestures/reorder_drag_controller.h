/*
 * Declares the controller that QML and C++ callers drive with start, then moves, then drop or
 * cancel. Slots enter through the ReorderRegistry interface, ReorderSlots finds and marks the one
 * under the pointer, and DragPointer handles the card. The optional draggedEntry is the one record
 * of whether a drag runs.
 */
#pragma once

#include "vantrel_pantrix/features/items/gestures/drag_pointer.h"
#include "vantrel_pantrix/features/items/gestures/reorder_drag_slots.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

/// Drags store and section headers among the slots of their own scope and
/// reports the drop (moved entry, target entry, before).
class ReorderDragController : public QObject, public ReorderRegistry {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
    Q_PROPERTY(QColor cardColor MEMBER cardColor)
    Q_PROPERTY(QColor cardTextColor MEMBER cardTextColor)
public:
    explicit ReorderDragController(QObject* parent = nullptr);
    ~ReorderDragController() override;

    void start(QObject* context, const ReorderItem& entry, QPointF position);
    Q_INVOKABLE void move(QPointF position);
    Q_INVOKABLE void drop(QPointF position);
    // Ends the drag without calling onReorder; with no drag running it emits nothing.
    Q_INVOKABLE void cancel() { finish(); }

    /// From QML: kind is "store", "section" or "item".
    Q_INVOKABLE void start(QObject* context, const QString& id, const QString& scope, const QString& name,
                           const QString& kind, QPointF position);

    void registerReorder(ReorderTarget* target) override;
    void unregisterReorder(ReorderTarget* target) override;

    bool dragging() const { return draggedEntry.has_value(); }
    std::optional<ReorderItem> dragged() const { return draggedEntry; }
    QPointF position() const { return pointer.position(); }
    ReorderTarget* hoveredSlot() const { return reorderSlots.marked(); }
    // Has a meaning only while hoveredSlot() is not null, because the last edge survives the end
    // of a drag.
    bool hoveredBefore() const { return reorderSlots.markedAbove(); }
    bool hasCard() const { return pointer.hasCard(); }

    // Both callbacks may stay empty; move() and drop() test them before calling.
    std::function<void(QPointF)> onAutoScroll;
    std::function<void(const ReorderItem& moved, const ReorderItem& target, bool before)> onReorder;
    void setCardFactory(DragCardFactory factory) { pointer.setCardFactory(std::move(factory)); }

signals:
    void draggingChanged();

private:
    ReorderTarget* targetAt(QPointF position) const;
    void hover(QPointF position);
    void finish();

    ReorderSlots reorderSlots;
    // Holds a value from start() until finish(); without one, move() returns early and drop()
    // reports nothing.
    std::optional<ReorderItem> draggedEntry;
    DragPointer pointer;
    QColor cardColor{0xe6, 0xe0, 0xe9};
    QColor cardTextColor{0x1d, 0x1b, 0x20};
};

/// Reads the QML spelling of a kind ("store", "section", anything else is an item).
ReorderKind reorderKindFromString(const QString& kind);
