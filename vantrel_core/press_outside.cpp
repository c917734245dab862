/*
 * Watches presses through an event filter on the window that shows the item. `itemChange` moves
 * the filter whenever the item enters or leaves a window, and `eventFilter` compares the press
 * with the parent's area in scene coordinates.
 */
#include "press_outside.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTouchEvent>

PressOutside::PressOutside(QQuickItem* parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

PressOutside::~PressOutside() { watch(nullptr); }

void PressOutside::watch(QQuickWindow* window)
{
    if (watchedWindow == window)
        return;
    // The QPointer is null once the window is destroyed, so no filter is removed from a dead
    // object.
    if (watchedWindow)
        watchedWindow->removeEventFilter(this);
    watchedWindow = window;
    if (watchedWindow)
        watchedWindow->installEventFilter(this);
}

void PressOutside::itemChange(ItemChange change, const ItemChangeData& data)
{
    if (change == ItemSceneChange)
        watch(data.window);
    QQuickItem::itemChange(change, data);
}

bool PressOutside::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedWindow && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin)) {
        auto* pointerEvent = static_cast<QPointerEvent*>(event);
        QQuickItem* inside = parentItem();
        // Without a parent there is no inside, and nothing is emitted.
        if (inside && pointerEvent->pointCount() > 0) {
            const QPointF at = pointerEvent->point(0).scenePosition();
            const QRectF area = inside->mapRectToScene(QRectF(0, 0, inside->width(), inside->height()));
            if (!area.contains(at))
                emit pressedOutside();
        }
    }
    return QQuickItem::eventFilter(watched, event);
}
