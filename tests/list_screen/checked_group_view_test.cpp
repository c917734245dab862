/*
 * Checks in a real window that the list screen makes items for the rows near the view only, and
 * that scrolling, resizing, unchecking and dragging leave the right rows in place. The tests fill
 * the list through sync before they open the screen, then look rows up by object name, which is
 * "item-" and the item's id. rowsMade() tells how many rows exist, find() whether a certain one
 * does. After a scroll or a resize they settle first, since rows come and go later than the
 * property change. The last test deletes a store through its menu.
 */
#include "guest_list_screen.h"

#include <QQuickItem>
#include <QTest>

#include <chrono>

namespace {

// Walks the visual tree and counts title items, one for each row. Rows that exist but are hidden
// count too.
int rowsMade(QQuickItem* root)
{
    int n = root->objectName().startsWith(QLatin1String("item-title-")) ? 1 : 0;
    for (QQuickItem* child : root->childItems())
        n += rowsMade(child);
    return n;
}

// The list screen of a guest, opened with no catalog.
class ListScreenOpened : public GuestListScreen {
protected:
    // Starts the engine only, so that a test can add its items before it calls open().
    void SetUp() override { startEngine(); }
    void open() { ASSERT_NO_FATAL_FAILURE(openScreen({})); }
    void TearDown() override
    {
        window.reset();
        // Every edit queues a cache write; hundreds of them take as many turns.
        drainEvents(5000);
    }
};

TEST_F(ListScreenOpened, CheckedRowsAreMadeNearTheViewOnlyAndFollowScrolling)
{
    // 150 items checked off one minute apart.
    for (int i = 0; i < 150; ++i) {
        // addItem() returns just the id, while setChecked() wants the whole item, hence the search
        // that follows.
        const QString id = *sync->addItem(listId, QStringLiteral("Item %1").arg(i));
        for (const ListItem& it : sync->itemsFor(listId))
            if (it.id == id)
                sync->setChecked(listId, it, true);
        // Keeps any two items from being checked at the same instant.
        clock->advance(std::chrono::minutes(1));
    }
    // One unchecked item, so the list above the checked group is not empty.
    sync->addItem(listId, "Milk");
    open();
    ItemRowsModel* checked = screen->model()->checkedItems();
    ASSERT_EQ(checked->count(), 150);
    // Ids are taken in the model's order, which need not be the order of adding.
    const QString firstId = checked->itemAt(0).id, lastId = checked->itemAt(149).id;

    const int made = rowsMade(window->contentItem());
    // A loose bound: far below the 151 items, yet with room for rows made just outside the view.
    EXPECT_LT(made, 60) << "rows beyond the view are not made";
    EXPECT_TRUE(find("item-" + firstId));
    EXPECT_FALSE(find("item-" + lastId));

    // One column at this width: rows stand one under the other, 4 px apart.
    QQuickItem* a = find("item-" + firstId);
    QQuickItem* b = find("item-" + checked->itemAt(1).id);
    ASSERT_TRUE(b);
    EXPECT_EQ(at(b, {0, 0}).x(), at(a, {0, 0}).x());
    EXPECT_EQ(at(b, {0, 0}).y(), at(a, {0, 0}).y() + a->height() + 4);

    auto* body = qobject_cast<QQuickItem*>(item("list-body"));
    ASSERT_TRUE(body);
    // The largest scroll offset, at which the end of the content meets the lower edge of the view.
    const qreal bottom = body->property("contentHeight").toReal() - body->height();
    body->setProperty("contentY", bottom);
    settle();
    // The first row must be gone by now, or rows would pile up as the user scrolls.
    EXPECT_FALSE(find("item-" + firstId));
    ASSERT_TRUE(find("item-" + lastId));
    EXPECT_LT(rowsMade(window->contentItem()), 60);
    EXPECT_TRUE(find("item-" + lastId)->isVisible());

    // The last row works like any other: unchecking it brings it back to the list.
    click(find("check-" + lastId));
    // -1 means that the item has left the checked group, which shrinks from 150 to 149.
    EXPECT_EQ(checked->rowOf(lastId), -1);
    EXPECT_EQ(checked->count(), 149);

    // Wider: rows go in columns of 320 px.
    body->setProperty("contentY", 0);
    // Scrolled to the top beforehand, so that the first rows exist again when their places are
    // compared.
    window->resize(1280, 800);
    settle();
    a = find("item-" + checked->itemAt(0).id);
    b = find("item-" + checked->itemAt(1).id);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(at(b, {0, 0}).y(), at(a, {0, 0}).y());
    // Left edges are one column and its 12 px gap apart, 332 px.
    EXPECT_EQ(at(b, {0, 0}).x() - at(a, {0, 0}).x(), 320 + 12);
    // Three fit across; the fourth starts the next line, 4 px below.
    QQuickItem* d = find("item-" + checked->itemAt(3).id);
    ASSERT_TRUE(d);
    EXPECT_EQ(at(d, {0, 0}).x(), at(a, {0, 0}).x());
    EXPECT_EQ(at(d, {0, 0}).y(), at(a, {0, 0}).y() + a->height() + 4);
}

TEST_F(ListScreenOpened, UncheckedRowsAreMadeNearTheViewOnlyAndADraggedRowStaysMade)
{
    // Padded to three digits, as in "Item 007", so that order by name and order by number agree.
    for (int i = 0; i < 150; ++i)
        sync->addItem(listId, QStringLiteral("Item %1").arg(i, 3, 10, QChar('0')));
    open();
    EXPECT_LT(rowsMade(window->contentItem()), 60);

    // The topmost row made.
    QQuickItem* top = nullptr;
    QString topId;
    // Picks the row with the smallest y, because the order in sync need not be the order on
    // screen. Items without a row are passed over.
    for (const ListItem& i : sync->itemsFor(listId)) {
        QQuickItem* row = find("item-" + i.id);
        if (row && (!top || at(row, {0, 0}).y() < at(top, {0, 0}).y())) {
            top = row;
            topId = i.id;
        }
    }
    ASSERT_TRUE(top);

    // Pressed in the middle of the row and moved in five steps of 6 px, 30 px in all, so that the
    // press turns into a drag.
    const QPoint start = at(top, {top->width() / 2, top->height() / 2});
    press(start);
    for (int step = 1; step <= 5; ++step)
        moveTo(start + QPoint(0, 6 * step));
    settle();
    ASSERT_TRUE(screen->itemDrag()->dragging());

    auto* body = qobject_cast<QQuickItem*>(item("list-body"));
    // Scrolls to the end while the button is still down, which takes the dragged row far out of
    // view.
    body->setProperty("contentY", body->property("contentHeight").toReal() - body->height());
    settle();
    EXPECT_TRUE(find("item-" + topId)) << "the dragged row stays while scrolled away";
    // The usual bound plus one for the dragged row.
    EXPECT_LT(rowsMade(window->contentItem()), 61);

    // Escape ends the drag with the button still held. The row may go only some event turns later,
    // so the test drains between two settles.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    settle();
    drainEvents();
    settle();
    EXPECT_FALSE(screen->itemDrag()->dragging());
    EXPECT_FALSE(find("item-" + topId)) << "once dropped it goes like the rows around it";
    // Lets go where the pointer last was, 5 x 6 = 30 px below the start, so the window is not left
    // with a button down.
    release(start + QPoint(0, 30));
}

TEST_F(ListScreenOpened, DeletingAStoreAsksFirstAndKeepsItsItems)
{
    sync->createStore(listId, "Corner Shop");
    const QString store = sync->storesFor(listId).front().id;
    sync->addItem(listId, "Milk", QString("Dairy"), store);
    open();

    click(item(("store-menu-" + store).toLatin1().constData()), Qt::RightButton);
    QQuickItem* entry = nullptr;
    // Menu entries are found by their text and must be visible, as a hidden menu could hold the
    // same words.
    for (QQuickItem* it : window->contentItem()->findChildren<QQuickItem*>())
        if (it->property("text").toString() == "Delete store" && it->isVisible())
            entry = it;
    // A popup's items need not be children of the content item, so the search widens to every
    // object under the window.
    if (!entry)
        for (QObject* o : window->findChildren<QObject*>())
            if (auto* it = qobject_cast<QQuickItem*>(o); it && it->property("text").toString() == "Delete store")
                entry = it;
    click(entry);
    // Looked up as a QObject because a Qt Quick dialog is not itself an item.
    QObject* dialog = window->findChild<QObject*>("delete-store-dialog");
    ASSERT_TRUE(dialog);
    // Waits up to 100 x 10 ms, one second, until the dialog is fully open; a click before that
    // could miss the button.
    for (int i = 0; i < 100 && !dialog->property("opened").toBool(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(dialog->property("title").toString(), "Delete Corner Shop?");
    click(item("confirm-delete-store"));
    EXPECT_TRUE(sync->storesFor(listId).empty());
    // The store is gone but its item must still be there, with a row on the screen.
    ASSERT_EQ(sync->itemsFor(listId).size(), 1u);
    EXPECT_TRUE(find("item-" + sync->itemsFor(listId).front().id));
    EXPECT_TRUE(find("no-store")) << "the item stays under Unknown Store";
}

} // namespace
