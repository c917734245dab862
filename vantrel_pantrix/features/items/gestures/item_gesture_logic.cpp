/*
 * Decides what a pointer gesture on a row means, without touching any item: callers feed in
 * positions and keys and hear back through callbacks. A gesture runs from pointerDown or
 * touchPointerDown through update to end or cancel, and may change between drag and swipe on the
 * way. SettleAnimation carries the row from its current offset to rest or off the side once it is
 * let go. A swipe released while armed marks the row as removed, and from then on new gestures are
 * refused.
 */
#include "vantrel_pantrix/features/items/gestures/item_gesture_logic.h"

#include "vantrel_core/platform/clock.h"

#include <QLineF>
#include <Qt>

#include <algorithm>
#include <cmath>

SettleAnimation::SettleAnimation(Clock& clock) : clock(clock), timer(clock.createTimer()), curve(QEasingCurve::BezierSpline)
{
    // An ease-out curve: fast at first, slowing towards the target.
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
}

SettleAnimation::~SettleAnimation() = default;

void SettleAnimation::start(double from, double to, std::function<void(double)> onValue, std::function<void()> then)
{
    timer->stop();
    running = true;
    this->from = from;
    this->to = to;
    this->onValue = std::move(onValue);
    this->then = std::move(then);
    // Progress is taken from the clock and not from counted ticks, so late timers do not lengthen
    // the animation.
    startMicros = clock.now().micros();
    timer->start(frame, [this] { tick(); });
}

void SettleAnimation::stop()
{
    timer->stop();
    running = false;
    onValue = nullptr;
    then = nullptr;
}

void SettleAnimation::tick()
{
    const double elapsed = double(clock.now().micros() - startMicros) / 1000.0;
    const double t = std::clamp(elapsed / double(duration.count()), 0.0, 1.0);
    if (t < 1) {
        if (onValue)
            onValue(from + (to - from) * curve.valueForProgress(t));
        // The last wait is cut to the time left, but is at least 1 ms.
        const auto left = duration - std::chrono::milliseconds(qint64(elapsed));
        timer->start(std::min(frame, std::max(left, std::chrono::milliseconds(1))), [this] { tick(); });
        return;
    }
    running = false;
    // The callbacks are moved out and the state is cleared before they run, so a callback may
    // start the next animation without having it wiped afterwards.
    auto valueCallback = std::move(onValue);
    auto done = std::move(then);
    onValue = nullptr;
    then = nullptr;
    if (valueCallback)
        valueCallback(to);
    if (done)
        done();
}

ItemGestureLogic::ItemGestureLogic(Clock& clock, Callbacks callbacks)
    : cb(std::move(callbacks)), holdTimer(clock.createTimer()), settle(clock)
{
}

ItemGestureLogic::~ItemGestureLogic()
{
    // Both timers call back into this object, so they are stopped before it goes.
    holdTimer->stop();
    settle.stop();
}

void ItemGestureLogic::setSize(double width, double height)
{
    rowWidth = width;
    rowHeight = height;
}

// A share of the row's width, but at least a fixed distance, so narrow rows do not arm too early.
double ItemGestureLogic::armDistance() const { return std::max(armFraction * rowWidth, minArmDistance); }

bool ItemGestureLogic::pointerDown(QPointF position)
{
    if (isRemoved)
        return false;
    begin(position);
    return true;
}

bool ItemGestureLogic::touchPointerDown(QPointF position)
{
    if (!pointerDown(position))
        return false;
    isHeld = false;
    // Started after pointerDown, because begin stops this timer by way of stopListening.
    holdTimer->start(holdDelay, [this] { onHold(); });
    return true;
}

void ItemGestureLogic::begin(QPointF position)
{
    if (isRemoved)
        return;
    isAborted = false;
    // A hold belongs to the gesture that made it; a new gesture starts free of it.
    isHeld = false;
    // If the previous gesture is still listening, the listener hears false and then true and can
    // set itself up anew.
    stopListening();
    startListening();
    settle.stop();
    startPosition = swipeOrigin = lastPosition = position;
    // A row caught while it settles is carried on from where it is: caught at 40, a move from x
    // 100 to 130 gives 40 + 130 - 100 = 70.
    swipeBase = currentOffset;
}

void ItemGestureLogic::update(QPointF position)
{
    if (isRemoved || isAborted)
        return;
    const QPointF previous = lastPosition;
    lastPosition = position;
    const QPointF delta = position - startPosition;
    // Small movements count for nothing while the row is at rest, and they leave the hold timer
    // running. A row that is already displaced follows at once.
    if (!isDragging && currentOffset == 0 && QLineF(startPosition, position).length() < deadZone)
        return;
    holdTimer->stop();
    // After a hold, further movement starts neither a swipe nor a drag.
    if (isHeld)
        return;

    // The direction is measured from the start of the gesture: (30, 10) is a swipe, while (10, 30)
    // and an exact diagonal are not. Leaving the row ends swiping as well.
    if (swipeEnabled && insideRow(position) && std::abs(delta.x()) > std::abs(delta.y())) {
        if (isDragging) {
            isDragging = false;
            if (cb.onDragCancel)
                cb.onDragCancel();
            // A drag that turns into a swipe counts from the previous position, so the row does
            // not jump: with the start at x 100, the previous at 150 and now 155, the offset is 5
            // and not 55.
            swipeOrigin = previous;
            swipeBase = 0;
        }
        settle.stop();
        // The row moves at most its own width to either side.
        const double next = std::clamp(swipeBase + position.x() - swipeOrigin.x(), -rowWidth, rowWidth);
        const bool nowArmed = std::abs(next) >= armDistance();
        // The haptic comes on crossing the arm distance, not on each move beyond it; going back
        // and crossing again gives another.
        const bool justArmed = nowArmed && !isArmed;
        currentOffset = next;
        isArmed = nowArmed;
        if (justArmed && cb.onArmHaptic)
            cb.onArmHaptic();
        changed();
        return;
    }

    if (dragEnabled) {
        if (!isDragging) {
            isDragging = true;
            settle.stop();
            // A swipe under way is dropped at once, so the row is at its place when the drag is
            // announced.
            currentOffset = 0;
            isArmed = false;
            changed();
            if (cb.onDragStart)
                cb.onDragStart(position);
        }
        // The first move follows directly on dragStart, with the same position.
        if (cb.onDragMove)
            cb.onDragMove(position);
        return;
    }

    // Neither swipe nor drag applies, so a displaced row goes back. An animation already heading
    // for 0 is left alone, as restarting it on each move would keep it from finishing.
    if (currentOffset != 0 || isArmed) {
        isArmed = false;
        if (!(settle.isRunning() && settle.target() == 0))
            animateTo(0);
        changed();
    }
}

void ItemGestureLogic::end()
{
    stopListening();
    // Escape has already undone this gesture, so the release just clears the mark.
    if (isAborted) {
        isAborted = false;
        return;
    }
    if (isDragging) {
        isDragging = false;
        if (cb.onDragEnd)
            cb.onDragEnd(lastPosition);
        return;
    }
    if (isRemoved)
        return;
    if (isArmed) {
        isArmed = false;
        // Set before the animation, so no press can catch the row on its way out and swiped is
        // reported once.
        isRemoved = true;
        changed();
        // The row leaves on the side it was swiped to: from 150 in a row 300 wide it runs to 300,
        // from -150 to -300. The callback waits until it is there.
        animateTo(currentOffset >= 0 ? rowWidth : -rowWidth, [this] {
            if (cb.onSwiped)
                cb.onSwiped();
        });
    } else if (currentOffset != 0) {
        animateTo(0);
    }
}

void ItemGestureLogic::cancel()
{
    stopListening();
    abort();
}

void ItemGestureLogic::abort()
{
    // A row on its way out cannot be called back.
    if (isRemoved)
        return;
    if (isDragging) {
        isDragging = false;
        if (cb.onDragCancel)
            cb.onDragCancel();
    }
    if (isArmed) {
        isArmed = false;
        changed();
    }
    if (currentOffset != 0)
        animateTo(0);
}

bool ItemGestureLogic::keyDown(int key)
{
    if (key != Qt::Key_Escape || isRemoved || isAborted)
        return false;
    // With nothing visible to undo, the key is left to others.
    if (!isDragging && currentOffset == 0)
        return false;
    // Makes later moves of the still pressed pointer have no effect until the release or the next
    // press.
    isAborted = true;
    abort();
    return true;
}

void ItemGestureLogic::onHold()
{
    // The timer can fire after the state has changed, so the hold is checked again.
    if (isRemoved || isAborted || isDragging || currentOffset != 0)
        return;
    // Set before the callback, so moves that arrive from then on are already ignored.
    isHeld = true;
    if (cb.onHold)
        cb.onHold(lastPosition);
}

void ItemGestureLogic::startListening()
{
    if (isListening)
        return;
    isListening = true;
    if (cb.onListeningChanged)
        cb.onListeningChanged(true);
}

void ItemGestureLogic::stopListening()
{
    // Stands before the check, so a pending hold is stopped even when nothing is listening.
    holdTimer->stop();
    if (!isListening)
        return;
    isListening = false;
    if (cb.onListeningChanged)
        cb.onListeningChanged(false);
}

void ItemGestureLogic::animateTo(double target, std::function<void()> then)
{
    // Starts from the current offset, so a row let go halfway does not jump.
    settle.start(currentOffset, target, [this](double value) { setOffset(value); }, std::move(then));
}

void ItemGestureLogic::setOffset(double offset)
{
    // Frames that do not move the row cause no notification.
    if (offset == currentOffset)
        return;
    currentOffset = offset;
    changed();
}

bool ItemGestureLogic::insideRow(QPointF position) const
{
    // Positions arrive in scene coordinates; without a mapping they are taken as the row's own.
    // The edges count as inside.
    const QPointF local = globalToLocal ? globalToLocal(position) : position;
    return local.x() >= 0 && local.x() <= rowWidth && local.y() >= 0 && local.y() <= rowHeight;
}

void ItemGestureLogic::changed()
{
    if (cb.onChanged)
        cb.onChanged();
}
