/*
 * Checks how SectionColumns splits its children into columns, by loading a small QML scene and
 * reading positions after settle(). The width and one child's height then change on that same
 * scene, so the steps depend on their order.
 */
#include "vantrel_pantrix/core/section_columns.h"

#include "support/quick_fixture.h"

namespace {

class SectionColumnsItemTest : public QuickFixture {};

TEST_F(SectionColumnsItemTest, LaysBlocksOutInBalancedColumns)
{
    load(R"(
        SectionColumns {
            objectName: "columns"; width: 652; columnWidth: 320; columnGap: 12; rowGap: 8
            Rectangle { objectName: "a"; implicitHeight: 50 }
            Rectangle { objectName: "b"; implicitHeight: 50 }
            Repeater { model: 1; Rectangle { objectName: "c"; implicitHeight: 100 } }
        }
    )");
    settle();
    auto* columns = item<SectionColumns>("columns");
    // 652 is exactly 320 + 12 + 320, so two columns just fit.
    EXPECT_EQ(columns->columnCount(), 2);
    EXPECT_EQ(item("a")->position(), QPointF(0, 0));
    // Children keep their order down the columns: a, b | c is 108 high, while a | b, c would be
    // 158.
    EXPECT_EQ(item("b")->position(), QPointF(0, 58));
    EXPECT_EQ(item("c")->position(), QPointF(332, 0));
    EXPECT_EQ(item("c")->width(), 320);
    EXPECT_EQ(columns->implicitHeight(), 108);

    // Narrower than two columns: one column, children as wide as the container.
    columns->setWidth(200);
    settle();
    EXPECT_EQ(columns->columnCount(), 1);
    EXPECT_EQ(item("a")->width(), 200);
    EXPECT_EQ(item("c")->position(), QPointF(0, 116));
    EXPECT_EQ(columns->implicitHeight(), 216);

    // A child that grows moves the others.
    columns->setWidth(652);
    item("a")->setImplicitHeight(200);
    settle();
    // With a at 200, keeping b under it would reach 258, so b moves over.
    EXPECT_EQ(item("b")->position(), QPointF(332, 0));
    EXPECT_EQ(item("c")->position(), QPointF(332, 58));
}

} // namespace
