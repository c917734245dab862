#pragma once

#include "vantrel_pantrix/features/items/gestures/item_gesture_logic.h"

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class SwipeBackground;

/// The gesture handler of an item row or a group header. It covers the row;
/// presses that no child takes (optionally only inside `handle`) start a
/// gesture: a horizontal swipe that deletes once released past the arm
/// distance, a drag (signals dragStart/dragMove/dragEnd/dragCancel with window
/// positions), or a touch held still that asks for the context menu (`hold`).
/// The row's content binds its x to `offset`.
class ItemGesture : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool swipeEnabled READ swipeEnabled WRITE setSwipeEnabled NOTIFY swipeEnabledChanged)
    Q_PROPERTY(bool dragEnabled READ dragEnabled WRITE setDragEnabled NOTIFY dragEnabledChanged)
    Q_PROPERTY(QQuickItem* handle READ handle WRITE setHandle NOTIFY handleChanged)
    Q_PROPERTY(qreal offset READ offset NOTIFY stateChanged)
    Q_PROPERTY(bool armed READ armed NOTIFY stateChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY stateChanged)
    Q_PROPERTY(bool removed READ removed NOTIFY stateChanged)
    Q_PROPERTY(qreal armDistance READ armDistance NOTIFY stateChanged)
    Q_PROPERTY(QColor errorColor READ errorColor WRITE setErrorColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor onErrorColor READ onErrorColor WRITE setOnErrorColor NOTIFY colorsChanged)
public:
    explicit ItemGesture(QQuickItem* parent = nullptr);
    ~ItemGesture() override;

    /// Tests give a fake clock; the system clock otherwise.
    void setClock(Clock& clock);

    bool swipeEnabled() const { return swipe; }
    bool dragEnabled() const { return drag; }
    QQuickItem* handle() const { return handleItem; }
    qreal offset() const { return logic->offset(); }
    bool armed() const { return logic->armed(); }
    bool dragging() const { return logic->dragging(); }
    bool removed() const { return logic->removed(); }
    qreal armDistance() const { return logic->armDistance(); }
    QColor errorColor() const { return error; }
    QColor onErrorColor() const { return onError; }
    void setSwipeEnabled(bool enabled);
    void setDragEnabled(bool enabled);
    void setHandle(QQuickItem* item);
    void setErrorColor(const QColor& color);
    void setOnErrorColor(const QColor& color);

signals:
    void swiped();
    void dragStart(QPointF position);
    void dragMove(QPointF position);
    void dragEnd(QPointF position);
    void dragCancel();
    void hold(QPointF position);
    void stateChanged();
    void swipeEnabledChanged();
    void dragEnabledChanged();
    void handleChanged();
    void colorsChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void touchEvent(QTouchEvent* event) override;
    void touchUngrabEvent() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLogic(Clock& clock);
    bool onHandle(QPointF scenePosition) const;
    void listenToKeyboard(bool listen);
    void showBackground();
    void afterMove();

    std::unique_ptr<ItemGestureLogic> logic;
    /// Made by the first swipe.
    SwipeBackground* background = nullptr;
    QPointer<QQuickItem> handleItem;
    QPointer<QQuickWindow> keyWindow;
    bool swipe = true;
    bool drag = true;
    bool active = false; // a pointer gesture is in progress
    int touchId = -1;
    QColor error{0xb3, 0x26, 0x1e};
    QColor onError{0xff, 0xff, 0xff};
};
