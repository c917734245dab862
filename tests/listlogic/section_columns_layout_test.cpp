/*
 * Checks how a given width is divided into columns and how blocks of given heights are spread over
 * them. The expected numbers follow from columns 320 wide with 12 between them and 8 between
 * stacked blocks. Blocks keep their order, column by column, and the height is that of the tallest
 * column.
 */
#include "vantrel_pantrix/core/section_columns_layout.h"

#include <gtest/gtest.h>

namespace {

struct WidthCase {
    double width;
    int columns;
    double childWidth;
};

class ColumnWidths : public ::testing::TestWithParam<WidthCase> {};

TEST_P(ColumnWidths, CountAndChildWidth)
{
    const SectionColumnsLayout layout;
    EXPECT_EQ(layout.columnCount(GetParam().width), GetParam().columns);
    EXPECT_DOUBLE_EQ(layout.childWidth(GetParam().width), GetParam().childWidth);
}

// Two columns need 320 + 12 + 320 = 652, so 651 gives one; three need 984. Below 320 the single
// column shrinks to the width, and width 0 still counts as one column.
INSTANTIATE_TEST_SUITE_P(Widths, ColumnWidths,
                         ::testing::Values(WidthCase{500, 1, 320}, WidthCase{200, 1, 200}, WidthCase{652, 2, 320},
                                           WidthCase{651, 1, 320}, WidthCase{984, 3, 320}, WidthCase{0, 1, 0}));

TEST(SectionColumnsLayout, TwoColumnsSitAtZeroAnd332)
{
    const auto r = SectionColumnsLayout().layout(652, {100, 100});
    ASSERT_EQ(r.offsets.size(), 2u);
    EXPECT_EQ(r.offsets[0], QPointF(0, 0));
    EXPECT_EQ(r.offsets[1], QPointF(332, 0));
    EXPECT_DOUBLE_EQ(r.height, 100);
}

// The other split with two filled columns, 50 beside 50 and 100, would be 50 + 8 + 100 = 158 high,
// so 108 is the lower one.
TEST(SectionColumnsLayout, BalancesTheTallestColumn)
{
    // 50 and 50 share the first column (tops 0 and 58), 100 stands alone.
    const auto r = SectionColumnsLayout().layout(652, {50, 50, 100});
    ASSERT_EQ(r.offsets.size(), 3u);
    EXPECT_EQ(r.offsets[0], QPointF(0, 0));
    EXPECT_EQ(r.offsets[1], QPointF(0, 58));
    EXPECT_EQ(r.offsets[2], QPointF(332, 0));
    EXPECT_DOUBLE_EQ(r.height, 108);
}

// 1000 has room for three columns (984). The count stays 3 although two blocks fill only two of
// them.
TEST(SectionColumnsLayout, SpareColumnsStayEmpty)
{
    const auto r = SectionColumnsLayout().layout(1000, {100, 100});
    EXPECT_EQ(r.columnCount, 3);
    EXPECT_EQ(r.offsets[0], QPointF(0, 0));
    EXPECT_EQ(r.offsets[1], QPointF(332, 0));
    EXPECT_DOUBLE_EQ(r.height, 100);
}

// 30 and 400 stacked would be 438 high, so 30 stands alone. The last four need 40 + 50 + 60 + 20
// plus three gaps of 8, which is 194 and fits the third column.
TEST(SectionColumnsLayout, TallBlockStandsAloneAndOrderIsKept)
{
    const std::vector<double> heights{30, 400, 40, 50, 60, 20};
    const auto r = SectionColumnsLayout().layout(984, heights);
    // Reading columns left to right, each top to bottom, gives the child order.
    for (std::size_t i = 1; i < r.offsets.size(); ++i) {
        const auto& a = r.offsets[i - 1];
        const auto& b = r.offsets[i];
        EXPECT_TRUE(b.x() > a.x() || (b.x() == a.x() && b.y() > a.y())) << i;
    }
    // The 400 block shares its column with nothing taller than the limit allows.
    EXPECT_DOUBLE_EQ(r.offsets[1].y(), 0);
    EXPECT_NE(r.offsets[2].x(), r.offsets[1].x());
    EXPECT_DOUBLE_EQ(r.height, 400);
}

TEST(SectionColumnsLayout, NoChildrenHaveNoHeight)
{
    const auto r = SectionColumnsLayout().layout(700, {});
    EXPECT_TRUE(r.offsets.empty());
    EXPECT_DOUBLE_EQ(r.height, 0);
}

// One column of 200: the second block starts at 10 + 8 = 18 and ends at 18 + 20 = 38.
TEST(SectionColumnsLayout, NarrowWidthShrinksTheChildren)
{
    const auto r = SectionColumnsLayout().layout(200, {10, 20});
    EXPECT_DOUBLE_EQ(r.childWidth, 200);
    EXPECT_EQ(r.offsets[1], QPointF(0, 18));
    EXPECT_DOUBLE_EQ(r.height, 38);
}

} // namespace
