// The list screen inside the whole app: its bar, and back navigation while
// the add field has the focus.
#include "list_screen_app/list_app_fixture.h"

#include <QKeySequence>

namespace {

using ListScreenInApp = ListScreenApp;

// One way to ask for back. The name labels failures through SCOPED_TRACE, and send delivers the
// input to the window itself, so the request takes the same path as a real key or button.
struct BackRequest {
    const char* name;
    std::function<void(QWindow*)> send;
};

// The platform's ways of asking to go back.
const std::vector<BackRequest>& backRequests()
{
    static const std::vector<BackRequest> requests = {
        {"back key sequence",
         [](QWindow* w) {
             // The first key of the first binding the platform lists for Back. It is looked up
             // when the request is sent, and the index needs a binding to exist, which the test
             // asserts before its loop.
             const QKeyCombination back = QKeySequence::keyBindings(QKeySequence::Back).value(0)[0];
             QTest::keyClick(w, back.key(), back.keyboardModifiers());
         }},
        {"Back key", [](QWindow* w) { QTest::keyClick(w, Qt::Key_Back); }},
        {"mouse back button",
         [](QWindow* w) { QTest::mouseClick(w, Qt::BackButton, {}, QPoint(w->width() / 2, w->height() - 40)); }},
    };
    return requests;
}

// Each round sends the same request twice from a focused field. The first leaves both pages on the
// stack (2) and only drops the focus; the second pops the list, leaving "/" alone (1).
TEST_F(ListScreenInApp, BackWhileTheAddFieldHasFocusTakesTheFocusAndStaysOnTheList)
{
    openGuestList();
    ASSERT_FALSE(QKeySequence::keyBindings(QKeySequence::Back).isEmpty());
    const QString listPage = location();
    for (const BackRequest& request : backRequests()) {
        SCOPED_TRACE(request.name);
        ui.click(QStringLiteral("add-item-field"));
        ASSERT_TRUE(fieldFocused());

        request.send(ui.window.get());
        ui.settle();
        EXPECT_FALSE(fieldFocused()) << "the first back takes the focus";
        EXPECT_EQ(location(), listPage);
        EXPECT_EQ(pages(), 2);

        request.send(ui.window.get());
        ui.settle();
        EXPECT_EQ(location(), "/") << "the next back leaves the list";
        EXPECT_EQ(pages(), 1);
        // The round ended on "/", so the list is pushed again to give the next request the same
        // two-page start.
        openList(OfflineSync::guestListId);
    }
}

TEST_F(ListScreenInApp, EachFocusOfTheAddFieldIsOneBackBeforeLeaving)
{
    openGuestList();
    // Focused twice (the focus left in between): two entries to go back over.
    ui.click(QStringLiteral("add-item-field"));
    // Opening the dialog moves the focus away without a back, so the entry from the first focus is
    // still there when the field is focused again.
    ui.click(QStringLiteral("new-store-button"));
    QTest::keyClick(ui.window.get(), Qt::Key_Escape); // closes the name dialog
    ui.settle();
    ASSERT_FALSE(fieldFocused());
    ui.click(QStringLiteral("add-item-field"));
    ASSERT_TRUE(fieldFocused());

    // Three backs in all: one for the current focus, one for the older entry, where the location
    // stays the same, and one that leaves the list.
    app->back();
    ui.settle();
    EXPECT_FALSE(fieldFocused());
    app->back();
    ui.settle();
    EXPECT_EQ(location(), "/lists/local") << "the older entry is gone back over without leaving";
    app->back();
    ui.settle();
    EXPECT_EQ(location(), "/");
}

TEST_F(ListScreenInApp, BarHoldsBackToListsTheListNameAndTheAccountMenu)
{
    openGuestList();
    QQuickItem* back = ui.visibleItem(QStringLiteral("back-to-lists"));
    QQuickItem* menu = ui.visibleItem(QStringLiteral("list-menu"));
    QQuickItem* bar = ui.visibleItem(QStringLiteral("list-bar"));
    ASSERT_TRUE(back && menu && bar);
    // Both edges are measured in the bar's own coordinates: in a bar 480 px wide, the menu's right
    // edge must lie beyond 464.
    EXPECT_LT(back->mapToItem(bar, {0, 0}).x(), 16) << "back at the start";
    EXPECT_GT(menu->mapToItem(bar, {menu->width(), 0}).x(), bar->width() - 16) << "menu at the end";
    const QString listName = engine()->lists().front().name;
    QQuickItem* subtitle = ui.visibleItem(QStringLiteral("app-title-subtitle"));
    ASSERT_TRUE(subtitle);
    EXPECT_TRUE(subtitle->property("text").toString().contains(listName));
    EXPECT_TRUE(bar->isAncestorOf(subtitle));

    // The guest's account menu.
    ui.click(QStringLiteral("list-menu"));
    EXPECT_TRUE(ui.shows(QStringLiteral("menu-sign-in")));
    EXPECT_TRUE(ui.shows(QStringLiteral("menu-settings")));
    EXPECT_FALSE(ui.shows(QStringLiteral("menu-refresh")));
    EXPECT_FALSE(ui.shows(QStringLiteral("menu-logout")));
    ui.click(QStringLiteral("menu-sign-in"));
    EXPECT_EQ(location(), "/login");
    // Takes the login page off again, so the list's bar is back for the click below.
    app->pop();
    ui.settle();

    ui.click(QStringLiteral("back-to-lists"));
    EXPECT_EQ(location(), "/");
    // One page left means the button went back to the lists and did not push them over the list
    // page.
    EXPECT_EQ(pages(), 1);
}

} // namespace
