/*
 * Feeds pointer, touch and key events to the gesture logic of one list row and reads the outcome
 * from a log of its callbacks. A press is undecided until it leaves a small dead zone; then it
 * becomes a swipe that shifts the row sideways, or a drag when it goes vertical or leaves the row.
 * Releasing a swipe starts a timed slide, either out of the row or back to 0, so tests advance the
 * fake clock to see the end of it. On touch, holding still opens a menu instead.
 */
#include "vantrel_pantrix/features/items/gestures/item_gesture_logic.h"

#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace std::chrono_literals;

namespace {

// A row at (0,0) in the window, so global and local positions are the same.
class ItemGestureLogicTest : public ::testing::Test {
protected:
    FakeClock clock;
    QStringList log;
    ItemGestureLogic gesture{clock};

    void SetUp() override
    {
        // Must be a reference, so that the handlers are set on the gesture itself and not on a
        // copy.
        auto& cb = gesture.callbacks();
        cb.onSwiped = [this] { log << "swiped"; };
        cb.onDragStart = [this](QPointF p) { log << QStringLiteral("start %1,%2").arg(p.x()).arg(p.y()); };
        cb.onDragMove = [this](QPointF) { log << "move"; };
        cb.onDragEnd = [this](QPointF p) { log << QStringLiteral("end %1,%2").arg(p.x()).arg(p.y()); };
        cb.onDragCancel = [this] { log << "cancel"; };
        cb.onHold = [this](QPointF) { log << "hold"; };
        gesture.setSize(200, 40);
    }
};

TEST_F(ItemGestureLogicTest, MoveInsideDeadZoneStartsNothing)
{
    gesture.pointerDown({50, 20});
    // Three pixels are still inside the dead zone.
    gesture.update({53, 20});
    gesture.end();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(gesture.offset(), 0);
}

struct ArmCase {
    double width;
    double armAt;
};

class ArmDistance : public ItemGestureLogicTest, public ::testing::WithParamInterface<ArmCase> {};

TEST_P(ArmDistance, ArmsAtTheLargerOfFractionAndMinimum)
{
    gesture.setSize(GetParam().width, 40);
    gesture.pointerDown({0, 20});
    gesture.update({GetParam().armAt - 1, 20});
    EXPECT_FALSE(gesture.armed());
    gesture.update({GetParam().armAt, 20});
    EXPECT_TRUE(gesture.armed());
    EXPECT_DOUBLE_EQ(gesture.offset(), GetParam().armAt);
}

// The distance is the larger of 40% of the width and 100: for 200 wide 40% is 80, so 100 applies;
// for 320 it is 128.
INSTANTIATE_TEST_SUITE_P(Widths, ArmDistance, ::testing::Values(ArmCase{200, 100}, ArmCase{320, 128}, ArmCase{100, 100}));

TEST_F(ItemGestureLogicTest, ArmedSwipeSlidesOutThenDeletes)
{
    gesture.pointerDown({10, 20});
    gesture.update({130, 20});
    gesture.end();
    // Removed is set on release, but the swiped callback waits until the slide of 180ms has ended.
    EXPECT_TRUE(gesture.removed());
    clock.advance(170ms);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_GT(gesture.offset(), 120);
    clock.advance(10ms);
    EXPECT_EQ(log, QStringList{"swiped"});
    EXPECT_DOUBLE_EQ(gesture.offset(), 200);
    // Removed is final: further gestures are ignored.
    EXPECT_FALSE(gesture.pointerDown({10, 20}));
}

TEST_F(ItemGestureLogicTest, LeftSwipeSlidesOutToTheLeft)
{
    gesture.pointerDown({190, 20});
    // Moves 130 to the left; the distance counts in both directions and the offset keeps its sign.
    gesture.update({60, 20});
    gesture.end();
    clock.advance(200ms);
    EXPECT_DOUBLE_EQ(gesture.offset(), -200);
    EXPECT_EQ(log, QStringList{"swiped"});
}

TEST_F(ItemGestureLogicTest, ShortSwipeSnapsBack)
{
    gesture.pointerDown({10, 20});
    // Shifted by 70, below the arming distance of 100, so the release brings the row back over
    // 180ms.
    gesture.update({80, 20});
    gesture.end();
    EXPECT_FALSE(gesture.removed());
    clock.advance(90ms);
    EXPECT_GT(gesture.offset(), 0);
    EXPECT_LT(gesture.offset(), 70);
    clock.advance(90ms);
    EXPECT_EQ(gesture.offset(), 0);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ItemGestureLogicTest, VerticalMoveDragsAndReleaseDrops)
{
    gesture.pointerDown({50, 20});
    gesture.update({50, 30});
    gesture.update({52, 90});
    gesture.end();
    // The start position is that of the update that began the drag, not of the press, and the same
    // update is also reported as a move. end() takes no position, so the last one is used.
    EXPECT_EQ(log, (QStringList{"start 50,30", "move", "move", "end 52,90"}));
    EXPECT_FALSE(gesture.dragging());
}

TEST_F(ItemGestureLogicTest, LeavingTheRowDragsEvenHorizontally)
{
    gesture.pointerDown({150, 20});
    // Horizontal by far (60 against 2), but leaving the row takes precedence over the direction.
    gesture.update({210, 22}); // outside the 200-wide row
    EXPECT_TRUE(gesture.dragging());
    EXPECT_EQ(gesture.offset(), 0);
}

TEST_F(ItemGestureLogicTest, DragComingBackHorizontallyTurnsIntoSwipe)
{
    gesture.pointerDown({50, 20});
    gesture.update({50, 80});  // vertical, outside: drag
    gesture.update({70, 28});  // back inside, |dx| > |dy| from start: swipe from here
    EXPECT_FALSE(gesture.dragging());
    EXPECT_EQ(log.last(), "cancel");
    EXPECT_DOUBLE_EQ(gesture.offset(), 20); // 0 + 70 - 50 (previous last position)
    // The offset grows by the step from the last position: 20 + (90 - 70) = 40.
    gesture.update({90, 25});
    EXPECT_DOUBLE_EQ(gesture.offset(), 40);
}

TEST_F(ItemGestureLogicTest, WithoutDragAVerticalMoveSnapsASwipeBack)
{
    gesture.setDragEnabled(false);
    gesture.pointerDown({50, 20});
    gesture.update({90, 20});
    EXPECT_DOUBLE_EQ(gesture.offset(), 40);
    // Leaves the row, which would start a drag; with dragging off the swipe is given up instead,
    // and no callback runs.
    gesture.update({90, 120});
    clock.advance(200ms);
    EXPECT_EQ(gesture.offset(), 0);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ItemGestureLogicTest, SwipeIsClampedToTheRowWidth)
{
    gesture.setSize(200, 400);
    gesture.pointerDown({0, 0});
    gesture.update({199, 1});
    // x equal to the width still counts as inside the row, otherwise this would become a drag and
    // the offset would drop to 0.
    gesture.update({200, 1});
    EXPECT_DOUBLE_EQ(gesture.offset(), 200);
}

TEST_F(ItemGestureLogicTest, EscapeCancelsADragAndIgnoresTheRest)
{
    gesture.pointerDown({50, 20});
    EXPECT_TRUE(gesture.listening());
    gesture.update({50, 80});
    EXPECT_TRUE(gesture.keyDown(Qt::Key_Escape));
    EXPECT_EQ(log.last(), "cancel");
    // The pointer is still down after Escape, so further updates and the release arrive and must
    // not restart or finish the drag.
    gesture.update({50, 120});
    gesture.end();
    EXPECT_FALSE(log.contains("end 50,120"));
    EXPECT_EQ(log.count(), 3); // start, move, cancel
    EXPECT_FALSE(gesture.listening());
}

TEST_F(ItemGestureLogicTest, EscapeAtRestIsNotConsumed)
{
    gesture.pointerDown({50, 20});
    // False tells the caller the key was not used. A press alone is not enough; a swipe or drag
    // must be under way.
    EXPECT_FALSE(gesture.keyDown(Qt::Key_Escape));
    EXPECT_FALSE(gesture.keyDown(Qt::Key_A));
}

TEST_F(ItemGestureLogicTest, EscapeSnapsASwipeBack)
{
    gesture.pointerDown({10, 20});
    gesture.update({150, 20});
    EXPECT_TRUE(gesture.keyDown(Qt::Key_Escape));
    // The swipe had reached 140 and was armed, yet this release must not delete the row after
    // Escape.
    gesture.end();
    clock.advance(200ms);
    EXPECT_FALSE(gesture.removed());
    EXPECT_EQ(gesture.offset(), 0);
}

TEST_F(ItemGestureLogicTest, TouchHeldStillOpensTheMenu)
{
    gesture.touchPointerDown({50, 20});
    gesture.update({52, 20}); // inside the dead zone: the hold stays
    // The hold is due at 500ms, and the 2-pixel move above did not restart the wait.
    clock.advance(499ms);
    EXPECT_TRUE(log.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(log, QStringList{"hold"});
    // The rest of the gesture is ignored.
    gesture.update({50, 120});
    gesture.end();
    EXPECT_EQ(log, QStringList{"hold"});
}

TEST_F(ItemGestureLogicTest, TouchMovingBeforeTheHoldCancelsIt)
{
    gesture.touchPointerDown({50, 20});
    // Four pixels end the hold, where two did not.
    gesture.update({50, 24});
    clock.advance(600ms);
    EXPECT_FALSE(log.contains("hold"));
}

TEST_F(ItemGestureLogicTest, MouseHoldsNothing)
{
    gesture.pointerDown({50, 20});
    clock.advance(600ms);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ItemGestureLogicTest, MouseGestureAfterATouchHoldStillDrags)
{
    gesture.touchPointerDown({50, 20});
    clock.advance(500ms);
    gesture.end();
    // The touch hold made the gesture ignore its remaining events; a new press has to clear that
    // state.
    gesture.pointerDown({50, 20});
    gesture.update({50, 80});
    EXPECT_TRUE(gesture.dragging());
}

TEST_F(ItemGestureLogicTest, CancelledPointerAbortsTheDrag)
{
    gesture.pointerDown({50, 20});
    gesture.update({50, 80});
    gesture.cancel();
    // The drag ends with "cancel" and not "end", so nothing is dropped.
    EXPECT_EQ(log.last(), "cancel");
    EXPECT_FALSE(gesture.dragging());
    EXPECT_FALSE(gesture.listening());
}

TEST_F(ItemGestureLogicTest, NewGestureCatchesTheSettlingRow)
{
    gesture.pointerDown({10, 20});
    gesture.update({80, 20});
    gesture.end();
    // Halfway through the 180ms slide back, so the offset lies between 0 and 70.
    clock.advance(90ms);
    const double caught = gesture.offset();
    gesture.pointerDown({100, 20});
    // Longer than the rest of the slide; the offset stays put because the new press stopped it.
    clock.advance(200ms);
    EXPECT_DOUBLE_EQ(gesture.offset(), caught);
    gesture.update({105, 20}); // offset not 0: no dead zone, swipe continues from the caught offset
    EXPECT_DOUBLE_EQ(gesture.offset(), caught + 5);
}

} // namespace
