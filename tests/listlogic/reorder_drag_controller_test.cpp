/*
 * Drives a ReorderDragController over fake slots with known rectangles. SetUp registers the slots
 * and collects what onReorder reports. Starting or moving a drag marks an edge on the slot under
 * the pointer, and dropping there reports the moved entry, the target and the side. The tests read
 * the edges and the reports after each step.
 */
#include "vantrel_pantrix/features/items/gestures/reorder_drag_controller.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// A slot without a widget: the test gives its entry and rectangle, and the controller writes the
// edge that the test reads back.
class FakeSlot final : public ReorderTarget {
public:
    FakeSlot(ReorderItem item, std::optional<QRectF> rect) : entry(std::move(item)), rect(rect) {}
    ReorderItem item() const override { return entry; }
    std::optional<QRectF> globalRect() const override { return rect; }
    void setDropEdge(std::optional<bool> e) override { edge = e; }

    ReorderItem entry;
    std::optional<QRectF> rect;
    // True is the bar before the slot, false the bar after it, and empty means no bar.
    std::optional<bool> edge;
};

struct Report {
    ReorderItem moved;
    ReorderItem target;
    bool before;
};

class ReorderDragControllerTest : public ::testing::Test {
protected:
    ReorderDragController controller;
    // The controller is given the addresses of these slots. Appending to a deque does not move its
    // elements, as growing a vector could.
    std::deque<FakeSlot> slotList;
    std::vector<Report> reports;

    void SetUp() override
    {
        controller.setCardFactory({});
        controller.onReorder = [this](const ReorderItem& m, const ReorderItem& t, bool b) {
            reports.push_back({m, t, b});
        };
        // Three stores stacked 100 high, and a section of store "1".
        slotList.emplace_back(ReorderItem{"1", "list:L", "A", ReorderKind::Store}, QRectF(0, 0, 300, 100));
        slotList.emplace_back(ReorderItem{"2", "list:L", "B", ReorderKind::Store}, QRectF(0, 100, 300, 100));
        // Without a rectangle this slot cannot be hit by the pointer, but its entry can still be
        // dragged.
        slotList.emplace_back(ReorderItem{"3", "list:L", "C", ReorderKind::Store}, std::nullopt);
        // Lies inside the rectangle of store "1", so a pointer at y 50 is over both slots and the
        // entry's kind and scope must decide.
        slotList.emplace_back(ReorderItem{"s1", "1", "Dairy", ReorderKind::Section}, QRectF(0, 40, 300, 40));
        for (auto& s : slotList)
            controller.registerReorder(&s);
    }
};

TEST_F(ReorderDragControllerTest, BarFollowsTheHalfOfTheSlot)
{
    controller.start(nullptr, slotList[0].entry, {10, 10});
    EXPECT_FALSE(slotList[0].edge); // own slot is no target
    // Slot "2" covers y 100 to 200 with its middle at 150, so 120 puts the bar before it and 180
    // after it.
    controller.move({10, 120});
    EXPECT_EQ(slotList[1].edge, std::optional<bool>(true));
    controller.move({10, 180});
    EXPECT_EQ(slotList[1].edge, std::optional<bool>(false));
    controller.drop({10, 180});
    EXPECT_FALSE(slotList[1].edge);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].moved.id, "1");
    EXPECT_EQ(reports[0].target.id, "2");
    EXPECT_FALSE(reports[0].before);
    EXPECT_FALSE(controller.dragging());
}

TEST_F(ReorderDragControllerTest, OtherScopesAndOwnSlotAreIgnored)
{
    ReorderItem otherSection{"s9", "2", "Bakery", ReorderKind::Section};
    // "s1" is also a section, but its scope is store "1" and the dragged one's is store "2".
    controller.start(nullptr, otherSection, {10, 50}); // over "s1" of store 1 and over store 1
    for (const auto& s : slotList)
        EXPECT_FALSE(s.edge);
    controller.drop({10, 50});
    EXPECT_TRUE(reports.empty());
}

TEST_F(ReorderDragControllerTest, DropOutsideEverySlotOnlyEnds)
{
    controller.start(nullptr, slotList[0].entry, {10, 10});
    controller.drop({10, 500});
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(controller.dragging());
}

TEST_F(ReorderDragControllerTest, CancelClearsTheBarAndReportsNothing)
{
    controller.start(nullptr, slotList[1].entry, {10, 10});
    // The bar appears at the start already, without a move.
    EXPECT_EQ(slotList[0].edge, std::optional<bool>(true));
    controller.cancel();
    EXPECT_FALSE(slotList[0].edge);
    // The drag has ended, so a drop over a valid slot must not report either.
    controller.drop({10, 10});
    EXPECT_TRUE(reports.empty());
}

TEST_F(ReorderDragControllerTest, RectanglesAreHalfOpen)
{
    controller.start(nullptr, slotList[2].entry, {10, 100}); // top edge of "2", bottom edge of "1" excluded
    EXPECT_FALSE(slotList[0].edge);
    EXPECT_EQ(slotList[1].edge, std::optional<bool>(true));
    // The slot covers x from 0 up to but not including 300; y 150 is well inside it.
    controller.move({300, 150}); // right edge excluded
    EXPECT_FALSE(slotList[1].edge);
}

TEST_F(ReorderDragControllerTest, AutoScrollOnEveryMoveOnly)
{
    std::vector<QPointF> scrolled;
    controller.onAutoScroll = [&](QPointF p) { scrolled.push_back(p); };
    controller.move({1, 1}); // idle: ignored
    controller.start(nullptr, slotList[0].entry, {10, 10});
    controller.move({10, 20});
    controller.move({10, 30});
    // The start position {10, 10} is missing here because starting a drag does not scroll.
    EXPECT_EQ(scrolled, (std::vector<QPointF>{{10, 20}, {10, 30}}));
}

} // namespace
