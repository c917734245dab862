// Rows of section blocks on a long list: made only near the part of the list in
// view, never before the blocks have their places, and placed by one row height.
#include "guest_list_screen.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

extern Q_CORE_EXPORT quintptr qtHookData[];

namespace {

constexpr int removeObjectHook = 4; // QHooks::RemoveQObject

QList<QQuickItem*> itemsNamed(QQuickItem* root, QLatin1String prefix)
{
    QList<QQuickItem*> out;
    if (root->objectName().startsWith(prefix) && root->objectName().size() > prefix.size())
        out << root;
    for (QQuickItem* child : root->childItems())
        out << itemsNamed(child, prefix);
    return out;
}

QList<QQuickItem*> rowsIn(QQuickItem* root) { return itemsNamed(root, QLatin1String("item-title-")); }

// Four stores of six sections with four items each (96 rows), at 480 x 800 (one column of blocks).
class LongSectionedList : public GuestListScreen {
protected:
    QStringList sections; ///< section ids in the order shown

    void SetUp() override
    {
        startEngine();
        for (int s = 0; s < 4; ++s) {
            const QString name = QStringLiteral("Store %1").arg(s);
            sync->createStore(listId, name);
            QString store;
            for (const Store& st : sync->storesFor(listId))
                if (st.name == name)
                    store = st.id;
            for (int b = 0; b < 6; ++b)
                for (int i = 0; i < 4; ++i)
                    sync->addItem(listId, QStringLiteral("Item %1-%2-%3").arg(s).arg(b).arg(i),
                                  QStringLiteral("Section %1").arg(b), store);
        }
        drainEvents();
    }
    void TearDown() override
    {
        window.reset();
        drainEvents(1000);
    }
};

TEST_F(LongSectionedList, RowsAreMadeOnlyOnceTheBlocksHaveTheirPlacesAndOnlyNearTheView)
{
    showScreen({});

    // The store groups exist now, every one still at the top of the list: none
    // may take itself for being in view and make its blocks or rows.
    EXPECT_TRUE(find("store-slot-" + sync->storesFor(listId).front().id));
    EXPECT_EQ(rowsIn(window->contentItem()).size(), 0) << "no row is made before its block has its place";

    settle();
    auto* body = qobject_cast<QQuickItem*>(item("list-body"));
    ASSERT_TRUE(body);

    // Every block is as high as its header and its rows, made or not: the rows
    // share one height.
    const QList<QQuickItem*> made = rowsIn(window->contentItem());
    ASSERT_FALSE(made.isEmpty());
    QQuickItem* madeSlot = made.front();
    while (madeSlot && !madeSlot->objectName().startsWith(QLatin1String("item-slot-")) && madeSlot->parentItem())
        madeSlot = madeSlot->parentItem();
    ASSERT_TRUE(madeSlot && madeSlot->objectName().startsWith(QLatin1String("item-slot-")));
    const qreal rowHeight = madeSlot->height();
    const auto headerOf = [](QQuickItem* block) -> QQuickItem* {
        // (a header let go waits for deletion outside the list)
        for (QQuickItem* it : block->findChildren<QQuickItem*>())
            if (it->objectName().startsWith(QLatin1String("section-")) && it->parentItem())
                return it;
        return nullptr;
    };
    QQuickItem* firstBlock = item("section-block-" + sync->sectionsFor(listId).front().id);
    ASSERT_TRUE(firstBlock && headerOf(firstBlock));
    const qreal headerHeight = headerOf(firstBlock)->height();
    for (QQuickItem* block : itemsNamed(window->contentItem(), QLatin1String("section-block-"))) {
        EXPECT_EQ(block->height(), headerHeight + 4 * rowHeight);
    }

    const auto check = [&](const char* where) {
        const QList<QQuickItem*> rows = rowsIn(window->contentItem());
        EXPECT_LT(rows.size(), 40) << where << ": rows far from the view are not made";
        // Made rows lie within half a view above or below the part in view...
        const qreal top = body->mapToScene({0, 0}).y(), height = body->height();
        for (QQuickItem* row : rows) {
            const qreal y = row->mapToScene({0, 0}).y();
            EXPECT_GT(y + row->height(), top - height / 2 - rowHeight) << where;
            EXPECT_LT(y, top + height * 1.5 + rowHeight) << where;
        }
        // ... and every row whose place is in view is made. So are the headers:
        // those of blocks in view, none of blocks far from it.
        // Every store in view has its parts; the blocks of the rest are not made.
        for (const Store& st : sync->storesFor(listId)) {
            QQuickItem* slot = item("store-slot-" + st.id);
            const qreal slotTop = slot->mapToScene({0, 0}).y();
            if (slotTop < top + height && slotTop + slot->height() > top) {
                EXPECT_TRUE(find("store-zone-" + st.id)) << where << ": " << st.name.toStdString();
            }
            // The height worked out for the group is the height its parts take.
            if (QQuickItem* zone = find("store-zone-" + st.id)) {
                EXPECT_EQ(zone->property("contentHeight").toReal(), slot->height()) << where;
            }
        }
        int inView = 0, headersMade = 0;
        for (const Section& s : sync->sectionsFor(listId)) {
            QQuickItem* block = find("section-block-" + s.id);
            if (!block)
                continue;
            auto* items = qobject_cast<ItemRowsModel*>(block->property("items").value<QObject*>());
            ASSERT_TRUE(items);
            const qreal blockTop = block->mapToScene({0, 0}).y();
            headersMade += headerOf(block) ? 1 : 0;
            if (blockTop >= top && blockTop + headerHeight <= top + height) {
                EXPECT_TRUE(headerOf(block)) << where << ": header of a block in view";
            }
            if (blockTop + block->height() < top - height || blockTop > top + 2 * height) {
                EXPECT_FALSE(headerOf(block)) << where << ": header of a block far from the view";
            }
            const qreal first = blockTop + headerHeight;
            for (int k = 0; k < items->count(); ++k) {
                const qreal y = first + k * rowHeight;
                if (y >= top && y + rowHeight <= top + height) {
                    ++inView;
                    EXPECT_TRUE(find("item-" + items->itemAt(k).id)) << where << ": row " << k << " of a block";
                }
            }
        }
        EXPECT_GT(inView, 5) << where;
        EXPECT_LT(headersMade, int(sync->sectionsFor(listId).size())) << where;
    };
    check("opened");

    // Scrolled to the middle and to the end, the rows follow.
    body->setProperty("contentY", (body->property("contentHeight").toReal() - body->height()) / 2);
    settle();
    check("middle");
    body->setProperty("contentY", body->property("contentHeight").toReal() - body->height());
    settle();
    check("end");
}

// A store far from the view has no parts yet and stands in by its height,
// which is the height it takes once its parts are made: in one column of
// blocks, and in several.
TEST_F(LongSectionedList, AStoreFarFromTheViewIsAsHighAsItsPartsWillBe)
{
    for (const int width : {480, 1100}) {
        SCOPED_TRACE(width);
        showScreen({});
        window->resize(width, 800);
        settle();
        auto* body = qobject_cast<QQuickItem*>(item("list-body"));
        ASSERT_TRUE(body);
        QList<qreal> heights;
        for (const Store& st : sync->storesFor(listId))
            heights << item("store-slot-" + st.id)->height();
        const QString last = sync->storesFor(listId).back().id;
        EXPECT_FALSE(find("store-zone-" + last)) << "a store far from the view has no parts";
        body->setProperty("contentY", body->property("contentHeight").toReal() - body->height());
        settle();
        ASSERT_TRUE(find("store-zone-" + last)) << "made as it comes into view";
        for (int i = 0; const Store& st : sync->storesFor(listId)) {
            EXPECT_EQ(item("store-slot-" + st.id)->height(), heights[i++]) << st.name.toStdString();
            if (QQuickItem* zone = find("store-zone-" + st.id)) {
                EXPECT_EQ(zone->property("contentHeight").toReal(), heights[i - 1]) << "as its parts take";
            }
        }
    }
}

// Rows dropped while the hook is set: a row is made for good or not at all
// while the list opens, never made for a place its block only seemed to have.
int droppedRows = 0;
void countDroppedRow(QObject* object)
{
    if (object->objectName().startsWith(QLatin1String("item-title-")))
        ++droppedRows;
}

TEST_F(LongSectionedList, OpeningMakesNoRowItThenDrops)
{
    // What earlier screens left for deletion goes first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    droppedRows = 0;
    qtHookData[removeObjectHook] = reinterpret_cast<quintptr>(&countDroppedRow);
    showScreen({});
    settle();
    qtHookData[removeObjectHook] = 0;
    EXPECT_EQ(droppedRows, 0) << "rows made for blocks that were not yet in their places";
    EXPECT_GT(rowsIn(window->contentItem()).size(), 5);
}

// A header is made only near the view, but one being renamed stays while the
// list scrolls it away and back: the name typed so far is kept.
TEST_F(LongSectionedList, ASectionRenamedWhileScrolledAwayKeepsWhatWasTyped)
{
    ASSERT_NO_FATAL_FAILURE(openScreen({}));
    const Section first = sync->sectionsFor(listId).front();
    QQuickItem* header = item("section-" + first.id);
    ASSERT_TRUE(header);
    QQuickItem* title = header->findChild<QQuickItem*>("group-title");
    ASSERT_TRUE(title);
    const QPoint p = at(title, {10, title->height() / 2});
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, p);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, p);
    settle();
    QQuickItem* field = header->findChild<QQuickItem*>("rename-field");
    ASSERT_TRUE(field && field->isVisible());
    field->setProperty("text", QString());
    typeText("Produce");

    auto* body = qobject_cast<QQuickItem*>(item("list-body"));
    ASSERT_TRUE(body);
    body->setProperty("contentY", body->property("contentHeight").toReal() - body->height());
    settle();
    body->setProperty("contentY", 0);
    settle();
    ASSERT_EQ(find("section-" + first.id), header) << "the header was kept";
    EXPECT_EQ(field->property("text").toString(), "Produce");
    EXPECT_TRUE(field->hasActiveFocus());
    key(Qt::Key_Return);
    EXPECT_EQ(sync->sectionsFor(listId).front().name, "Produce");
}

// A header renamed and then scrolled far away is let go with what held the
// focus in it; the list takes that in without fighting the scroll.
TEST_F(LongSectionedList, AHeaderRenamedAndScrolledAwayLetsGoOfTheFocusQuietly)
{
    ASSERT_NO_FATAL_FAILURE(openScreen({}));
    const Section first = sync->sectionsFor(listId).front();
    QQuickItem* title = item("section-" + first.id)->findChild<QQuickItem*>("group-title");
    ASSERT_TRUE(title);
    const QPoint p = at(title, {10, title->height() / 2});
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, p);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, p);
    settle();
    QQuickItem* field = item("section-" + first.id)->findChild<QQuickItem*>("rename-field");
    ASSERT_TRUE(field && field->hasActiveFocus());
    field->setProperty("text", QString());
    typeText("Produce");
    key(Qt::Key_Return);
    settle();
    ASSERT_EQ(sync->sectionsFor(listId).front().name, "Produce");

    auto* body = qobject_cast<QQuickItem*>(item("list-body"));
    const qreal end = body->property("contentHeight").toReal() - body->height();
    body->setProperty("contentY", end);
    settle();
    EXPECT_EQ(body->property("contentY").toReal(), end) << "the view stays where it was scrolled";
}

// Every move of the view, or of the groups under it, reaches only the parts
// near the view: a long list has hundreds of blocks, and those far away would
// each work out their rows again only to find none. A store far from the view
// has no blocks to tell until it comes near.
TEST_F(LongSectionedList, PartsFarFromTheViewAreNotToldOfItsMoves)
{
    ASSERT_NO_FATAL_FAILURE(openScreen({}));
    auto* body = qobject_cast<QQuickItem*>(item("list-body"));
    ASSERT_TRUE(body);
    QQuickItem* near = item("section-block-" + sync->sectionsFor(listId).front().id);
    ASSERT_TRUE(near);
    QSignalSpy nearMoves(near, SIGNAL(viewTopChanged()));
    const QString farStore = sync->storesFor(listId).back().id;
    QQuickItem* far = item("store-slot-" + farStore);
    ASSERT_TRUE(far);
    ASSERT_GT(far->mapToScene({0, 0}).y(), body->mapToScene({0, 0}).y() + 2 * body->height());

    for (int step = 1; step <= 4; ++step) {
        body->setProperty("contentY", step * 30);
        settle();
    }
    EXPECT_GT(nearMoves.count(), 0);
    EXPECT_FALSE(find("store-zone-" + farStore)) << "scrolling near the top";

    // A check-off at the top moves every group below it up by a row.
    auto* nearItems = qobject_cast<ItemRowsModel*>(near->property("items").value<QObject*>());
    ASSERT_TRUE(nearItems && nearItems->count() > 0);
    const QString first = nearItems->itemAt(0).id;
    click("check-" + first);
    bool checked = false;
    for (const ListItem& i : sync->itemsFor(listId))
        checked |= i.id == first && i.checked;
    ASSERT_TRUE(checked);
    EXPECT_FALSE(find("store-zone-" + farStore)) << "the groups below moved";

    // Scrolled to it, the far store makes its blocks and their rows.
    body->setProperty("contentY", body->property("contentHeight").toReal() - body->height());
    settle();
    auto* blocks = qobject_cast<SectionBlocksModel*>(far->property("blocks").value<QObject*>());
    ASSERT_TRUE(blocks && blocks->rowCount() > 0);
    const ItemRowsModel* items = blocks->itemsAt(blocks->rowCount() - 1);
    ASSERT_TRUE(items->count() > 0);
    EXPECT_TRUE(find("item-" + items->itemAt(items->count() - 1).id));
}

TEST_F(LongSectionedList, TheEndOfTheListStaysInReachWhileTheBarScrollsAway)
{
    ASSERT_NO_FATAL_FAILURE(openScreen({}));
    auto* body = qobject_cast<QQuickItem*>(item("list-body"));
    ASSERT_TRUE(body);
    body->setProperty("contentY", body->property("contentHeight").toReal() - body->height());
    settle();
    EXPECT_GT(body->property("barOffset").toReal(), 0) << "the bar has scrolled away";
    EXPECT_EQ(body->property("contentY").toReal(), body->property("contentHeight").toReal() - body->height())
        << "the view stays at the end";
    QQuickItem* button = item("new-store-button");
    ASSERT_TRUE(button);
    const QPointF inBody = button->mapToItem(body, QPointF(0, 0));
    EXPECT_GE(inBody.y(), 0);
    EXPECT_LE(inBody.y() + button->height(), body->height()) << "\"New store\" is in view";
}

} // namespace
