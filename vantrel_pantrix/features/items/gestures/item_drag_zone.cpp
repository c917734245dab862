/*
 * Makes a Quick item a drop target by registering it with its drag controller. Changing the
 * controller moves the registration, and destruction ends it; the controller is held by a
 * QPointer, so it may be destroyed first.
 */
#include "vantrel_pantrix/features/items/gestures/item_drag_zone.h"

#include <QQuickWindow>

DropZone::DropZone(QQuickItem* parent) : QQuickItem(parent) {}

DropZone::~DropZone()
{
    if (dragController)
        dragController->unregisterDrop(this);
}

void DropZone::setController(ItemDragController* controller)
{
    if (dragController == controller)
        return;
    if (dragController)
        dragController->unregisterDrop(this);
    dragController = controller;
    if (dragController)
        dragController->registerDrop(this);
    emit controllerChanged();
}

std::optional<QRectF> DropZone::globalRect() const
{
    // Without a rectangle the controller's search passes over this zone, so hidden zones take no
    // drops.
    if (!window() || !isVisible())
        return std::nullopt;
    return mapRectToScene(QRectF(0, 0, width(), height()));
}

void DropZone::setHovered(bool hovered)
{
    if (hovered == isHovered)
        return;
    isHovered = hovered;
    emit hoveredChanged();
}

void DropZone::accept(const ListItem& item)
{
    // The C++ action runs before the signal, and both get the same item.
    if (onAccept)
        onAccept(item);
    emit dropped(QVariant::fromValue(item));
}
