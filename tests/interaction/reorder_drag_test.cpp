/*
 * Covers two things: reordering store groups by dragging their headers, and opening a context menu
 * region by long press or secondary click. In the first part a header's gesture hands its slot's
 * id, scope, name and kind to the reorder controller, which marks the edge of the slot under the
 * pointer and calls back on release. In the second part each test loads its own region and looks
 * at the menu it creates. Long presses run on a fake clock, while the closing of a menu is awaited
 * in the event loop.
 */
#include "vantrel_core/context_menu.h"
#include "vantrel_pantrix/features/items/gestures/item_gesture.h"
#include "vantrel_pantrix/features/items/gestures/reorder_drag_controller.h"
#include "vantrel_pantrix/features/items/gestures/reorder_drag_slot.h"

#include "support/quick_fixture.h"
#include "support/fake_clock.h"

#include <QPointingDevice>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// Three store groups, 100 high each, dragged by their headers (no swipe);
// a section of store "s1" sits inside the first group.
class ReorderDragItemTest : public QuickFixture {
protected:
    ReorderDragController* controller = nullptr;
    // One call of the reorder callback: the moved slot's id, the id of the slot it was dropped on,
    // and whether it goes before that one.
    struct Report {
        QString moved;
        QString target;
        bool before;
    };
    std::vector<Report> reports;

    void SetUp() override
    {
        // The column puts the groups at y 0, 100 and 200, each with a header in its top 30 pixels.
        // The groups share the scope "list:L", whereas the section registers with the same
        // controller under "s1", so it must not become a target for a dragged store.
        load(R"(
            ReorderDragController { id: reorder; objectName: "controller" }
            component Group: ReorderSlot {
                id: slot
                registry: reorder; kind: "store"; scope: "list:L"; width: 300; height: 100
                ItemGesture {
                    objectName: "header-" + slot.entryId; width: 300; height: 30
                    swipeEnabled: false; dragEnabled: true
                    onDragStart: (p) => reorder.start(this, slot.entryId, slot.scope, slot.name, slot.kind, p)
                    onDragMove: (p) => reorder.move(p)
                    onDragEnd: (p) => reorder.drop(p)
                    onDragCancel: reorder.cancel()
                }
            }
            Column {
                Group {
                    objectName: "slot-s1"; entryId: "s1"; name: "Corner shop"
                    ReorderSlot {
                        objectName: "section-a"; registry: reorder; kind: "section"; scope: "s1"; entryId: "a"
                        y: 40; width: 300; height: 50
                    }
                }
                Group { objectName: "slot-s2"; entryId: "s2"; name: "Market" }
                Group { objectName: "slot-s3"; entryId: "s3"; name: "Bakery" }
            }
        )");
        controller = item<ReorderDragController>("controller");
        // The reports go to a fixture member, so they outlive the drag and can be checked after
        // the release.
        controller->onReorder = [this](const ReorderItem& m, const ReorderItem& t, bool before) {
            reports.push_back({m.id, t.id, before});
        };
    }
    ReorderSlot::DropEdge edge(const char* name) { return item<ReorderSlot>(name)->dropEdge(); }
};

TEST_F(ReorderDragItemTest, HeaderDraggedOverAnotherGroupShowsTheBarAndReports)
{
    press({100, 215}); // header of s3
    moveTo({100, 205});
    // The group s1 covers y 0 to 100, so 30 is above its middle and marks the top edge.
    moveTo({100, 30}); // upper half of s1
    EXPECT_TRUE(controller->dragging());
    EXPECT_EQ(edge("slot-s1"), ReorderSlot::TopEdge);
    EXPECT_TRUE(item("drag-card"));
    EXPECT_EQ(edge("section-a"), ReorderSlot::NoEdge); // another scope
    // The group s2 covers y 100 to 200 with its middle at 150, so 170 marks the bottom edge and s3
    // is reported as going after s2. The mark on s1 must go at the same time, since a drag has one
    // target.
    moveTo({100, 170}); // lower half of s2
    EXPECT_EQ(edge("slot-s1"), ReorderSlot::NoEdge);
    EXPECT_EQ(edge("slot-s2"), ReorderSlot::BottomEdge);
    release({100, 170});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].moved, "s3");
    EXPECT_EQ(reports[0].target, "s2");
    EXPECT_FALSE(reports[0].before);
    EXPECT_EQ(edge("slot-s2"), ReorderSlot::NoEdge);
    EXPECT_FALSE(controller->dragging());
}

TEST_F(ReorderDragItemTest, OwnSlotAndEmptySpaceReportNothing)
{
    press({100, 115}); // header of s2
    moveTo({100, 125});
    // A group cannot be placed before or after itself, so its own slot shows no edge.
    moveTo({100, 150}); // still over its own group
    EXPECT_EQ(edge("slot-s2"), ReorderSlot::NoEdge);
    // The three groups end at y 300, so this release hits no slot and the callback is not called.
    moveTo({100, 500});
    release({100, 500});
    EXPECT_TRUE(reports.empty());
}

TEST_F(ReorderDragItemTest, EscapeCancelsTheHeaderDrag)
{
    press({100, 115});
    moveTo({100, 125});
    moveTo({100, 30});
    EXPECT_EQ(edge("slot-s1"), ReorderSlot::TopEdge);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(edge("slot-s1"), ReorderSlot::NoEdge);
    EXPECT_FALSE(controller->dragging());
    // The release after Escape still reaches the header, but s1 is no longer a target and nothing
    // may be reported.
    release({100, 30});
    EXPECT_TRUE(reports.empty());
}

class ContextMenuRegionTest : public QuickFixture {
protected:
    FakeClock clock;
};

TEST_F(ContextMenuRegionTest, LongPressOnTheRegionOpensTheMenuThere)
{
    load(R"(
        ContextMenuRegion {
            objectName: "region"; width: 300; height: 60
            entries: [ { text: "Rename", value: 1 }, { text: "Delete", value: 2 } ]
        }
    )");
    auto* region = item<ContextMenuRegion>("region");
    // Must come before the press, so that the hold of 500 ms is measured by the clock the test
    // advances.
    region->setClock(clock);
    QSignalSpy aboutToOpen(region, &ContextMenuRegion::aboutToOpen);
    std::unique_ptr<QPointingDevice> touch(QTest::createTouchDevice());
    QTest::touchEvent(window.get(), touch.get()).press(0, {40, 30});
    clock.advance(500ms);
    ASSERT_TRUE(region->menu());
    // The signal is emitted once per opening. The region lies at the window's origin, so the
    // menu's x of 40 is that of the touch.
    EXPECT_EQ(aboutToOpen.count(), 1);
    EXPECT_EQ(region->menu()->property("x").toReal(), 40);
    EXPECT_EQ(region->menu()->property("count").toInt(), 2);
    QTest::touchEvent(window.get(), touch.get()).release(0, {40, 30});
}

TEST_F(ContextMenuRegionTest, DismissedMenuReportsNothing)
{
    load(R"(
        ContextMenuRegion {
            objectName: "region"; width: 300; height: 60
            entries: [ { text: "Rename", value: 1 } ]
        }
    )");
    auto* region = item<ContextMenuRegion>("region");
    QSignalSpy selected(region, &ContextMenuRegion::selected);
    // A secondary click opens the menu without a hold, so this test needs no fake clock.
    QTest::mouseClick(window.get(), Qt::RightButton, {}, {40, 30});
    ASSERT_TRUE(region->menu());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    // Closing may take several turns of the event loop. Counting the selections after the menu is
    // gone also catches one reported while it closes.
    QTRY_VERIFY(!region->menu());
    EXPECT_EQ(selected.count(), 0);
}

} // namespace
