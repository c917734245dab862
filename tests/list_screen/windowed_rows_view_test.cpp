// Item rows made near the part of the list in view: as the view moves, only the
// rows that enter or leave the window are made or dropped.
#include "vantrel_pantrix/features/items/screen/item_rows_model.h"
#include "vantrel_pantrix/features/items/screen/row_window_model.h"

#include "support/quick_fixture.h"

#include <QSignalSpy>

namespace {

// Ten rows of 56 px (one column) under a view 200 px high (the window reaches
// 100 px above and below it).
class WindowedRows : public QuickFixture {
protected:
    ItemRowsModel model;
    QQuickItem* rows = nullptr;
    RowWindowModel* window = nullptr;

    void SetUp() override
    {
        std::vector<ListItem> list;
        for (int i = 0; i < 10; ++i)
            list.push_back(ListItem{.id = QStringLiteral("i%1").arg(i), .listId = QStringLiteral("l"),
                                    .name = QStringLiteral("Item %1").arg(i)});
        model.setItems(list);
        load(R"(
            WindowedItemRows { objectName: "rows"; width: 300; viewHeight: 200; viewTop: 400 }
        )");
        rows = item("rows");
        ASSERT_TRUE(rows);
        rows->setProperty("items", QVariant::fromValue(&model));
        window = rows->findChild<RowWindowModel*>();
        ASSERT_TRUE(window);
    }

    QStringList made() const
    {
        QStringList out;
        // (a dropped row waits for deletion outside the rows)
        for (int i = 0; i < 10; ++i)
            for (QQuickItem* row : items(QStringLiteral("item-title-i%1").arg(i)))
                if (row->parentItem() && row->window()) {
                    out << QStringLiteral("i%1").arg(i);
                    break;
                }
        return out;
    }
};

TEST_F(WindowedRows, AWindowThatGrowsAtTheTopKeepsTheRowsAtItsEnd)
{
    // From 300 px on, lines 5 to 9 (the end of the list), once the first frame is out.
    settle();
    EXPECT_EQ(made(), (QStringList{"i5", "i6", "i7", "i8", "i9"}));
    QSignalSpy removed(window, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(window, &QAbstractItemModel::rowsInserted);

    // One line up: line 4 joins (out of view, after the next frame); the end
    // of the list stays in the window.
    rows->setProperty("viewTop", 344);
    settle();
    EXPECT_EQ(made(), (QStringList{"i4", "i5", "i6", "i7", "i8", "i9"}));
    EXPECT_EQ(removed.count(), 0) << "no row left the window for a moment";
    EXPECT_EQ(inserted.count(), 1);

    // And down again: line 4 leaves (after the next frame), nothing else.
    removed.clear();
    inserted.clear();
    rows->setProperty("viewTop", 400);
    settle();
    EXPECT_EQ(made(), (QStringList{"i5", "i6", "i7", "i8", "i9"}));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(inserted.count(), 0) << "no row joined the window for a moment";
}

// A change shows in the window's next frame without waiting for the rows that
// are only near the part in view: those are made once that frame is rendered.
TEST_F(WindowedRows, RowsOutOfViewAreMadeAfterTheNextFrame)
{
    settle();
    ASSERT_EQ(made(), (QStringList{"i5", "i6", "i7", "i8", "i9"}));

    // Three lines up: in view now lines 4 to 7, and the window reaches line 2.
    rows->setProperty("viewTop", 232);
    EXPECT_EQ(made(), (QStringList{"i4", "i5", "i6", "i7", "i8", "i9"})) << "before the frame: what is in view";
    settle();
    EXPECT_EQ(made(), (QStringList{"i2", "i3", "i4", "i5", "i6", "i7", "i8", "i9"})) << "after it: the whole window";

    // Rows that leave the window go once the next frame is out, in view or
    // not: that frame does not wait while they are let go. (Rows no frame has
    // shown yet go at once: lines 2 and 3, unless a frame came after they joined.)
    rows->setProperty("viewTop", 400);
    const QStringList before = made();
    EXPECT_TRUE(before.contains("i4")) << "before the frame: " << before.join(',').toStdString();
    settle();
    EXPECT_EQ(made(), (QStringList{"i5", "i6", "i7", "i8", "i9"})) << "after it";
}

// A row that leaves the source goes at once, frame or not: nothing shows an
// item that is gone.
TEST_F(WindowedRows, ARowWhoseItemIsGoneGoesAtOnce)
{
    settle();
    ASSERT_EQ(made(), (QStringList{"i5", "i6", "i7", "i8", "i9"}));
    std::vector<ListItem> list;
    for (int i = 0; i < 10; ++i)
        if (i != 7)
            list.push_back(ListItem{.id = QStringLiteral("i%1").arg(i), .listId = QStringLiteral("l"),
                                    .name = QStringLiteral("Item %1").arg(i)});
    model.setItems(list);
    QStringList now = made();
    EXPECT_FALSE(now.contains("i7")) << now.join(',').toStdString();
}

} // namespace
