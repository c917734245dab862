/*
 * Drags list rows with real pointer events and checks where the drag controller would drop them. A
 * row's gesture passes start, move, end and cancel to the controller, which looks for a row slot
 * of the same scope or a drop zone under the pointer and highlights that one target. A drop on a
 * slot calls the reorder callback; a drop on a zone emits the zone's own signal with the dragged
 * item. Positions are window coordinates that follow from the layout in SetUp, so changing a y or
 * height there shifts the expected targets.
 */
#include "vantrel_pantrix/features/items/gestures/item_drag_controller.h"
#include "vantrel_pantrix/features/items/gestures/item_drag_zone.h"
#include "vantrel_pantrix/features/items/gestures/item_gesture.h"
#include "vantrel_pantrix/features/items/gestures/reorder_drag_slot.h"

#include "support/quick_fixture.h"

#include <QSignalSpy>

namespace {

ListItem listItem(const QString& id, const QString& storeId, const QString& sectionId)
{
    ListItem i;
    i.id = id;
    i.listId = QStringLiteral("L");
    i.name = QStringLiteral("Item ") + id;
    i.storeId = storeId;
    i.sectionId = sectionId;
    return i;
}

// Store 1's group (y 0..300) holds the block of section "a" (y 40..200) with
// rows i1 and i2; store 2's group (y 300..600) holds row i3 of another block.
class ItemDragItemTest : public QuickFixture {
protected:
    ItemDragController* controller = nullptr;

    void SetUp() override
    {
        // In window coordinates row i1 covers y 80 to 120, i2 120 to 160 and i3 380 to 420. The
        // scope names store and section, so i1 and i2 can be reordered among themselves while i3
        // is no reorder target for them.
        load(R"(
            ItemDragController { id: drag; objectName: "controller" }
            component Row: ReorderSlot {
                id: slot
                property var listItem
                registry: drag; kind: "item"; width: 320; height: 40
                ItemGesture {
                    objectName: "gesture-" + slot.entryId; anchors.fill: parent; swipeEnabled: true
                    onDragStart: (p) => drag.start(this, slot.listItem, p)
                    onDragMove: (p) => drag.move(p)
                    onDragEnd: (p) => drag.drop(p)
                    onDragCancel: drag.cancel()
                }
            }
            DropZone {
                objectName: "store-zone-1"; controller: drag; width: 400; height: 300
                DropZone {
                    objectName: "block-zone-a"; controller: drag; x: 16; y: 40; width: 320; height: 160
                    Row { objectName: "row-i1"; y: 40; entryId: "i1"; scope: "items:1:a" }
                    Row { objectName: "row-i2"; y: 80; entryId: "i2"; scope: "items:1:a" }
                }
            }
            DropZone {
                objectName: "store-zone-2"; controller: drag; y: 300; width: 400; height: 300
                Row { objectName: "row-i3"; x: 16; y: 80; entryId: "i3"; scope: "items:2:c" }
            }
        )");
        controller = item<ItemDragController>("controller");
        controller->setProperty("cardColor", QColor(Qt::white));
        // The items are C++ values, so they are set after loading. The gesture reads them when a
        // drag starts, so they must be in place before the first press.
        item("row-i1")->setProperty("listItem", QVariant::fromValue(listItem("i1", "1", "a")));
        item("row-i2")->setProperty("listItem", QVariant::fromValue(listItem("i2", "1", "a")));
        item("row-i3")->setProperty("listItem", QVariant::fromValue(listItem("i3", "2", "c")));
    }

    bool hovered(const char* zone) { return item<DropZone>(zone)->hovered(); }
    ReorderSlot::DropEdge edge(const char* row) { return item<ReorderSlot>(row)->dropEdge(); }
    QPoint scene(qreal x, qreal y) const { return QPoint(int(x), int(y)); }
};

TEST_F(ItemDragItemTest, InnermostZoneWinsThenSlotOfSameScopeThenOtherScopeIgnored)
{
    QSignalSpy droppedOnOtherStore(item<DropZone>("store-zone-2"), &DropZone::dropped);
    press(scene(100, 100)); // row i1 (block y 40 + row y 40 + 20)
    moveTo(scene(100, 130)); // into the gap under the rows of the block: starts the drag
    // Both rows end at y 160 and the block at 200, so this point meets no slot and the block zone
    // takes the hover. The store zone around it stays unlit, as just the innermost zone counts.
    moveTo(scene(100, 180));
    EXPECT_TRUE(controller->dragging());
    EXPECT_TRUE(item("drag-card"));
    EXPECT_TRUE(hovered("block-zone-a"));
    EXPECT_FALSE(hovered("store-zone-1"));

    moveTo(scene(100, 250)); // store 1 outside the block
    EXPECT_FALSE(hovered("block-zone-a"));
    EXPECT_TRUE(hovered("store-zone-1"));

    // Row i2 has its middle at y 140: 125 marks its top edge, 155 below marks its bottom edge.
    // While a slot is the target, neither zone around it is hovered.
    moveTo(scene(100, 125)); // upper half of row i2
    EXPECT_EQ(edge("row-i2"), ReorderSlot::TopEdge);
    EXPECT_FALSE(hovered("store-zone-1"));
    EXPECT_FALSE(hovered("block-zone-a"));
    EXPECT_TRUE(item("row-i2")->findChild<QQuickItem*>("drop-edge-bar")->isVisible());
    moveTo(scene(100, 155)); // lower half
    EXPECT_EQ(edge("row-i2"), ReorderSlot::BottomEdge);

    moveTo(scene(100, 400)); // row i3, another scope: only its store's zone
    EXPECT_EQ(edge("row-i2"), ReorderSlot::NoEdge);
    EXPECT_EQ(edge("row-i3"), ReorderSlot::NoEdge);
    EXPECT_TRUE(hovered("store-zone-2"));
    // The drop goes to the zone hovered last, and its signal carries the dragged item, not the row
    // i3 under the pointer.
    release(scene(100, 400));

    ASSERT_EQ(droppedOnOtherStore.count(), 1);
    EXPECT_EQ(droppedOnOtherStore.first().first().value<ListItem>().id, "i1");
    EXPECT_FALSE(controller->dragging());
    EXPECT_FALSE(hovered("store-zone-2"));
    // The card is looked for after the event loop has run, not directly after the release.
    settle();
    EXPECT_FALSE(find("drag-card"));
}

TEST_F(ItemDragItemTest, DropOnARowOfTheBlockReorders)
{
    std::vector<std::tuple<QString, QString, bool>> reorders;
    // The callback writes to a local vector by reference, so the drag must end before the test
    // returns.
    controller->onReorderItem = [&](const ListItem& i, const ReorderItem& t, bool before) {
        reorders.emplace_back(i.id, t.id, before);
    };
    press(scene(100, 100));
    moveTo(scene(100, 120));
    moveTo(scene(100, 150));
    release(scene(100, 150));
    ASSERT_EQ(reorders.size(), 1u);
    // The release at y 150 is below the middle of i2 at 140, so i1 goes after it and the flag for
    // "before" is false.
    EXPECT_EQ(reorders[0], std::make_tuple(QString("i1"), QString("i2"), false));
    EXPECT_EQ(edge("row-i2"), ReorderSlot::NoEdge);
}

TEST_F(ItemDragItemTest, EscapeEndsTheDragWithoutADrop)
{
    QSignalSpy dropped(item<DropZone>("store-zone-1"), &DropZone::dropped);
    press(scene(100, 100));
    moveTo(scene(100, 130));
    moveTo(scene(100, 250));
    EXPECT_TRUE(hovered("store-zone-1"));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(controller->dragging());
    EXPECT_FALSE(hovered("store-zone-1"));
    // The button is still down after Escape, so the later release must not be taken for a drop on
    // the zone last hovered.
    release(scene(100, 250));
    EXPECT_EQ(dropped.count(), 0);
}

TEST_F(ItemDragItemTest, DestroyedZoneLeavesTheController)
{
    // Deletes the block together with its two rows, so the controller must forget all three before
    // the next hit test.
    delete item<DropZone>("block-zone-a");
    press(scene(100, 20));
    EXPECT_FALSE(controller->dragging());
    // Started directly, without a gesture. The point (100, 100) was on row i1 inside the block;
    // with both gone, the store zone beneath is the innermost one left.
    controller->start(window->contentItem(), listItem("x", "9", "z"), QPointF(100, 100));
    EXPECT_TRUE(hovered("store-zone-1"));
    controller->cancel();
    release(scene(100, 20));
}

} // namespace
