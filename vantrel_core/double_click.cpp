/*
 * Pairs a release with the press before it and judges by time and distance whether it was a click
 * and whether it completes a double click. A first click is remembered and, if someone wants
 * single clicks, starts a timer; a second one close enough in time and place stops it. The timer's
 * callback uses the tracker, so destruction stops it too.
 */
#include "vantrel_core/double_click.h"

#include "vantrel_core/platform/clock.h"

#include <QLineF>

DoubleClickTracker::DoubleClickTracker(Clock& clock, std::function<void()> onDoubleClick,
                                       std::function<void()> onSingleClick)
    : onDoubleClick(std::move(onDoubleClick)), onSingleClick(std::move(onSingleClick)),
      singleClickTimer(clock.createTimer())
{
}

DoubleClickTracker::~DoubleClickTracker() { dispose(); }

void DoubleClickTracker::pointerDown(const ClickPointerEvent& event)
{
    // Without a position the matching release is no click, which rules out the other mouse
    // buttons.
    if (event.mouse && !event.primaryButton)
        pressPosition.reset();
    else
        pressPosition = event.position;
    pressTime = event.time;
}

void DoubleClickTracker::pointerUp(const ClickPointerEvent& event)
{
    const auto downAt = std::exchange(pressPosition, std::nullopt);
    const auto downTime = std::exchange(pressTime, std::nullopt);
    const bool isClick = downAt && downTime && event.time - *downTime <= maxPressDuration
        && QLineF(*downAt, event.position).length() <= slop;
    if (!isClick) {
        lastClick.reset();
        return;
    }
    // Time runs from release to release: 1000 and 1299 ms make a double click, 1000 and 1300
    // don't. Forgetting the click afterwards lets a third one start afresh.
    if (lastClick && event.time - lastClick->time < doubleClickInterval
        && QLineF(lastClick->position, event.position).length() <= slop) {
        lastClick.reset();
        cancelSingleClick();
        if (onDoubleClick)
            onDoubleClick();
        return;
    }
    lastClick = Click{event.position, event.time};
    if (onSingleClick) {
        cancelSingleClick();
        singleClickTimer->start(doubleClickInterval, [this] {
            if (onSingleClick)
                onSingleClick();
        });
    }
}

void DoubleClickTracker::dispose() { cancelSingleClick(); }

void DoubleClickTracker::cancelSingleClick() { singleClickTimer->stop(); }

Clock& systemPointerClock()
{
    static SystemClock clock;
    return clock;
}
