/*
 * Runs the whole app window in a harness and drives it with keys, clicks and menu calls, then
 * looks at the items shown, the focus and the data in the offline engine. Most tests enter as a
 * guest through openLists, wait until the engine has loaded, add items straight to it and then
 * open the list's page. The interface reacts over several turns of the event loop, so a test waits
 * for one step to show before it goes on to the next. The fixture switches the menus on for its
 * own tests only.
 */
#include "shell/app_harness.h"

#include "vantrel_auth/auth_controller.h"
#include "vantrel_auth/auth_providers.h"
#include "vantrel_pantrix/desktop/desktop_commands.h"
#include "vantrel_pantrix/features/offline/offline_providers.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"

#include <QDir>
#include <gtest/gtest.h>

// The app window as the program shows it (menus and shortcuts on), driven by
// real key events.
class DesktopMenus : public ::testing::Test {
protected:
    // The switch is shared by the whole program and has to be on before a window is made.
    // GoogleTest constructs the fixture before the test body, where the harness is created.
    DesktopMenus() { DesktopCommands::setMenusShown(true); }
    // Put back so that tests run later in the same program do not get the menus.
    ~DesktopMenus() override { DesktopCommands::setMenusShown(false); }

    /// A guest on the lists screen.
    void openLists(AppHarness& h)
    {
        // The start-up has to settle the sign-in state first; a guest entered while it is still
        // unknown could be overridden by its result.
        ASSERT_TRUE(h.ui.waitFor([&] { return h.container().read(authProvider).status() != AuthStatus::unknown; }));
        h.auth()->continueAsGuest();
        h.app->go(QStringLiteral("/"));
        ASSERT_TRUE(h.ui.waitFor([&] { return h.ui.shows(QStringLiteral("new-list-button")); }));
    }
    // Read anew on each call. The pointer may still be null early on, so tests wait for both the
    // engine and isLoaded before they add items.
    std::shared_ptr<OfflineSync> engine(AppHarness& h) { return h.container().read(offlineSyncProvider); }
};

TEST_F(DesktopMenus, TheMenuBarSitsAboveThePage)
{
    AppHarness h;
    QQuickItem* bar = h.ui.visibleItem(QStringLiteral("desktop-menu-bar"));
    ASSERT_TRUE(bar);
    // No guest is entered here, so the page under the bar is the login screen.
    ASSERT_TRUE(h.ui.waitFor([&] { return h.ui.shows(QStringLiteral("login-email")); }));
    QQuickItem* page = h.ui.visibleItem(QStringLiteral("login-screen"));
    ASSERT_TRUE(page);
    // The half unit leaves room for rounding in the scene coordinates, where y grows downwards.
    EXPECT_GE(QuickWindow::sceneRect(page).top(), QuickWindow::sceneRect(bar).bottom() - 0.5);
}

TEST_F(DesktopMenus, KeysOpenSettingsAndTheNewListPrompt)
{
    AppHarness h;
    // An ASSERT inside a helper only leaves the helper. This wrapper ends the test as well, so the
    // keys below are not sent to a window on the wrong screen.
    ASSERT_NO_FATAL_FAILURE(openLists(h));
    h.ui.key(Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_TRUE(h.ui.waitFor([&] { return h.ui.shows(QStringLiteral("settings-dialog")); }));
    h.ui.key(Qt::Key_Escape);
    // The dialog has to be gone before the next shortcut is sent, or it could take the key itself.
    EXPECT_TRUE(h.ui.waitFor([&] { return !h.ui.shows(QStringLiteral("settings-dialog")); }));
    // A guest asking for a new list is asked to sign in first.
    h.ui.key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(h.ui.waitFor([&] { return h.ui.shows(QStringLiteral("sign-in-prompt")); }));
}

TEST_F(DesktopMenus, NewItemFocusesTheAddFieldAndFindMovesToTheItem)
{
    AppHarness h;
    ASSERT_NO_FATAL_FAILURE(openLists(h));
    ASSERT_TRUE(h.ui.waitFor([&] { return engine(h) && engine(h)->isLoaded(); }));
    engine(h)->addItem(OfflineSync::guestListId, QStringLiteral("Bread"));
    const auto milk = engine(h)->addItem(OfflineSync::guestListId, QStringLiteral("Oat milk"));
    ASSERT_TRUE(milk);
    h.app->push(QStringLiteral("/lists/") + OfflineSync::guestListId);
    ASSERT_TRUE(h.ui.waitFor([&] { return h.ui.shows(QStringLiteral("add-item-field")); }));

    h.ui.key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(h.ui.waitFor([&] { return h.ui.visibleItem(QStringLiteral("add-item-field"))->hasActiveFocus(); }));

    h.ui.key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(h.ui.waitFor([&] { return h.ui.shows(QStringLiteral("find-field")); }));
    // Capitals on purpose: "MILK" has to find "Oat milk", so the search ignores case and matches
    // inside a name. "Bread" is there as an item that must be passed over.
    h.ui.typeText(QStringLiteral("MILK"));
    h.ui.key(Qt::Key_Return);
    QQuickItem* row = h.ui.find(QStringLiteral("item-") + *milk);
    ASSERT_TRUE(row);
    EXPECT_TRUE(h.ui.waitFor([&] { return row->hasActiveFocus(); }));
}

// Find reaches every item of a long list, also those whose rows are not made
// (far below the part in view), and Enter after Enter goes on to the next one.
TEST_F(DesktopMenus, FindReachesItemsFarDownALongListInTurn)
{
    AppHarness h;
    ASSERT_NO_FATAL_FAILURE(openLists(h));
    ASSERT_TRUE(h.ui.waitFor([&] { return engine(h) && engine(h)->isLoaded(); }));
    const QString list = OfflineSync::guestListId;
    std::optional<QString> first, last;
    // Three stores with five sections of six items make 90 rows, enough that the last ones are not
    // made when the page opens. Only the very first and the very last item have "milk" in their
    // names.
    for (int s = 0; s < 3; ++s) {
        const QString storeName = QStringLiteral("Store %1").arg(s);
        engine(h)->createStore(list, storeName);
        QString store;
        // The new store's id is looked up by its name, which is different in each round.
        for (const Store& st : engine(h)->storesFor(list))
            if (st.name == storeName)
                store = st.id;
        for (int b = 0; b < 5; ++b)
            for (int i = 0; i < 6; ++i) {
                const bool firstOne = s == 0 && b == 0 && i == 0, lastOne = s == 2 && b == 4 && i == 5;
                const QString name = firstOne  ? QStringLiteral("Oat milk")
                                     : lastOne ? QStringLiteral("Goat milk")
                                               : QStringLiteral("Item %1-%2-%3").arg(s).arg(b).arg(i);
                const auto id = engine(h)->addItem(list, name, QStringLiteral("Section %1").arg(b), store);
                if (firstOne)
                    first = id;
                else if (lastOne)
                    last = id;
            }
    }
    ASSERT_TRUE(first && last);
    h.app->push(QStringLiteral("/lists/") + list);
    ASSERT_TRUE(h.ui.waitFor([&] { return h.ui.shows(QStringLiteral("add-item-field")); }));
    // The condition the test rests on: if the far row were already there, finding it would not
    // show that Find reaches rows not yet made.
    ASSERT_FALSE(h.ui.find(QStringLiteral("item-") + *last)) << "the far row is not made yet";

    // With empty text only Ctrl+F and Enter are sent, so the search goes on with the "MILK" typed
    // the first time.
    const auto findNext = [&](const QString& typed) {
        h.ui.key(Qt::Key_F, Qt::ControlModifier);
        EXPECT_TRUE(h.ui.waitFor([&] { return h.ui.shows(QStringLiteral("find-field")); }));
        if (!typed.isEmpty())
            h.ui.typeText(typed);
        h.ui.key(Qt::Key_Return);
    };
    // Looks the row up again on every try, because it may be made only once the list has scrolled
    // to it. It must have the focus and lie wholly within the height of the window.
    const auto focusedInView = [&](const QString& id) {
        return h.ui.waitFor([&] {
            QQuickItem* row = h.ui.find(QStringLiteral("item-") + id);
            if (!row || !row->hasActiveFocus())
                return false;
            const QRectF r = QuickWindow::sceneRect(row);
            return r.top() >= 0 && r.bottom() <= row->window()->height();
        });
    };
    findNext(QStringLiteral("MILK"));
    EXPECT_TRUE(focusedInView(*first));
    findNext({});
    EXPECT_TRUE(focusedInView(*last)) << "the far item, scrolled to";
    // There are just two matches, so a third search has to wrap round to the first.
    findNext({});
    EXPECT_TRUE(focusedInView(*first)) << "round to the first again";
}

// Tab goes from row to row down a long list, the list scrolling along, also
// past the rows made when it opened.
TEST_F(DesktopMenus, TabGoesDownALongListRowByRow)
{
    AppHarness h;
    ASSERT_NO_FATAL_FAILURE(openLists(h));
    ASSERT_TRUE(h.ui.waitFor([&] { return engine(h) && engine(h)->isLoaded(); }));
    QStringList ids;
    // The numbers are padded to two digits, "Thing 00" to "Thing 59", so sorting by name and by
    // number give the same order. The ids are kept in the order of adding, which the rows are
    // expected to follow.
    for (int i = 0; i < 60; ++i)
        ids << *engine(h)->addItem(OfflineSync::guestListId, QStringLiteral("Thing %1").arg(i, 2, 10, QChar('0')));
    h.app->push(QStringLiteral("/lists/") + OfflineSync::guestListId);
    ASSERT_TRUE(h.ui.waitFor([&] { return h.ui.shows(QStringLiteral("item-") + ids.front()); }));
    // Starts on the first row itself, so the loop measures only the way from one row to the next.
    h.ui.find(QStringLiteral("item-") + ids.front())->forceActiveFocus(Qt::TabFocusReason);
    // Null while the focus is on something that is not named like an item, such as a check box
    // inside a row.
    const auto focusedRow = [&]() -> QQuickItem* {
        QQuickItem* f = h.view->activeFocusItem();
        return f && f->objectName().startsWith(QLatin1String("item-")) ? f : nullptr;
    };
    for (int i = 1; i < ids.size(); ++i) {
        h.ui.key(Qt::Key_Tab); // the row's check box first, then the next row
        // At most two more presses, three in all per row. The limit keeps a focus that is stuck
        // from looping for ever.
        for (int k = 0; k < 2 && !focusedRow(); ++k)
            h.ui.key(Qt::Key_Tab);
        QQuickItem* f = h.view->activeFocusItem();
        // Compared with the exact id, so a row that was skipped or visited twice fails here and
        // not at the end of the list.
        ASSERT_TRUE(f && f->objectName() == QStringLiteral("item-") + ids[i])
            << "row " << i << ": focus on " << (f ? f->objectName().toStdString() : "nothing");
        const QRectF r = QuickWindow::sceneRect(f);
        // It is enough that part of the row is in the window; a row at the edge may be cut off.
        ASSERT_TRUE(r.bottom() > 0 && r.top() < h.view->height()) << "row " << i << " out of view";
    }
}

TEST_F(DesktopMenus, ChoosingAnEntryRunsItsCommand)
{
    AppHarness h;
    ASSERT_NO_FATAL_FAILURE(openLists(h));
    QObject* file = h.ui.find<QObject>(QStringLiteral("menu-file"));
    ASSERT_TRUE(file);
    // The menu is looked up as a QObject, not as an item, and opened by calling its QML method by
    // name. The entries may be looked for only after that, as they appear with the menu.
    QMetaObject::invokeMethod(file, "open");
    ASSERT_TRUE(h.ui.waitFor([&] { return h.ui.shows(QStringLiteral("menu-settings")); }));
    EXPECT_EQ(h.ui.text(QStringLiteral("menu-keys-settings")), QStringLiteral("Ctrl+,"));
    EXPECT_EQ(h.ui.text(QStringLiteral("menu-keys-quit")), QStringLiteral("Ctrl+Q"));
    // Nothing to add an item to on the lists screen.
    EXPECT_FALSE(h.ui.enabled(QStringLiteral("menu-new-item")));
    h.ui.click(QStringLiteral("menu-settings"));
    EXPECT_TRUE(h.ui.waitFor([&] { return h.ui.shows(QStringLiteral("settings-dialog")); }));
}

// A menu's entries (the menu bar's, the main menu's) and the find bar are
// made the first time they open, not with the window; the keys work from the
// start all the same.
TEST_F(DesktopMenus, MenuEntriesAndTheFindBarAreMadeTheFirstTimeTheyOpen)
{
    AppHarness h;
    ASSERT_NO_FATAL_FAILURE(openLists(h));
    // These use find and not shows: an entry that was made but is hidden would pass a test for
    // visibility, while here it must not exist at all.
    EXPECT_FALSE(h.ui.find<QObject>(QStringLiteral("menu-keys-settings")));
    EXPECT_FALSE(h.ui.find<QObject>(QStringLiteral("menu-keys-find")));
    EXPECT_FALSE(h.ui.find<QObject>(QStringLiteral("menu-settings"))) << "the main menu's entry";
    EXPECT_FALSE(h.ui.find<QObject>(QStringLiteral("find-bar")));
    QObject* file = h.ui.find<QObject>(QStringLiteral("menu-file"));
    ASSERT_TRUE(file);
    QMetaObject::invokeMethod(file, "open");
    ASSERT_TRUE(h.ui.waitFor([&] { return h.ui.shows(QStringLiteral("menu-keys-settings")); }));
    EXPECT_FALSE(h.ui.find<QObject>(QStringLiteral("menu-keys-find"))) << "the Edit menu has not opened";
    // The menu is closed and gone before the key is sent, so what opens the settings is the
    // window's shortcut and not the open menu.
    QMetaObject::invokeMethod(file, "close");
    ASSERT_TRUE(h.ui.waitFor([&] { return !file->property("visible").toBool(); }));
    h.ui.key(Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_TRUE(h.ui.waitFor([&] { return h.ui.shows(QStringLiteral("settings-dialog")); }));
}

TEST_F(DesktopMenus, CtrlWClosesTheWindow)
{
    AppHarness h;
    ASSERT_TRUE(h.view->isVisible());
    // Sent on the login screen, without entering as a guest: closing the window does not depend on
    // being signed in.
    h.ui.key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(h.ui.waitFor([&] { return !h.view->isVisible(); }));
}

// The menus in both themes, written to PANTRIX_SCREENSHOT_DIR.
TEST_F(DesktopMenus, Screenshots)
{
    const QString dir = qEnvironmentVariable("PANTRIX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "PANTRIX_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    for (const char* theme : {"light", "dark"}) {
        // A new window for each theme, with the choice put into its preferences through the
        // harness's setup function. Two themes and three menus give six pictures, such as
        // desktop-menu-file-light.png.
        AppHarness h({}, [&](AppHarness& hh) { hh.preferences->setString("theme_mode", theme); });
        ASSERT_NO_FATAL_FAILURE(openLists(h));
        for (const char* menu : {"file", "edit", "view"}) {
            QObject* m = h.ui.find<QObject>(QStringLiteral("menu-") + QLatin1String(menu));
            ASSERT_TRUE(m);
            QMetaObject::invokeMethod(m, "open");
            // Waits for "opened" and not "visible": a popup is visible from the start of its
            // opening transition but opened only at its end, so the picture shows the finished
            // menu.
            ASSERT_TRUE(h.ui.waitFor([&] { return m->property("opened").toBool(); }));
            const QString file = dir + QStringLiteral("/desktop-menu-%1-%2.png").arg(QLatin1String(menu), QLatin1String(theme));
            EXPECT_TRUE(h.ui.saveImage(file)) << file.toStdString();
            QMetaObject::invokeMethod(m, "close");
            // The next menu is opened only when this one has gone, so it does not appear in the
            // next picture.
            h.ui.waitFor([&] { return !m->property("visible").toBool(); });
        }
    }
}

// Keyboard alone: Tab reaches a list's row, the menu key opens its menu,
// Escape closes it and Enter opens the list; there Tab reaches an item's row,
// Space checks the item and the menu key opens the item's menu.
TEST_F(DesktopMenus, ListsAndItemsByKeyboardAlone)
{
    AppHarness h;
    ASSERT_NO_FATAL_FAILURE(openLists(h));
    ASSERT_TRUE(h.ui.waitFor([&] { return engine(h) && engine(h)->isLoaded(); }));
    const auto milk = engine(h)->addItem(OfflineSync::guestListId, QStringLiteral("Milk"));
    ASSERT_TRUE(milk);
    const QString tile = QStringLiteral("list-tile-") + OfflineSync::guestListId;
    // Reads the focus at the moment of the call, so the loops below can stop at the press that
    // reaches their target.
    auto focused = [&](const QString& key) {
        QQuickItem* f = h.view->activeFocusItem();
        return f && f->objectName() == key;
    };
    // Up to 12 presses, as other controls may come before the tile. The assertion after the loop
    // tells reaching it from running out of presses.
    for (int i = 0; i < 12 && !focused(tile); ++i)
        h.ui.key(Qt::Key_Tab);
    ASSERT_TRUE(focused(tile));
    h.ui.key(Qt::Key_Menu);
    EXPECT_TRUE(h.ui.waitFor([&] { return h.ui.shows(QStringLiteral("list-menu-rename-") + OfflineSync::guestListId); }));
    h.ui.key(Qt::Key_Escape);
    EXPECT_TRUE(h.ui.waitFor([&] { return !h.ui.shows(QStringLiteral("list-menu-rename-") + OfflineSync::guestListId); }));
    h.ui.key(Qt::Key_Return);
    ASSERT_TRUE(h.ui.waitFor([&] { return h.ui.shows(QStringLiteral("add-item-field")); }));

    const QString row = QStringLiteral("item-") + *milk;
    for (int i = 0; i < 12 && !focused(row); ++i)
        h.ui.key(Qt::Key_Tab);
    ASSERT_TRUE(focused(row));
    // Having the focus is not enough for someone using only the keyboard; the row's focus mark
    // must be visible too.
    EXPECT_TRUE(h.ui.shows(QStringLiteral("item-focus-") + *milk)) << "the focus is not shown";
    h.ui.key(Qt::Key_Menu);
    EXPECT_TRUE(h.ui.waitFor([&] { return h.ui.shows(QStringLiteral("item-edit-") + *milk); }));
    h.ui.key(Qt::Key_Escape);
    h.ui.key(Qt::Key_Space);
    // Read from the engine and not from the screen, so a check mark that was drawn but not stored
    // would fail.
    EXPECT_TRUE(h.ui.waitFor([&] {
        const auto items = engine(h)->itemsFor(OfflineSync::guestListId);
        return std::any_of(items.begin(), items.end(), [&](const ListItem& i) { return i.id == *milk && i.checked; });
    }));

    // Shift+Tab goes back to the store's header; its menu opens by key too.
    const auto stores = engine(h)->storesFor(OfflineSync::guestListId);
    ASSERT_FALSE(stores.empty());
    QQuickItem* storeMenu = h.ui.find(QStringLiteral("store-menu-") + stores.front().id);
    ASSERT_TRUE(storeMenu);
    // The focus may sit on a control inside the header's menu item, so being a descendant of it is
    // what counts.
    auto onHeader = [&] {
        QQuickItem* f = h.view->activeFocusItem();
        return f && storeMenu->isAncestorOf(f);
    };
    // Qt reports Shift+Tab as its own key, Key_Backtab, with the Shift modifier still set; a plain
    // Key_Tab would go forwards.
    for (int i = 0; i < 6 && !onHeader(); ++i)
        h.ui.key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(onHeader()) << "Tab does not reach the store's header";
    h.ui.key(Qt::Key_Menu);
    EXPECT_TRUE(h.ui.waitFor([&] {
        for (QObject* o : h.view->findChildren<QObject*>())
            if (auto* it = qobject_cast<QQuickItem*>(o); it && it->isVisible() && it->property("text").toString() == "Edit")
                return true;
        return false;
    })) << "the menu key does not open the header's menu";
    h.ui.key(Qt::Key_Escape);
}

// F2 and Del act on the item row that has the keyboard focus: F2 edits it,
// Del deletes it.
TEST_F(DesktopMenus, RenameAndDeleteActOnTheFocusedItem)
{
    AppHarness h;
    ASSERT_NO_FATAL_FAILURE(openLists(h));
    ASSERT_TRUE(h.ui.waitFor([&] { return engine(h) && engine(h)->isLoaded(); }));
    const auto milk = engine(h)->addItem(OfflineSync::guestListId, QStringLiteral("Milk"));
    ASSERT_TRUE(milk);
    h.app->push(QStringLiteral("/lists/") + OfflineSync::guestListId);
    ASSERT_TRUE(h.ui.waitFor([&] { return h.ui.shows(QStringLiteral("add-item-field")); }));
    QQuickItem* row = h.ui.find(QStringLiteral("item-") + *milk);
    ASSERT_TRUE(row);
    // Focus is set directly here, since only the commands are under test and not the way to the
    // row.
    row->forceActiveFocus(Qt::TabFocusReason);

    h.ui.key(Qt::Key_F2);
    ASSERT_TRUE(h.ui.waitFor([&] { return h.ui.shows(QStringLiteral("item-edit-name-field")); }));
    // The field must open with the present name in it, so an edit starts from "Milk" and not from
    // nothing.
    EXPECT_EQ(h.ui.text(QStringLiteral("item-edit-name-field")), QStringLiteral("Milk"));
    h.ui.key(Qt::Key_Escape);
    ASSERT_TRUE(h.ui.waitFor([&] { return !h.ui.shows(QStringLiteral("item-edit-name-field")); }));

    // The edit field had the focus in between, and Del acts on the focused row, so the row is
    // given it again.
    row->forceActiveFocus(Qt::TabFocusReason);
    h.ui.key(Qt::Key_Delete);
    EXPECT_TRUE(h.ui.waitFor([&] {
        // The item must be gone from the engine's data, not just from the page.
        const auto items = engine(h)->itemsFor(OfflineSync::guestListId);
        return std::none_of(items.begin(), items.end(), [&](const ListItem& i) { return i.id == *milk; });
    }));
}
