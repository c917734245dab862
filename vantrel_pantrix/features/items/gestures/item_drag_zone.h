#pragma once

#include "vantrel_pantrix/features/items/gestures/item_drag_controller.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

/// A group that takes dropped items. It registers with its controller while it
/// exists and measures its rectangle in window coordinates on every question.
class DropZone : public QQuickItem, public DropTarget {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ItemDragController* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(bool hovered READ hovered NOTIFY hoveredChanged)
public:
    explicit DropZone(QQuickItem* parent = nullptr);
    ~DropZone() override;

    ItemDragController* controller() const { return dragController; }
    void setController(ItemDragController* controller);
    bool hovered() const { return isHovered; }

    std::optional<QRectF> globalRect() const override;
    void setHovered(bool hovered) override;
    void accept(const ListItem& item) override;

    /// The drop action, for C++ owners; QML listens to `dropped`.
    std::function<void(const ListItem&)> onAccept;

signals:
    void controllerChanged();
    void hoveredChanged();
    /// An item was dropped here; `item` holds the ListItem.
    void dropped(const QVariant& item);

private:
    QPointer<ItemDragController> dragController;
    bool isHovered = false;
};
