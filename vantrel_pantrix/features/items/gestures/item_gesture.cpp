/*
 * Feeds mouse, touch and key events of a row into an ItemGestureLogic and turns its callbacks into
 * signals. The logic decides between swipe, drag and hold; the code here tracks which pointer is
 * in use, keeps the grab and shows the strip behind the row. Positions are passed in scene
 * coordinates, and the logic maps them back through a function it is given. While a gesture runs,
 * the item filters the window's key events, so Escape reaches the logic without the row having
 * focus.
 */
#include "vantrel_pantrix/features/items/gestures/item_gesture.h"

#include "vantrel_core/double_click.h"
#include "vantrel_pantrix/features/items/gestures/item_gesture_background.h"

#include <QKeyEvent>
#include <QQuickWindow>

ItemGesture::ItemGesture(QQuickItem* parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
    setClip(true);
    buildLogic(systemPointerClock());
}

ItemGesture::~ItemGesture() { listenToKeyboard(false); }

void ItemGesture::setClock(Clock& clock) { buildLogic(clock); }

void ItemGesture::buildLogic(Clock& clock)
{
    ItemGestureLogic::Callbacks cb;
    cb.onSwiped = [this] { emit swiped(); };
    cb.onDragStart = [this](QPointF p) { emit dragStart(p); };
    cb.onDragMove = [this](QPointF p) { emit dragMove(p); };
    cb.onDragEnd = [this](QPointF p) { emit dragEnd(p); };
    cb.onDragCancel = [this] { emit dragCancel(); };
    cb.onHold = [this](QPointF p) { emit hold(p); };
    // The strip is brought up to date before QML hears of the new state.
    cb.onChanged = [this] {
        showBackground();
        emit stateChanged();
    };
    cb.onListeningChanged = [this](bool listen) { listenToKeyboard(listen); };
    // The old logic is replaced without reporting that it stopped listening, so a key filter it
    // asked for is taken off here.
    listenToKeyboard(false);
    logic = std::make_unique<ItemGestureLogic>(clock, std::move(cb));
    // The setters pass on changes only, so a new logic has to be given the current settings and
    // size.
    logic->setSwipeEnabled(swipe);
    logic->setDragEnabled(drag);
    logic->setSize(width(), height());
    logic->setGlobalToLocal([this](QPointF p) { return mapFromScene(p); });
}

void ItemGesture::setSwipeEnabled(bool enabled)
{
    if (swipe == enabled)
        return;
    swipe = enabled;
    logic->setSwipeEnabled(enabled);
    emit swipeEnabledChanged();
}

void ItemGesture::setDragEnabled(bool enabled)
{
    if (drag == enabled)
        return;
    drag = enabled;
    logic->setDragEnabled(enabled);
    emit dragEnabledChanged();
}

void ItemGesture::setHandle(QQuickItem* item)
{
    if (handleItem == item)
        return;
    handleItem = item;
    emit handleChanged();
}

void ItemGesture::setErrorColor(const QColor& color)
{
    error = color;
    emit colorsChanged();
}

void ItemGesture::setOnErrorColor(const QColor& color)
{
    onError = color;
    emit colorsChanged();
}

bool ItemGesture::onHandle(QPointF scenePosition) const
{
    // Without a handle the whole row starts gestures.
    if (!handleItem)
        return true;
    return handleItem->contains(handleItem->mapFromScene(scenePosition));
}

void ItemGesture::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = event->scenePosition();
    // pointerDown stands last because it already begins the gesture; the button and the handle
    // must have been checked by then. An ignored press goes on to the items below.
    if (event->button() != Qt::LeftButton || !onHandle(p) || !logic->pointerDown(p)) {
        event->ignore();
        return;
    }
    active = true;
    event->accept();
}

void ItemGesture::mouseMoveEvent(QMouseEvent* event)
{
    if (!active) {
        event->ignore();
        return;
    }
    logic->update(event->scenePosition());
    afterMove();
}

void ItemGesture::mouseReleaseEvent(QMouseEvent* event)
{
    if (!active) {
        event->ignore();
        return;
    }
    // Cleared before the grab is given up, so a following mouseUngrabEvent returns early and does
    // not cancel a gesture that has ended.
    active = false;
    setKeepMouseGrab(false);
    logic->end();
}

void ItemGesture::mouseUngrabEvent()
{
    if (!active)
        return;
    // The grab was lost without a release, so the gesture is cancelled and neither deletes nor
    // drops.
    active = false;
    setKeepMouseGrab(false);
    logic->cancel();
}

void ItemGesture::touchEvent(QTouchEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin: {
        const auto& point = event->points().first();
        const QPointF p = point.scenePosition();
        // A touch that begins while a gesture is in progress is refused. Otherwise the first point
        // is followed by its id, and other fingers have no effect.
        if (active || !onHandle(p) || !logic->touchPointerDown(p)) {
            event->ignore();
            return;
        }
        active = true;
        touchId = point.id();
        event->accept();
        return;
    }
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        for (const auto& point : event->points()) {
            if (!active || point.id() != touchId)
                continue;
            // Clearing active also makes the loop skip the remaining points of this event.
            if (point.state() == QEventPoint::Released || event->type() == QEvent::TouchEnd) {
                active = false;
                touchId = -1;
                setKeepTouchGrab(false);
                logic->end();
            } else if (point.state() == QEventPoint::Updated) {
                // A point that is merely stationary is not reported as a move.
                logic->update(point.scenePosition());
                afterMove();
            }
        }
        event->accept();
        return;
    case QEvent::TouchCancel:
        // Treated like a lost grab: the gesture is cancelled.
        touchUngrabEvent();
        return;
    default:
        QQuickItem::touchEvent(event);
    }
}

void ItemGesture::touchUngrabEvent()
{
    if (!active)
        return;
    active = false;
    touchId = -1;
    setKeepTouchGrab(false);
    logic->cancel();
}

void ItemGesture::afterMove()
{
    // Once the gesture is a swipe or a drag, a surrounding scroll area may not take the pointer.
    if (logic->dragging() || logic->offset() != 0) {
        // The same path serves mouse and touch, so both kinds of grab are kept.
        setKeepMouseGrab(true);
        setKeepTouchGrab(true);
    }
}

void ItemGesture::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The logic needs the new width for its arm distance and for the limits of a swipe, before the
    // strip is drawn from its state.
    logic->setSize(newGeometry.width(), newGeometry.height());
    showBackground();
    // armDistance follows from the width and is announced by stateChanged; the height has no part
    // in it.
    if (newGeometry.width() != oldGeometry.width())
        emit stateChanged();
}

// The strip is painted into an image of the row's size: it is made by the
// first swipe, not for every row and header the list makes.
void ItemGesture::showBackground()
{
    // Once made, the strip is updated at offset 0 as well, since that is what hides it.
    if (!background && logic->offset() == 0)
        return;
    if (!background)
        background = new SwipeBackground(this);
    // The size comes first because setState places the icon by it.
    background->setSize(size());
    background->setState(logic->offset(), logic->armed(), error, onError);
}

void ItemGesture::listenToKeyboard(bool listen)
{
    // The filter is removed from the window it was put on, which need not be the one the item is
    // in now.
    if (keyWindow) {
        keyWindow->removeEventFilter(this);
        keyWindow = nullptr;
    }
    if (listen && window()) {
        keyWindow = window();
        keyWindow->installEventFilter(this);
    }
}

bool ItemGesture::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == keyWindow && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The logic takes a key only if it aborts a gesture with it. That press is consumed here,
        // while other keys go on to the window.
        if (!key->isAutoRepeat() && logic->keyDown(key->key())) {
            key->accept();
            return true;
        }
    }
    return QQuickItem::eventFilter(watched, event);
}
