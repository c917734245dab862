/*
 * Drives one gesture area through swipe, drag, hold and secondary click, with real events and a
 * fake clock for everything timed. The first clear movement decides between swipe and vertical
 * drag, while a touch held nearly still opens the surrounding context menu. A drag can still be
 * cancelled or turn into a swipe before the release. The last tests put the gesture in a scrolling
 * list and check which of the two gets a vertical movement.
 */
#include "vantrel_core/context_menu.h"
#include "vantrel_pantrix/features/items/gestures/item_gesture.h"

#include "support/quick_fixture.h"
#include "support/fake_clock.h"

#include <QPointingDevice>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// A row 200 wide at y 100 whose content follows the swipe, inside a context-menu region.
class ItemGestureItemTest : public QuickFixture {
protected:
    FakeClock clock;
    ItemGesture* row = nullptr;

    void SetUp() override
    {
        // The content's x is bound to the row's offset, so tests can read the visible shift as
        // well as the value. The hold signal is wired to the region here; the row does not open
        // the menu itself.
        load(R"(
            ContextMenuRegion {
                id: region; objectName: "region"; anchors.fill: parent
                entries: [ { text: "Edit", value: "edit", key: "menu-edit" } ]
                ItemGesture {
                    id: row; objectName: "row"; y: 100; width: 200; height: 40
                    onHold: (position) => region.openAt(position)
                    Rectangle { objectName: "content"; x: row.offset; width: row.width; height: row.height }
                }
            }
        )");
        row = item<ItemGesture>("row");
        row->setClock(clock);
        // The row and the region time separate things, so both need the fake clock.
        item<ContextMenuRegion>("region")->setClock(clock);
    }

    // Takes row coordinates and gives window ones: the row sits at y 100, so (50, 20) becomes (50,
    // 120).
    QPoint rowAt(qreal x, qreal y) const { return at(row, {x, y}); }
};

TEST_F(ItemGestureItemTest, ThreePixelMoveStartsNothing)
{
    QSignalSpy dragStart(row, &ItemGesture::dragStart);
    press(rowAt(50, 20));
    moveTo(rowAt(53, 20));
    release(rowAt(53, 20));
    EXPECT_EQ(dragStart.count(), 0);
    EXPECT_EQ(row->offset(), 0);
}

TEST_F(ItemGestureItemTest, SwipeArmsAtTheArmDistance)
{
    // The distance depends on the width: 128 is 40% of 320, but the narrow row arms at 100, not at
    // 40% of 200, which would be 80.
    for (const auto& [width, armAt] : {std::pair{200.0, 100}, std::pair{320.0, 128}}) {
        row->setWidth(width);
        press(rowAt(10, 20));
        moveTo(rowAt(30, 20));
        // The offset counts from the press at x 10. In the 200 wide row, x 109 gives an offset of
        // 99, not yet armed, and x 110 gives 100, armed.
        moveTo(rowAt(10 + armAt - 1, 20));
        EXPECT_FALSE(row->armed()) << width;
        moveTo(rowAt(10 + armAt, 20));
        EXPECT_TRUE(row->armed()) << width;
        EXPECT_EQ(item("content")->x(), armAt);
        EXPECT_TRUE(item("swipe-delete-icon")->isVisible());
        // Back short of the distance and released: the row snaps back.
        moveTo(rowAt(40, 20));
        release(rowAt(40, 20));
        clock.advance(200ms);
        EXPECT_EQ(row->offset(), 0);
        EXPECT_FALSE(row->removed());
    }
}

// A list holds hundreds of rows and headers: the strip a swipe uncovers is
// painted into an image of the row's size, so it is made for the first swipe only.
TEST_F(ItemGestureItemTest, TheSwipeStripIsMadeByTheFirstSwipe)
{
    // Counts painted items by class name through the whole object tree below the row, so the strip
    // is found wherever it is nested.
    const auto painted = [&] {
        int n = 0;
        for (QQuickItem* child : row->findChildren<QQuickItem*>())
            n += child->inherits("QQuickPaintedItem") ? 1 : 0;
        return n;
    };
    row->setWidth(320);
    EXPECT_EQ(painted(), 0) << "a row never swiped paints nothing";
    press(rowAt(10, 20));
    moveTo(rowAt(30, 20));
    // An offset of 70 is short of the 128 needed at this width, so the strip must already appear
    // for an unarmed swipe, and the release lets the row go back.
    moveTo(rowAt(80, 20));
    EXPECT_GT(painted(), 0);
    EXPECT_TRUE(item("swipe-delete-icon")->isVisible());
    release(rowAt(80, 20));
    clock.advance(200ms);
    EXPECT_EQ(row->offset(), 0);
    EXPECT_FALSE(item("swipe-delete-icon")->isVisible()) << "the strip hides once the row is back";
}

TEST_F(ItemGestureItemTest, ReleasedArmedSwipeDeletesAfterTheSlide)
{
    QSignalSpy swiped(row, &ItemGesture::swiped);
    press(rowAt(10, 20));
    moveTo(rowAt(60, 20));
    moveTo(rowAt(120, 20));
    release(rowAt(120, 20));
    // The row counts as removed from the release on, but the signal that deletes the item waits
    // for the 180 ms slide. By then the content has moved by the full row width of 200.
    EXPECT_TRUE(row->removed());
    clock.advance(179ms);
    EXPECT_EQ(swiped.count(), 0);
    clock.advance(1ms);
    EXPECT_EQ(swiped.count(), 1);
    EXPECT_EQ(item("content")->x(), 200);
}

TEST_F(ItemGestureItemTest, VerticalMoveDragsWithWindowPositions)
{
    QSignalSpy start(row, &ItemGesture::dragStart);
    QSignalSpy end(row, &ItemGesture::dragEnd);
    press(rowAt(50, 20));
    moveTo(rowAt(50, 60));
    moveTo(rowAt(52, 200));
    release(rowAt(52, 200));
    ASSERT_EQ(start.count(), 1);
    // The start reports the position of the move that began the drag, y 100 + 60, not that of the
    // press at 120. The end likewise reports the point of release, y 100 + 200.
    EXPECT_EQ(start.first().first().toPointF(), QPointF(50, 160));
    ASSERT_EQ(end.count(), 1);
    EXPECT_EQ(end.first().first().toPointF(), QPointF(52, 300));
}

TEST_F(ItemGestureItemTest, DragReturningHorizontallyBecomesASwipe)
{
    QSignalSpy cancel(row, &ItemGesture::dragCancel);
    press(rowAt(50, 20));
    moveTo(rowAt(50, 80));
    EXPECT_TRUE(row->dragging());
    // Measured from the press, the pointer is now 30 to the side and 8 down, so the horizontal
    // part dominates. The drag is cancelled, which lets its receiver clean up, and the swipe takes
    // over at the full offset of 30.
    moveTo(rowAt(80, 28));
    EXPECT_FALSE(row->dragging());
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_EQ(row->offset(), 30);
    release(rowAt(80, 28));
}

TEST_F(ItemGestureItemTest, EscapeCancelsADrag)
{
    QSignalSpy cancel(row, &ItemGesture::dragCancel);
    QSignalSpy end(row, &ItemGesture::dragEnd);
    press(rowAt(50, 20));
    moveTo(rowAt(50, 80));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(cancel.count(), 1);
    // The button is still down, so moves and a release keep arriving for a drag that is over; they
    // must not produce an end signal.
    moveTo(rowAt(50, 120));
    release(rowAt(50, 120));
    EXPECT_EQ(end.count(), 0);
}

TEST_F(ItemGestureItemTest, TouchHeldStillOpensTheMenu)
{
    std::unique_ptr<QPointingDevice> touch(QTest::createTouchDevice());
    QTest::touchEvent(window.get(), touch.get()).press(0, rowAt(50, 20));
    // Fingers tremble, so a shift of 2 pixels keeps the hold alive. The menu opens after 500 ms at
    // the latest position, x 52, not at x 50 where the touch began.
    QTest::touchEvent(window.get(), touch.get()).move(0, rowAt(52, 20));
    clock.advance(499ms);
    auto* region = item<ContextMenuRegion>("region");
    EXPECT_FALSE(region->menu());
    clock.advance(1ms);
    ASSERT_TRUE(region->menu());
    EXPECT_TRUE(region->menu()->property("visible").toBool());
    EXPECT_EQ(region->menu()->property("x").toReal(), 52);
    EXPECT_EQ(region->menu()->property("y").toReal(), 120);
    QTest::touchEvent(window.get(), touch.get()).release(0, rowAt(52, 20));
}

TEST_F(ItemGestureItemTest, TouchMovingFourPixelsCancelsTheHold)
{
    std::unique_ptr<QPointingDevice> touch(QTest::createTouchDevice());
    QTest::touchEvent(window.get(), touch.get()).press(0, rowAt(50, 20));
    // Four pixels are enough to give up the hold, so even 600 ms, more than the 500 needed, opens
    // nothing.
    QTest::touchEvent(window.get(), touch.get()).move(0, rowAt(50, 24));
    clock.advance(600ms);
    EXPECT_FALSE(item<ContextMenuRegion>("region")->menu());
    QTest::touchEvent(window.get(), touch.get()).release(0, rowAt(50, 24));
}

TEST_F(ItemGestureItemTest, SecondaryClickOpensTheMenuAtThePointerAndReportsTheChoice)
{
    auto* region = item<ContextMenuRegion>("region");
    QSignalSpy selected(region, &ContextMenuRegion::selected);
    // This point is below the row, which ends at y 140, but still inside the region that fills the
    // window.
    QTest::mouseClick(window.get(), Qt::RightButton, {}, QPoint(30, 300));
    ASSERT_TRUE(region->menu());
    EXPECT_EQ(region->menu()->property("x").toReal(), 30);
    EXPECT_EQ(region->menu()->property("y").toReal(), 300);
    // Lets the new menu lay out its entries first, because the click position is computed from the
    // entry's geometry.
    settle();
    auto* entry = item("menu-edit");
    ASSERT_TRUE(entry);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, at(entry, {10, entry->height() / 2}));
    // The choice may arrive through the event loop, so the test keeps processing events until it
    // is reported.
    QTRY_COMPARE(selected.count(), 1);
    EXPECT_EQ(selected.first().first().toString(), "edit");
}

} // namespace

namespace {

// Rows live in a scrolling list; the gesture must win over the list's own drag.
class ItemGestureInFlickableTest : public QuickFixture {};

TEST_F(ItemGestureInFlickableTest, VerticalDragOfARowDoesNotScrollTheList)
{
    load(R"(
        Flickable {
            objectName: "list"; anchors.fill: parent; contentHeight: 2000
            ItemGesture { objectName: "row"; y: 100; width: 200; height: 40 }
            ItemGesture { objectName: "header"; y: 200; width: 200; height: 40; swipeEnabled: false; dragEnabled: false }
        }
    )");
    auto* row = item<ItemGesture>("row");
    QSignalSpy start(row, &ItemGesture::dragStart);
    QSignalSpy end(row, &ItemGesture::dragEnd);
    press({50, 120});
    // Small steps give the list the chance to claim the movement, as it would with a real pointer.
    // The row must keep it for the whole 100 pixels, with one start and one end and no scrolling.
    for (int y = 124; y <= 220; y += 8)
        moveTo({50, y});
    release({50, 220});
    EXPECT_EQ(start.count(), 1);
    EXPECT_EQ(end.count(), 1);
    EXPECT_EQ(item("list")->property("contentY").toReal(), 0);
}

TEST_F(ItemGestureInFlickableTest, HeaderWithoutSwipeOrDragLeavesVerticalMovesToTheList)
{
    load(R"(
        Flickable {
            objectName: "list"; anchors.fill: parent; contentHeight: 2000
            ItemGesture { objectName: "header"; y: 200; width: 200; height: 40; swipeEnabled: false; dragEnabled: false }
        }
    )");
    auto* header = item<ItemGesture>("header");
    QSignalSpy start(header, &ItemGesture::dragStart);
    press({50, 220});
    // Moves upwards, because that scrolls a list resting at its top further down.
    for (int y = 215; y >= 100; y -= 5)
        moveTo({50, y});
    EXPECT_EQ(header->offset(), 0);
    EXPECT_EQ(start.count(), 0);
    // Read while the button is still down, so the scrolling comes from the drag itself and not
    // from a flick after the release.
    EXPECT_GT(item("list")->property("contentY").toReal(), 0);
    release({50, 100});
}

} // namespace
