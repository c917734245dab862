// How the list screen spaces its groups, and the colours of the cards that
// follow the pointer while dragging, in the dark theme.
#include "guest_list_screen.h"

#include "vantrel_core/app_theme_colors.h"

#include <QImage>
#include <QTest>

namespace {

// Starts the engine but leaves opening the screen to each test, so that stores and items can be in
// place before the first layout.
class ListScreenLook : public GuestListScreen {
protected:
    void SetUp() override { startEngine(); }
    void TearDown() override
    {
        // The window is inherited and would otherwise outlive the engine, clock and cache declared
        // in GuestListScreen, so it is released here while they still exist.
        window.reset();
        drainEvents();
    }
    // The temporary Latin-1 bytes live until item() returns, which is long enough for the lookup.
    QQuickItem* keyed(const QString& key) { return item(key.toLatin1().constData()); }
    // Finds the new store's id by looking its name up again, so names must differ within a test.
    // An empty id means that no store has the name.
    QString addStore(const QString& name)
    {
        sync->createStore(listId, name);
        for (const Store& s : sync->storesFor(listId))
            if (s.name == name)
                return s.id;
        return {};
    }
    // Returns a copy of the first match, as it is at that moment; call it again after a change to
    // see the new state. Without a match the item is a default one.
    ListItem itemNamed(const QString& name)
    {
        for (const ListItem& i : sync->itemsFor(listId))
            if (i.name == name)
                return i;
        return {};
    }
};

TEST_F(ListScreenLook, GroupsHaveSpaceAboveEachButTheFirst)
{
    const QString aldi = addStore("Aldi"), boots = addStore("Boots");
    sync->addItem(listId, "Milk", QString("Dairy"), aldi);
    // Plasters is checked off, so it leaves Boots for the checked group; Soap then keeps Boots on
    // the screen as the second store.
    sync->addItem(listId, "Plasters", std::nullopt, boots);
    sync->setChecked(listId, itemNamed("Plasters"), true);
    sync->addItem(listId, "Soap", std::nullopt, boots);
    ASSERT_NO_FATAL_FAILURE(openScreen({}));

    EXPECT_EQ(sceneRect(keyed("store-" + aldi)).top(), sceneRect(item("list-body")).top());
    const qreal aldiEnd = sceneRect(keyed("section-block-" + *itemNamed("Milk").sectionId)).bottom();
    EXPECT_EQ(sceneRect(keyed("store-" + boots)).top(), aldiEnd + 15);
    // With the slot ending exactly at its last block, the 15 pixels measured before must belong to
    // Boots' side and not to the end of Aldi.
    EXPECT_EQ(sceneRect(keyed("store-slot-" + aldi)).bottom(), aldiEnd) << "nothing below a group";
}

TEST_F(ListScreenLook, TheCheckedGroupGetsItsSpaceWhenTheFirstStoreIsCreated)
{
    // Milk, checked off, in no store: its store was deleted.
    sync->addItem(listId, "Milk");
    sync->setChecked(listId, itemNamed("Milk"), true);
    for (const Store& s : sync->storesFor(listId))
        sync->deleteStore(listId, s);
    ASSERT_TRUE(sync->storesFor(listId).empty());
    ASSERT_NO_FATAL_FAILURE(openScreen({}));
    QQuickItem* header = item("checked-header");
    ASSERT_TRUE(header);
    const qreal listTop = sceneRect(item("list-body")).top();
    const qreal alone = sceneRect(header).top();

    // The store arrives while the screen is open, so the checked group has to gain its space in a
    // layout that already exists.
    const QString store = addStore("Aldi");
    sync->addItem(listId, "Bread", std::nullopt, store);
    settle();
    QQuickItem* group = keyed("store-slot-" + store);
    ASSERT_TRUE(group);
    EXPECT_EQ(sceneRect(group).top(), listTop);
    // The title sits as far into its bar as before, and the bar below the store with space between.
    const qreal intoBar = alone - listTop;
    // Only the title can be measured, so its offset is taken off to get the top of the bar. With
    // the list at 100 and the title first at 112, the offset is 12; a title later at 300 puts the
    // bar at 288, and a store ending at 270 leaves 18.
    EXPECT_GT(sceneRect(header).top() - intoBar - sceneRect(group).bottom(), 0) << "space above the checked group";
}

// The card under the pointer while an item row or a section header is dragged.
struct DragCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    bool header;
};

// GoogleTest finds this by argument type and prints the case's name in messages instead of its raw
// bytes.
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class DarkDragCards : public ListScreenLook, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DarkDragCards, TakeTheThemesColours)
{
    AppThemeColors dark;
    dark.setBlend(1);
    const QString aldi = addStore("Aldi");
    sync->addItem(listId, "Milk", QString("Dairy"), aldi);
    sync->addItem(listId, "Bread", QString("Bakery"), aldi);
    // showScreen() does not settle, so the dark colours are set before the layout does.
    ASSERT_NO_FATAL_FAILURE(showScreen({}));
    item("page")->setProperty("colors", QVariant::fromValue(&dark));
    settle();

    const ListItem milk = itemNamed("Milk");
    QQuickItem* handle = GetParam().header
                             ? keyed("section-" + *milk.sectionId)->findChild<QQuickItem*>("group-title")
                             : keyed("item-title-" + milk.id);
    ASSERT_TRUE(handle);
    const QPoint start = at(handle, {12, handle->height() / 2});
    press(start);
    // Moves in six steps up to (48, 120) from the start, as a pointer would, so that the drag
    // begins on the way. The release below uses the same end point.
    for (int step = 1; step <= 6; ++step)
        moveTo(start + QPoint(8 * step, 20 * step));
    settle();
    QQuickItem* card = find("drag-card");
    ASSERT_TRUE(card) << "a card follows the pointer";

    const QImage shot = window->grabWindow();
    const QPoint inside = at(card, {120, 5});
    // The image is in device pixels while the point is in window units: at a ratio of 2, (120, 5)
    // is read at (240, 10).
    const QColor shown = shot.pixelColor(inside * shot.devicePixelRatio());
    const QColor expected = dark.surfaceVariant();
    // The differences of the three channels are added up, so being off by 2 in each still passes
    // and by 3 in each does not.
    EXPECT_LE(std::abs(shown.red() - expected.red()) + std::abs(shown.green() - expected.green())
                  + std::abs(shown.blue() - expected.blue()),
              6)
        << shown.name().toStdString() << " instead of " << expected.name().toStdString();

    // Escape comes while the button is still held; the release then pairs with the press, so no
    // button stays down.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    release(start + QPoint(48, 120));
    settle();
}

INSTANTIATE_TEST_SUITE_P(Drags, DarkDragCards,
                         ::testing::Values(DragCase{"itemRow", false}, DragCase{"sectionHeader", true}),
                         [](const auto& info) { return info.param.name; });

} // namespace

namespace {

// An item row's check box is drawn as the style's check box: the same size,
// and the same pixels unchecked, checked and disabled.
TEST(RowCheckBoxLook, DrawsAsTheStylesCheckBox)
{
    QuickWindow w;
    ASSERT_TRUE(w.load(R"(
        Column {
            Row { RowCheckBox { objectName: "row-0" } CheckBox { objectName: "style-0" } }
            Row { RowCheckBox { objectName: "row-1"; checked: true } CheckBox { objectName: "style-1"; checked: true } }
            Row { RowCheckBox { objectName: "row-2"; enabled: false } CheckBox { objectName: "style-2"; enabled: false } }
        }
    )", {200, 200}, QuickWindow::Frame::ApplicationWindow));
    QTest::qWait(400); // the style's checked box has bounced
    const QImage shot = w.window->grabWindow();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QQuickItem* row = w.item(QStringLiteral("row-%1").arg(i).toLatin1().constData());
        QQuickItem* style = w.item(QStringLiteral("style-%1").arg(i).toLatin1().constData());
        ASSERT_TRUE(row && style);
        // Sizes are compared first, as a difference there would make the pixel comparison below
        // fail without saying why.
        EXPECT_EQ(QSizeF(row->implicitWidth(), row->implicitHeight()),
                  QSizeF(style->implicitWidth(), style->implicitHeight()));
        const QRectF a = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
        const QRectF b = style->mapRectToScene(QRectF(0, 0, style->width(), style->height()));
        // Comparing two QImages compares their pixels, with no tolerance.
        EXPECT_EQ(shot.copy(a.toRect()), shot.copy(b.toRect()));
    }
}

} // namespace
