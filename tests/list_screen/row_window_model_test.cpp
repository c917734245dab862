/*
 * Checks a model that shows a run of consecutive rows from a source list, plus one pinned row that
 * may lie outside the run. Each test moves the window or changes the source, then compares the
 * visible rows and their source positions with what is expected. Signal spies check that rows
 * which stay visible are not removed and inserted again.
 */
#include "vantrel_pantrix/features/items/screen/row_window_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringListModel>

#include <gtest/gtest.h>

namespace {

// A window over a list of ten letters, checked by Qt's model tester throughout.
class RowWindow : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the spies and the tester go before the window,
    // and the window before its source.
    QStringListModel source{QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}};
    RowWindowModel window;
    // In fatal mode, an inconsistent signal or index aborts the run at the moment it occurs.
    QAbstractItemModelTester tester{&window, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QSignalSpy inserted{&window, &QAbstractItemModel::rowsInserted};
    QSignalSpy removed{&window, &QAbstractItemModel::rowsRemoved};

    void SetUp() override
    {
        window.setSource(&source);
        window.setFirst(3);
        window.setSize(4);
        // Setting up the window emits signals too; they are dropped so that tests count only their
        // own.
        inserted.clear();
        removed.clear();
    }

    /// The rows shown as "text@position".
    QStringList shown() const
    {
        QStringList out;
        for (int i = 0; i < window.rowCount(); ++i) {
            const QModelIndex at = window.index(i);
            out << at.data().toString() + "@" + at.data(RowWindowModel::PositionRole).toString();
        }
        return out;
    }
};

TEST_F(RowWindow, ShowsTheRowsOfTheWindowWithTheirPositions)
{
    EXPECT_EQ(shown(), (QStringList{"d@3", "e@4", "f@5", "g@6"}));
    EXPECT_TRUE(window.roleNames().values().contains("position"));
    EXPECT_TRUE(window.roleNames().values().contains("display"));

    // Four rows from 8 would reach row 11, but the source ends at row 9.
    window.setFirst(8);
    EXPECT_EQ(shown(), (QStringList{"i@8", "j@9"})) << "a window past the end shows what is there";
    window.setSize(0);
    EXPECT_EQ(window.rowCount(), 0);
}

TEST_F(RowWindow, MovingTheWindowAddsAndDropsOnlyTheRowsAtItsEdges)
{
    window.setFirst(5);
    EXPECT_EQ(shown(), (QStringList{"f@5", "g@6", "h@7", "i@8"}));
    ASSERT_EQ(removed.size(), 1);
    // The signal's arguments are parent, first and last. Going from rows 3-6 to 5-8 drops d and e
    // at 0-1, then adds h and i at 2-3 behind the two that stayed.
    EXPECT_EQ(removed[0][1].toInt(), 0);
    EXPECT_EQ(removed[0][2].toInt(), 1);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 2);
    EXPECT_EQ(inserted[0][2].toInt(), 3);

    window.setFirst(2);
    EXPECT_EQ(shown(), (QStringList{"c@2", "d@3", "e@4", "f@5"}));
}

TEST_F(RowWindow, APinnedRowStaysShownOutsideTheWindow)
{
    window.setPinned(8);
    EXPECT_EQ(shown(), (QStringList{"d@3", "e@4", "f@5", "g@6", "i@8"}));
    window.setFirst(0);
    EXPECT_EQ(shown(), (QStringList{"a@0", "b@1", "c@2", "d@3", "i@8"}));
    source.insertRows(0, 1);
    EXPECT_EQ(window.pinned(), 9) << "the pin follows its row";
    EXPECT_EQ(shown().last(), "i@9");
    // The window now covers rows 7 to 10 and so contains the pinned row 9, which must appear once
    // only.
    window.setFirst(7);
    EXPECT_EQ(shown(), (QStringList{"g@7", "h@8", "i@9", "j@10"}));
    window.setFirst(0);
    window.setPinned(-1);
    // Row 0 is the one inserted above without text, hence "@0".
    EXPECT_EQ(shown(), (QStringList{"@0", "a@1", "b@2", "c@3"}));
}

TEST_F(RowWindow, FollowsTheSourceRowByRow)
{
    QSignalSpy changed(&window, &QAbstractItemModel::dataChanged);

    // A row inserted above the window pushes one row in at the top and one out at the bottom;
    // the rows that stay only report their new position.
    source.insertRows(0, 1);
    source.setData(source.index(0), "new");
    // The window stays at positions 3 to 6 while the letters shift by one: c enters and g leaves.
    EXPECT_EQ(shown(), (QStringList{"c@3", "d@4", "e@5", "f@6"}));
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(inserted.size(), 1);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last()[2].value<QList<int>>(), QList<int>{RowWindowModel::PositionRole});

    // A row removed inside the window.
    source.removeRows(4, 1);
    EXPECT_EQ(shown(), (QStringList{"c@3", "e@4", "f@5", "g@6"}));

    // A row moved inside the source.
    source.moveRows({}, 9, 1, {}, 4);
    // Moving j from row 9 to row 4 pushes g out of the window.
    EXPECT_EQ(shown(), (QStringList{"c@3", "j@4", "e@5", "f@6"}));

    // Changed data is reported for the rows shown only.
    changed.clear();
    source.setData(source.index(5), "E");
    source.setData(source.index(0), "first");
    ASSERT_EQ(changed.size(), 1);
    // Source row 5 is row 2 of a window starting at 3; the change to row 0 is outside and reports
    // nothing.
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 2);
    EXPECT_EQ(shown()[2], "E@5");

    // Emptied and refilled.
    source.setStringList({});
    EXPECT_EQ(window.rowCount(), 0);
    source.setStringList({"x", "y", "z", "w", "v"});
    // First and size outlast the empty source, so of five rows only 3 and 4 fall inside.
    EXPECT_EQ(shown(), (QStringList{"w@3", "v@4"}));

    window.setSource(nullptr);
    EXPECT_EQ(window.rowCount(), 0);
}

} // namespace
