/*
 * Checks which target a dragged item picks and what happens on release, using fake drop zones and
 * fake reorder rows with fixed rectangles. On start and on move the controller looks for a row of
 * the dragged item's own scope first, then for the smallest zone under the pointer, and marks the
 * winner. A drop either reports a reorder or hands the item to the zone, and clears the mark.
 * Targets are registered as plain pointers, so they must stay in place and outlive the controller.
 */
#include "vantrel_pantrix/features/items/gestures/item_drag_controller.h"

#include "list_fixture.h"

#include <gtest/gtest.h>

#include <deque>

using namespace fixture;

namespace {

class FakeZone final : public DropTarget {
public:
    explicit FakeZone(std::optional<QRectF> rect) : rect(rect) {}
    // An empty rectangle stands for a target that has no place on screen; it must be passed over,
    // not treated as a match.
    std::optional<QRectF> globalRect() const override { return rect; }
    void setHovered(bool h) override { hovered = h; }
    void accept(const ListItem& item) override { accepted.push_back(item.id); }

    std::optional<QRectF> rect;
    bool hovered = false;
    QStringList accepted;
};

class FakeSlot final : public ReorderTarget {
public:
    FakeSlot(ReorderItem item, QRectF rect) : entry(std::move(item)), rect(rect) {}
    ReorderItem item() const override { return entry; }
    std::optional<QRectF> globalRect() const override { return rect; }
    void setDropEdge(std::optional<bool> e) override { edge = e; }

    ReorderItem entry;
    QRectF rect;
    // True marks the upper edge (drop before this row), false the lower edge, and empty means no
    // mark.
    std::optional<bool> edge;
};

// Store 1's group (0..400 tall) holds section block "a" (rows i1, i2) at 40..200;
// store 2's group below holds its block "c" with row i3.
class ItemDragControllerTest : public ::testing::Test {
protected:
    // The targets outlive the controller, which unmarks them when it ends.
    FakeZone storeZone{QRectF(0, 0, 600, 400)};
    FakeZone blockZone{QRectF(16, 40, 320, 160)};
    FakeZone sameSizeZone{QRectF(16, 40, 320, 160)};
    FakeZone otherStoreZone{QRectF(0, 400, 600, 200)};
    FakeZone unplaced{std::nullopt};
    // A deque does not move its elements when more are added at the end, so pointers to the rows
    // stay valid.
    std::deque<FakeSlot> rows;
    ItemDragController controller;
    struct Reorder {
        QString item;
        QString target;
        bool before;
    };
    std::vector<Reorder> reorders;

    void SetUp() override
    {
        controller.setCardFactory({});
        controller.onReorderItem = [this](const ListItem& i, const ReorderItem& t, bool b) {
            reorders.push_back({i.id, t.id, b});
        };
        // The order matters: blockZone comes before sameSizeZone to decide the tie, while
        // storeZone comes before both, so the inner zone cannot win merely by being registered
        // first.
        for (FakeZone* z : {&unplaced, &storeZone, &blockZone, &sameSizeZone, &otherStoreZone})
            controller.registerDrop(z);
        // The rows cover 80..120 and 120..160 inside the block at 40..200, which leaves 40..80 as
        // block area without a row.
        rows.emplace_back(ReorderItem{"i1", "items:1:a", "one", ReorderKind::Item}, QRectF(16, 80, 320, 40));
        rows.emplace_back(ReorderItem{"i2", "items:1:a", "two", ReorderKind::Item}, QRectF(16, 120, 320, 40));
        rows.emplace_back(ReorderItem{"i3", "items:2:c", "three", ReorderKind::Item}, QRectF(16, 480, 320, 40));
        for (auto& r : rows)
            controller.registerReorder(&r);
    }
};

TEST_F(ItemDragControllerTest, InnermostZoneWinsAndFirstRegisteredOnATie)
{
    controller.start(nullptr, item("i1", "1", "a"), {20, 50}); // in the block, above the rows
    EXPECT_TRUE(blockZone.hovered);
    EXPECT_FALSE(sameSizeZone.hovered);
    EXPECT_FALSE(storeZone.hovered);
    // Above the block's top at 40 and right of its edge at 336, but still within the store zone.
    controller.move({500, 20}); // the group's gap
    EXPECT_FALSE(blockZone.hovered);
    EXPECT_TRUE(storeZone.hovered);
    controller.drop({500, 20});
    EXPECT_EQ(storeZone.accepted, QStringList{"i1"});
    EXPECT_FALSE(storeZone.hovered);
    EXPECT_FALSE(controller.dragging());
}

TEST_F(ItemDragControllerTest, SlotOfTheSameScopeWinsOverZones)
{
    controller.start(nullptr, item("i1", "1", "a"), {20, 50});
    // i2 spans 120..160 with its middle at 140, so 125 means before it and 150 after it.
    controller.move({20, 125}); // upper half of i2
    EXPECT_EQ(rows[1].edge, std::optional<bool>(true));
    EXPECT_FALSE(blockZone.hovered);
    controller.move({20, 150}); // lower half
    EXPECT_EQ(rows[1].edge, std::optional<bool>(false));
    controller.drop({20, 150});
    ASSERT_EQ(reorders.size(), 1u);
    EXPECT_EQ(reorders[0].target, "i2");
    EXPECT_FALSE(reorders[0].before);
    EXPECT_FALSE(rows[1].edge);
    EXPECT_TRUE(blockZone.accepted.isEmpty());
}

TEST_F(ItemDragControllerTest, SlotOfAnotherScopeIsIgnored)
{
    controller.start(nullptr, item("i1", "1", "a"), {20, 50});
    // i3 lies here but belongs to "items:2:c", while i1's row has "items:1:a". The search goes on
    // to the zones and finds store 2's.
    controller.move({20, 490}); // over i3 of store 2
    EXPECT_FALSE(rows[2].edge);
    EXPECT_TRUE(otherStoreZone.hovered);
    controller.drop({20, 490});
    EXPECT_TRUE(reorders.empty());
    EXPECT_EQ(otherStoreZone.accepted, QStringList{"i1"});
}

TEST_F(ItemDragControllerTest, OwnRowIsNoTarget)
{
    controller.start(nullptr, item("i1", "1", "a"), {20, 90});
    // The pointer is on i1's own row at 80..120; a row cannot be placed next to itself, so the
    // zone behind it takes the mark.
    EXPECT_FALSE(rows[0].edge);
    EXPECT_TRUE(blockZone.hovered);
}

TEST_F(ItemDragControllerTest, RowWithoutSlotIsNeverReordered)
{
    // The item names the same store and section as the rows, but no registered row carries its id.
    // The scope comes from that row, so without one there is nothing to compare and the zone takes
    // the drop.
    controller.start(nullptr, item("x", "1", "a"), {20, 125});
    EXPECT_FALSE(rows[1].edge);
    controller.drop({20, 125});
    EXPECT_TRUE(reorders.empty());
    EXPECT_EQ(blockZone.accepted, QStringList{"x"});
}

TEST_F(ItemDragControllerTest, DropOverNothingOnlyEnds)
{
    controller.start(nullptr, item("i1", "1", "a"), {20, 50});
    controller.drop({900, 900});
    EXPECT_TRUE(reorders.empty());
    for (FakeZone* z : {&storeZone, &blockZone, &otherStoreZone})
        EXPECT_TRUE(z->accepted.isEmpty());
}

TEST_F(ItemDragControllerTest, CancelClearsEveryMark)
{
    // Starting a drag marks the target under the pointer at once, without waiting for a move.
    controller.start(nullptr, item("i1", "1", "a"), {20, 125});
    controller.cancel();
    EXPECT_FALSE(rows[1].edge);
    controller.start(nullptr, item("i1", "1", "a"), {20, 50});
    controller.cancel();
    EXPECT_FALSE(blockZone.hovered);
    // A drop after a cancel does nothing, because no drag is running any more.
    controller.drop({20, 50});
    EXPECT_TRUE(blockZone.accepted.isEmpty());
}

TEST_F(ItemDragControllerTest, UnregisteredTargetsDropOut)
{
    controller.unregisterDrop(&blockZone);
    controller.unregisterDrop(&sameSizeZone);
    controller.start(nullptr, item("i1", "1", "a"), {20, 50});
    EXPECT_TRUE(storeZone.hovered);
}

TEST_F(ItemDragControllerTest, StartFromQmlTakesAWrappedItem)
{
    controller.start(nullptr, QVariant::fromValue(item("i1", "1", "a")), QPointF(20, 50));
    EXPECT_TRUE(controller.dragging());
    EXPECT_EQ(controller.name(), "item i1");
    EXPECT_EQ(controller.property("draggedItem").value<ListItem>().id, "i1");
    // Ends the first drag, so that the check below shows the second start was ignored.
    controller.cancel();
    controller.start(nullptr, QVariant(42), QPointF(20, 50)); // not an item: ignored
    EXPECT_FALSE(controller.dragging());
}

} // namespace
