#pragma once

#include <QPointF>

#include <vector>

/// The arithmetic of the section columns: blocks in their given order, top to
/// bottom and then on to the next column, with the breaks chosen so that the
/// tallest column is as short as possible. Free of any toolkit.
class SectionColumnsLayout {
public:
    struct Placement {
        int column = 0;
        double top = 0;
    };
    struct Result {
        int columnCount = 1;
        double childWidth = 0;
        std::vector<QPointF> offsets; ///< one per child, in child order
        double height = 0;
    };

    SectionColumnsLayout(double columnWidth = 320, double columnGap = 12, double rowGap = 8)
        : columnWidth(columnWidth), columnGap(columnGap), rowGap(rowGap) {}

    /// How many columns fit in the width (at least one).
    int columnCount(double width) const;
    /// The width every child is laid out at.
    double childWidth(double width) const;
    /// Positions the children, given the heights they take at `childWidth(width)`.
    Result layout(double width, const std::vector<double>& heights) const;
    double columnWidth;
    double columnGap;
    double rowGap;

private:
    std::vector<Placement> place(const std::vector<double>& heights, double limit) const;
    double smallestLimit(const std::vector<double>& heights, int columns) const;
    int columnsUsed(const std::vector<double>& heights, double limit) const;
};
