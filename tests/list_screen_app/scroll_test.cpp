// The list screen's scrolling area: auto-scroll while dragging near its edges.
#include "list_screen_app/list_app_fixture.h"

#include <QWheelEvent>

namespace {

class ListScreenScrolling : public ListScreenApp {
protected:
    // Empty until openLongList() has run.
    QString aldi;

    /// A guest's list long enough to scroll: 40 items in one store.
    void openLongList()
    {
        openGuestList();
        const QString list = OfflineSync::guestListId;
        ASSERT_TRUE(engine()->createStore(list, QStringLiteral("Aldi")));
        aldi = engine()->storesFor(list).front().id;
        // The number is padded to two digits, so 7 gives "Item 07" and the names sort in the order
        // they were added.
        for (int i = 0; i < 40; ++i)
            engine()->addItem(list, QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0')),
                              QStringLiteral("Dairy"), aldi);
        ui.settle();
    }
    QQuickItem* body() { return ui.visibleItem(QStringLiteral("list-body")); }
    // Looks the list up anew on each call, so the list screen must be open and its body visible.
    qreal contentY() { return body()->property("contentY").toReal(); }
};

TEST_F(ListScreenScrolling, DraggingNearAnEdgeScrollsTheListThatWay)
{
    openLongList();
    QQuickItem* area = body();
    ASSERT_TRUE(area);
    // The ten moves below scroll by about 120, so there must be more room than that or the end of
    // the list would cut the measurement short.
    ASSERT_GT(area->property("contentHeight").toReal(), area->height() + 200);
    const QString firstItem = engine()->itemsFor(OfflineSync::guestListId).front().id;
    // The section id is optional. It can be read here because openLongList puts every item into
    // Dairy.
    const QString block = *engine()->itemsFor(OfflineSync::guestListId).front().sectionId;

    struct Handle {
        const char* name;
        // A function and not a pointer, so that the item is looked up in its own round, after the
        // list was put back to the top and has settled.
        std::function<QQuickItem*()> item;
    };
    const std::vector<Handle> handles = {
        {"an item row", [&] { return ui.visibleItem("item-" + firstItem); }},
        {"a section header",
         [&] { return ui.visibleItem("section-" + block)->findChild<QQuickItem*>(QStringLiteral("group-title")); }},
    };
    for (const Handle& handle : handles) {
        SCOPED_TRACE(handle.name);
        area->setProperty("contentY", 0);
        ui.settle();
        QQuickItem* grabbed = handle.item();
        ASSERT_TRUE(grabbed);
        const QPoint start = ui.centre(grabbed);
        // Edges in scene coordinates, to match the window positions that the mouse events take.
        const int bottom = int(area->mapToScene({0, area->height()}).y());
        const int top = int(area->mapToScene({0, 0}).y());
        QWindow* w = ui.window.get();

        QTest::mousePress(w, Qt::LeftButton, {}, start);
        // Small steps up to 40 take the pointer past the distance at which a press becomes a drag.
        // The starting position is read only afterwards, so scrolling during these steps does not
        // count.
        for (int dy = 8; dy <= 40; dy += 8)
            QTest::mouseMove(w, start + QPoint(0, dy));
        // Each move within 80 of the bottom edge scrolls down by 12.
        const qreal before = contentY();
        // The y alternates by one pixel so that each event is a real move. Ten moves of 12 make
        // 120, and the check allows 1 less for rounding.
        for (int i = 0; i < 10; ++i)
            QTest::mouseMove(w, QPoint(start.x(), bottom - 30 + (i % 2)));
        const qreal down = contentY();
        EXPECT_GE(down - before, 10 * 12 - 1);
        // Near the top edge it scrolls back up, and stops at the start.
        for (int i = 0; i < 30; ++i)
            QTest::mouseMove(w, QPoint(start.x(), top + 20 + (i % 2)));
        // Thirty moves at 12 each could go up 360, well beyond the 120 scrolled down, so exactly 0
        // shows that it stops at the start.
        EXPECT_EQ(contentY(), 0);
        // Away from both edges nothing scrolls.
        QTest::mouseMove(w, QPoint(start.x(), (top + bottom) / 2));
        QTest::mouseMove(w, QPoint(start.x(), (top + bottom) / 2 + 1));
        EXPECT_EQ(contentY(), 0);

        // Escape ends the drag before the button is let go, so the release drops nothing and the
        // next handle starts from an unchanged list.
        QTest::keyClick(w, Qt::Key_Escape);
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(start.x(), (top + bottom) / 2 + 1));
        ui.settle();
    }
    EXPECT_EQ(engine()->itemsFor(OfflineSync::guestListId).front().storeId, aldi) << "no drop happened";
}

TEST_F(ListScreenScrolling, TheBarScrollsAwayWithTheListAndComesBackOnScrollingUp)
{
    openLongList();
    QQuickItem* area = body();
    QQuickItem* bar = ui.visibleItem(QStringLiteral("list-bar"));
    ASSERT_TRUE(area && bar);
    const qreal barHeight = bar->height();
    ASSERT_GT(barHeight, 0);
    // Beside the one column of rows the list is empty: a drag there scrolls it.
    const QPoint from = area->mapToScene({area->width() - 30, area->height() * 0.75}).toPoint();
    QWindow* w = ui.window.get();
    // The button stays down until the end of the test, so scrolling down and back up is one
    // gesture with a change of direction.
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    for (int dy = 10; dy <= 250; dy += 10)
        QTest::mouseMove(w, from - QPoint(0, dy), 16);
    ui.settle();
    EXPECT_GT(contentY(), barHeight);
    // The list has moved further than the bar is high, yet the bar stops just out of view.
    EXPECT_EQ(bar->y(), -barHeight) << "scrolled away";

    const qreal scrolled = contentY();
    // Goes back from 250 to 200, five moves of 10. That need not bring the whole bar back, so the
    // check below only asks that it has begun to return.
    for (int dy = 240; dy >= 200; dy -= 10)
        QTest::mouseMove(w, from - QPoint(0, dy), 16);
    ui.settle();
    EXPECT_LT(contentY(), scrolled);
    EXPECT_GT(bar->y(), -barHeight) << "coming back while scrolling up";
    QTest::mouseRelease(w, Qt::LeftButton, {}, from - QPoint(0, 200), 16);
    ui.settle();
}

// The wheel that pulls for a refresh at the top still scrolls the list, over
// its rows, both ways.
TEST_F(ListScreenScrolling, TheWheelScrollsTheListBothWays)
{
    openLongList();
    QQuickItem* area = body();
    ASSERT_TRUE(area);
    const QPointF at = ui.centre(area);
    ulong time = 1000;
    // The sign gives the direction: -3 sends three events of -120, which scroll down, and 1 sends
    // a single notch up.
    const auto notches = [&](int n) {
        for (int i = 0; i < std::abs(n); ++i) {
            QWheelEvent event(at, ui.window->mapToGlobal(at), {}, {0, n > 0 ? 120 : -120}, Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // The list takes the wheel's speed from the events' times.
            event.setTimestamp(time += 500);
            QCoreApplication::sendEvent(ui.window.get(), &event);
        }
        ui.settle();
        // The list can glide on after the last event, so its position is only read once it is at
        // rest.
        ASSERT_TRUE(ui.waitFor([&] { return !area->property("moving").toBool(); }));
    };
    notches(-3);
    EXPECT_GT(contentY(), 10);
    // One notch at a time, stopping as soon as the top is reached, so that no notch pulls on past
    // it. The limit of 12 keeps a list that does not move from looping forever.
    for (int i = 0; i < 12 && !area->property("atYBeginning").toBool(); ++i)
        notches(1);
    EXPECT_TRUE(area->property("atYBeginning").toBool());
}

} // namespace
