/*
 * Drives the app through its screens and inspects the accessibility tree a screen reader would
 * receive. The first test visits the sign-in, guest, list, menu and dialog screens in one session,
 * gathers unnamed controls from each and judges them together at the end. The second adds one item
 * and compares the names, roles and checked state of its row and check box. Both wait for a screen
 * to show before reading the tree, since the interface changes asynchronously, and both need
 * accessibility to be active before the app starts.
 */
#include "accessibility_tree.h"

#include "list_screen_app/list_app_fixture.h"
#include "vantrel_pantrix/desktop/desktop_commands.h"

#include <QAccessible>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

std::string lines(const QStringList& list)
{
    return list.join(QLatin1Char('\n')).toStdString();
}

} // namespace

// The whole app as the program runs it (accessibility on from the start, the
// desktop menus shown): each screen's tree is walked, and every element a
// person can act on must have a name.
class Accessibility : public ListScreenApp {
protected:
    // A failed assertion here makes GoogleTest skip the test body, so no test passes merely
    // because the tree was never built. The wait allows ten seconds for the accessibility bus.
    void SetUp() override
    {
        // The platform switches accessibility on once it reaches the accessibility bus.
        ASSERT_TRUE(QTest::qWaitFor([] { return accessibilityActive(); }, 10000))
            << "no accessibility bus: run under run_with_screen_reader.sh";
        DesktopCommands::setMenusShown(true);
    }
    // The fixture's app is torn down first, so the menus setting does not change under a window
    // that is still open. Resetting it keeps the setting from reaching later tests in the same
    // process.
    void TearDown() override
    {
        ListScreenApp::TearDown();
        DesktopCommands::setMenusShown(false);
    }
    // Lets the interface settle first, then takes a snapshot; later changes on screen need another
    // call. Setting PANTRIX_DUMP_ACCESSIBLE prints each node, with the path cut to its last 60
    // characters.
    QList<AccessibleNode> tree()
    {
        ui.settle();
        const auto t = accessibleTree(ui.window.get());
        if (qEnvironmentVariableIsSet("PANTRIX_DUMP_ACCESSIBLE"))
            for (const auto& n : t)
                std::printf("%d %s [%s] {%s} %s\n", int(n.role), qPrintable(n.key), qPrintable(n.name), qPrintable(n.description), qPrintable(n.path.right(60)));
        return t;
    }
    /// Records the screen's unnamed controls.
    void walk(const QString& screen)
    {
        const auto t = tree();
        // An almost empty tree would have no unnamed controls and would pass unnoticed, so at
        // least six nodes are expected. The check is not fatal, and the remaining screens are
        // still walked.
        EXPECT_GT(t.size(), 5) << screen.toStdString() << ": the tree is nearly empty";
        for (const QString& u : unnamedControls(t))
            unnamed.append(screen + QStringLiteral(": ") + u);
    }
    void escape()
    {
        ui.key(Qt::Key_Escape);
        ui.settle();
    }
    // Collected over the whole test, each entry prefixed with its screen, so that one run reports
    // every finding instead of stopping at the first.
    QStringList unnamed;
};

TEST_F(Accessibility, EveryScreenNamesEveryControl)
{
    start(QStringLiteral("http://127.0.0.1:9/api"), {900, 700});
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows(QStringLiteral("login-email")); }));
    walk("sign-in");

    ui.click(QStringLiteral("login-skip"));
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows(QStringLiteral("guest-continue")); }));
    walk("guest warning");
    // Closing each popup before moving on keeps its controls from being counted again under the
    // next screen's label.
    escape();

    app->go(QStringLiteral("/register"));
    ASSERT_TRUE(ui.waitFor([&] { return location() == QStringLiteral("/register"); }));
    walk("register");

    // The guest warning was dismissed above without being accepted, so guest mode is entered
    // directly here. The lists screen is walked only after the engine has loaded and the new-list
    // button shows.
    auth()->continueAsGuest();
    app->go(QStringLiteral("/"));
    ASSERT_TRUE(ui.waitFor([&] { return engine() && engine()->isLoaded() && ui.shows(QStringLiteral("new-list-button")); }));
    walk("lists");

    ui.click(QStringLiteral("list-menu"));
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows(QStringLiteral("main-menu-popup")); }));
    walk("main menu");
    escape();

    QObject* fileMenu = ui.find<QObject>(QStringLiteral("menu-file"));
    ASSERT_TRUE(fileMenu);
    // The menu is opened by invoking its method by name, and its "opened" property is awaited so
    // that the walk does not run before the menu is open.
    QMetaObject::invokeMethod(fileMenu, "open");
    ASSERT_TRUE(ui.waitFor([&] { return fileMenu->property("opened").toBool(); }));
    walk("File menu");
    escape();

    ui.click(QStringLiteral("new-list-button"));
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows(QStringLiteral("sign-in-prompt")); }));
    walk("sign-in prompt");
    escape();

    // An item is added before the list is opened, so that the walk covers an item's row and its
    // controls and not only an empty list.
    engine()->addItem(OfflineSync::guestListId, QStringLiteral("Milk"), QStringLiteral("Dairy"));
    openList(OfflineSync::guestListId);
    walk("list");

    ui.click(QStringLiteral("list-menu"));
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows(QStringLiteral("main-menu-popup")); }));
    ui.click(QStringLiteral("menu-settings"));
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows(QStringLiteral("settings-dialog")); }));
    walk("settings");
    escape();

    ui.click(QStringLiteral("list-menu"));
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows(QStringLiteral("main-menu-popup")); }));
    ui.click(QStringLiteral("menu-about"));
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows(QStringLiteral("about-dialog")); }));
    walk("about");
    escape();

    EXPECT_TRUE(unnamed.isEmpty()) << lines(unnamed);
}

// An item's row says its name, notes and section; its check box says the
// name and whether it is checked.
TEST_F(Accessibility, ItemRowsSayNameNotesSectionAndState)
{
    start(QStringLiteral("http://127.0.0.1:9/api"), {900, 700});
    auth()->continueAsGuest();
    app->go(QStringLiteral("/"));
    ASSERT_TRUE(ui.waitFor([&] { return engine() && engine()->isLoaded(); }));
    const auto id = engine()->addItem(OfflineSync::guestListId, QStringLiteral("Milk"), QStringLiteral("Dairy"));
    ASSERT_TRUE(id);
    engine()->setNotesById(OfflineSync::guestListId, *id, std::nullopt, QStringLiteral("2 litres"));
    openList(OfflineSync::guestListId);

    auto t = tree();
    // Points into t, so t must stay alive and unchanged while row and box are in use.
    const AccessibleNode* row = findNode(t, QStringLiteral("item-") + *id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->role, QAccessible::ListItem);
    EXPECT_EQ(row->name, QStringLiteral("Milk, 2 litres, Dairy"));
    const AccessibleNode* box = findNode(t, QStringLiteral("check-") + *id);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->role, QAccessible::CheckBox);
    EXPECT_EQ(box->name, QStringLiteral("Milk"));
    EXPECT_TRUE(box->state.checkable);
    EXPECT_FALSE(box->state.checked);

    ui.click(QStringLiteral("check-") + *id);
    // Each poll takes a fresh snapshot, because the nodes in t keep the state from before the
    // click. The local copy also keeps the found node alive until its state has been read.
    ASSERT_TRUE(ui.waitFor([&] {
        const auto after = tree();
        const AccessibleNode* checked = findNode(after, QStringLiteral("check-") + *id);
        return checked && checked->state.checked;
    }));
}
