/*
 * Feeds a click tracker with the presses and releases of an item and its children, and turns the
 * tracker's callbacks into signals. The child filter and the item's own handlers both pass events
 * to observe, which maps positions to local coordinates and takes the time from the clock. A
 * change of clock or of the single-click setting replaces the tracker, and with it a half-finished
 * click.
 */
#include "vantrel_core/double_click_area.h"

#include "vantrel_core/platform/clock.h"

#include <QMouseEvent>
#include <QTouchEvent>

DoubleClickArea::DoubleClickArea(QQuickItem* parent) : QQuickItem(parent), clock(&systemPointerClock())
{
    setFiltersChildMouseEvents(true);
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptTouchEvents(true);
    buildTracker();
}

DoubleClickArea::~DoubleClickArea()
{
    if (tracker)
        tracker->dispose();
}

void DoubleClickArea::setClock(Clock& clock)
{
    // Kept as a plain pointer and asked again at every observed event, so the clock must outlive
    // its use here.
    this->clock = &clock;
    buildTracker();
}

void DoubleClickArea::setSingleClickEnabled(bool enabled)
{
    if (singleEnabled == enabled)
        return;
    singleEnabled = enabled;
    buildTracker();
    emit singleClickEnabledChanged();
}

// The old tracker is disposed of first so that its pending single click isn't reported. With
// single clicks off the callback stays empty, and the tracker then starts no timer.
void DoubleClickArea::buildTracker()
{
    if (tracker)
        tracker->dispose();
    std::function<void()> single;
    if (singleEnabled)
        single = [this] { emit singleClicked(); };
    tracker = std::make_unique<DoubleClickTracker>(*clock, [this] { emit doubleClicked(); }, std::move(single));
}

// Event times come from the injected clock rather than the events' own stamps,
// so that the click times and the single-click timer share one time base.
void DoubleClickArea::observe(QEvent* event)
{
    const auto time = std::chrono::milliseconds(clock->now().millis());
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Scene positions are mapped so that events of children and of this item compare: a press
        // at (5, 5) in an unscaled child placed at (100, 50) counts as (105, 55).
        tracker->pointerDown({mapFromScene(e->scenePosition()), time, true, e->button() == Qt::LeftButton});
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        // The button isn't checked on release: a press of another button left the tracker without
        // a position, so this release is no click.
        tracker->pointerUp({mapFromScene(e->scenePosition()), time, true, false});
        break;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* e = static_cast<QTouchEvent*>(event);
        if (e->points().isEmpty())
            break;
        const auto& point = e->points().first();
        // The point's own state decides, not the event type: with a second finger still down, the
        // first one's release arrives in a TouchUpdate.
        if (point.state() == QEventPoint::Pressed)
            tracker->pointerDown({mapFromScene(point.scenePosition()), time, false, true});
        else if (point.state() == QEventPoint::Released)
            tracker->pointerUp({mapFromScene(point.scenePosition()), time, false, false});
        break;
    }
    default:
        break;
    }
}

bool DoubleClickArea::childMouseEventFilter(QQuickItem*, QEvent* event)
{
    // Touch that Qt turned into mouse events is seen once, as touch.
    const auto type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)
        && static_cast<QMouseEvent*>(event)->source() != Qt::MouseEventNotSynthesized)
        return false;
    observe(event);
    return false;
}

void DoubleClickArea::mousePressEvent(QMouseEvent* event)
{
    if (event->source() == Qt::MouseEventNotSynthesized)
        observe(event);
    event->accept();
}

void DoubleClickArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->source() == Qt::MouseEventNotSynthesized)
        observe(event);
}

void DoubleClickArea::touchEvent(QTouchEvent* event)
{
    observe(event);
    event->accept();
}
