/*
 * Turns an available width and a list of child heights into column offsets and a total height.
 * layout() gets the column count and child width from the width, smallestLimit() bisects for the
 * lowest column height at which the blocks still fit in that many columns, and place() then walks
 * the blocks under that limit. place() and columnsUsed() share one break rule, so a change to one
 * has to be made in the other.
 */
#include "vantrel_pantrix/core/section_columns_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

int SectionColumnsLayout::columnCount(double width) const
{
    // n columns need only n - 1 gaps, so one gap is added to the width before dividing: 652 with
    // columns of 320 and gaps of 12 gives 664 / 332 = 2.
    const double n = std::floor((width + columnGap) / (columnWidth + columnGap));
    return n < 1 ? 1 : static_cast<int>(n);
}

double SectionColumnsLayout::childWidth(double width) const { return std::min(columnWidth, width); }

std::vector<SectionColumnsLayout::Placement> SectionColumnsLayout::place(const std::vector<double>& heights,
                                                                         double limit) const
{
    std::vector<Placement> out;
    out.reserve(heights.size());
    int column = 0;
    bool columnEmpty = true;
    double y = 0;
    for (const double h : heights) {
        // The first block of a column is taken whatever its height, so no column stays empty.
        if (!columnEmpty && y + rowGap + h > limit) {
            ++column;
            columnEmpty = true;
            y = 0;
        }
        const double top = columnEmpty ? 0 : y + rowGap;
        out.push_back({column, top});
        y = top + h;
        columnEmpty = false;
    }
    return out;
}

// Same walk as place(), without building the placements: the bisection only
// needs the number of columns.
int SectionColumnsLayout::columnsUsed(const std::vector<double>& heights, double limit) const
{
    int column = 0;
    bool columnEmpty = true;
    double y = 0;
    for (const double h : heights) {
        if (!columnEmpty && y + rowGap + h > limit) {
            ++column;
            columnEmpty = true;
            y = 0;
        }
        y = columnEmpty ? h : y + rowGap + h;
        columnEmpty = false;
    }
    return column + 1;
}

double SectionColumnsLayout::smallestLimit(const std::vector<double>& heights, int columns) const
{
    if (heights.empty())
        return 0;
    // No limit below the tallest block can work, and everything stacked in one column fits any
    // count, so the answer lies between. Heights 100, 50, 50 with gap 8 in two columns start at
    // 100 and 216 and close in on 108.
    double lo = *std::max_element(heights.begin(), heights.end());
    double hi = std::accumulate(heights.begin(), heights.end(), 0.0) + rowGap * double(heights.size() - 1);
    for (int step = 0; step < 60 && hi - lo > 0.01; ++step) {
        const double mid = (lo + hi) / 2;
        if (columnsUsed(heights, mid) <= columns)
            hi = mid;
        else
            lo = mid;
    }
    // hi is the end known to fit; lo may still need a column too many.
    return hi;
}

SectionColumnsLayout::Result SectionColumnsLayout::layout(double width, const std::vector<double>& heights) const
{
    Result result;
    result.columnCount = columnCount(width);
    result.childWidth = childWidth(width);
    const auto placed = place(heights, smallestLimit(heights, result.columnCount));
    result.offsets.reserve(placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const auto& p = placed[i];
        result.offsets.emplace_back(p.column * (result.childWidth + columnGap), p.top);
        result.height = std::max(result.height, p.top + heights[i]);
    }
    return result;
}
