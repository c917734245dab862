/*
 * Tests the main menu on its own, in a window loaded from a few lines of QML, and then the offline
 * and guest banners. The menu gets hooks that write to a shared list of calls instead of signing
 * out or navigating, so a test can check both what was called and in which order. Every menu test
 * calls show first, because it creates the menu and connects it to its button. The notice's time
 * runs on a fake clock.
 */
#include "support/quick_window.h"
#include "support/fake_clock.h"

#include "vantrel_auth/banners.h"
#include "vantrel_auth/main_menu.h"
#include "vantrel_core/snack_bar.h"

#include <QCoroFuture>
#include <QPromise>

namespace {

// Stands in for the sign-out that reports whether all changes were sent. It notes the call before
// awaiting, and allSent is taken by value, so the result is fixed at the moment of the call.
QCoro::Task<bool> answer(bool allSent, QStringList* calls)
{
    *calls << QStringLiteral("signOut");
    co_await QtFuture::makeReadyFuture();
    co_return allSent;
}

// Notes the call only after the await. With no co_return in the body, the co_await is also what
// makes this a coroutine. The text is passed by value so that the coroutine keeps its own copy.
QCoro::Task<> record(QStringList* calls, QString what)
{
    co_await QtFuture::makeReadyFuture();
    *calls << what;
}

class MainMenuTest : public ::testing::Test {
protected:
    QuickWindow ui;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    SnackBarHost* snackBars = nullptr;
    MainMenu* menu = nullptr;
    QStringList calls;
    QString theme = QStringLiteral("system");
    bool allSent = true;

    void show(bool guest)
    {
        // The button sits at the window's right edge on purpose: the test of the popup's position
        // relies on it.
        ASSERT_TRUE(ui.load("header: ToolBar { MainMenuButton { id: button; "
                            "anchors.right: parent.right } }\n"
                            "SnackBarView {}"));
        snackBars = new SnackBarHost(clock, ui.window.get());
        MainMenu::Hooks hooks;
        hooks.pushLogin = [this] { calls << QStringLiteral("push /login"); };
        hooks.logout = [this] { return record(&calls, QStringLiteral("logout")); };
        hooks.showSnackBar = [this](QString text) { snackBars->show(text, SnackBarHost::errorDuration); };
        // The theme is read through the hook whenever it is asked for, so a choice stored by the
        // next hook is seen without rebuilding the menu.
        hooks.themeMode = [this] { return theme; };
        hooks.chooseThemeMode = [this](QString mode) { theme = mode; };
        hooks.openSyncStatus = [this] { calls << QStringLiteral("open sync status"); };
        menu = new MainMenu(
            QStringLiteral("Vantrel Pantrix"), guest, [this] { return record(&calls, QStringLiteral("refresh")); },
            [this] { return answer(allSent, &calls); }, hooks, ui.window.get());
        // The window has to be loaded before the host and the menu can be made with it, so both
        // are handed to their QML items afterwards.
        ui.find<QObject>("list-menu")->setProperty("menu", QVariant::fromValue(menu));
        ui.find<QObject>("snack-bar")->setProperty("host", QVariant::fromValue(snackBars));
        ui.settle();
    }

    // Returns the visible entries in the order of the keys below, not by their position on screen,
    // so it proves which entries are shown but not how they are arranged.
    QStringList shownEntries()
    {
        QStringList keys;
        for (const char* key :
             {"menu-refresh", "menu-sync-status", "menu-settings", "menu-sign-in", "menu-logout", "menu-divider",
              "menu-about"}) {
            QQuickItem* item = ui.visibleItem(QString::fromLatin1(key));
            if (item) {
                keys << QString::fromLatin1(key);
                // Every entry that can be chosen is checked to be 48 high; the divider is exempt.
                if (QByteArray(key) != "menu-divider") {
                    EXPECT_EQ(item->height(), 48) << key;
                }
            }
        }
        return keys;
    }
};

TEST_F(MainMenuTest, AGuestSeesSettingsSignInAndAbout)
{
    show(true);
    ui.click("list-menu");
    EXPECT_EQ(shownEntries(),
              (QStringList{"menu-sync-status", "menu-settings", "menu-sign-in", "menu-divider", "menu-about"}));
    ui.click("menu-sign-in");
    EXPECT_EQ(calls, QStringList{"push /login"});
    ui.click("list-menu");
    ui.click("menu-sync-status");
    // The calls pile up over the whole test, so the earlier one is still in the list.
    EXPECT_EQ(calls, (QStringList{"push /login", "open sync status"}));
}

TEST_F(MainMenuTest, ASignedInUserSeesRefreshAndLogOut)
{
    show(false);
    ui.click("list-menu");
    EXPECT_EQ(shownEntries(),
              (QStringList{"menu-refresh", "menu-sync-status", "menu-settings", "menu-logout", "menu-divider",
                           "menu-about"}));
    ui.click("menu-refresh");
    EXPECT_EQ(calls, QStringList{"refresh"});
}

TEST_F(MainMenuTest, TheMenuOpensUnderItsButtonClearOfTheWindowsEdge)
{
    show(false);
    QQuickItem* button = ui.visibleItem("list-menu");
    ASSERT_TRUE(button);
    // Without this the margin checked below would prove nothing: a popup under a button further
    // left could clear the edge by itself.
    ASSERT_EQ(ui.sceneRect(button).right(), ui.window->width());
    ui.click(button);
    auto* content = ui.find<QObject>("main-menu-popup")->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(content && content->parentItem());
    // The content item's parent is the popup's own item, which includes the padding, so its edges
    // are the ones that are seen.
    const QRectF shown = ui.sceneRect(content->parentItem());
    EXPECT_EQ(shown.right(), ui.window->width() - 8);
    EXPECT_EQ(shown.top(), ui.sceneRect(button).bottom());
}

TEST_F(MainMenuTest, LoggingOutWithUnsentChangesWarnsAndStillSignsOut)
{
    show(false);
    // This works after show because the sign-out hook reads the member only when it is called.
    allSent = false;
    ui.click("list-menu");
    ui.click("menu-logout");
    // Unsent changes do not stop the logout: it still follows the sign-out, and the warning comes
    // in addition.
    EXPECT_EQ(calls, (QStringList{"signOut", "logout"}));
    EXPECT_TRUE(ui.shows("snack-bar"));
    EXPECT_EQ(ui.text("snack-bar-text"),
              "Changes that have not synced stay on this device and sync when you sign in again.");
    // Checks the limit from both sides: still shown at 3999 ms, gone at 4000.
    clock->advance(std::chrono::milliseconds(3999));
    ui.settle();
    EXPECT_TRUE(ui.shows("snack-bar"));
    clock->advance(std::chrono::milliseconds(1));
    ui.settle();
    EXPECT_FALSE(ui.shows("snack-bar"));
}

TEST_F(MainMenuTest, LoggingOutWithEverythingSentShowsNothing)
{
    show(false);
    ui.click("list-menu");
    ui.click("menu-logout");
    EXPECT_EQ(calls, (QStringList{"signOut", "logout"}));
    EXPECT_FALSE(ui.shows("snack-bar"));
}

TEST_F(MainMenuTest, ThemeChoicesApplyAtOnceWhileTheSettingsStayOpen)
{
    show(false);
    ui.click("list-menu");
    ui.click("menu-settings");
    ASSERT_TRUE(ui.shows("settings-dialog"));
    // The stored mode "system" is the one that the interface offers as auto.
    EXPECT_TRUE(ui.visibleItem("theme-auto")->property("checked").toBool());

    ui.click("theme-dark");
    EXPECT_EQ(theme, "dark");
    EXPECT_TRUE(ui.visibleItem("theme-dark")->property("checked").toBool());
    ui.click("theme-light");
    EXPECT_EQ(theme, "light");
    ui.click("theme-auto");
    EXPECT_EQ(theme, "system");
    EXPECT_TRUE(ui.shows("settings-dialog"));
    ui.click("settings-done");
}

TEST_F(MainMenuTest, AboutShowsTheVersionOnceKnown)
{
    show(true);
    ui.click("list-menu");
    ui.click("menu-about");
    ASSERT_TRUE(ui.shows("about-dialog"));
    auto* dialog = ui.find<QObject>("about-dialog");
    EXPECT_EQ(dialog->property("title").toString(), "About Vantrel Pantrix");
    EXPECT_EQ(ui.text("version-number"), QStringLiteral("Loading…"));
    // The dialog stays open while the state changes, so its text has to follow from "Loading…" to
    // the version and then to the failure message.
    menu->setVersion(MainMenu::VersionState::Ready, QStringLiteral("1.0.0 (1)"));
    ui.settle();
    EXPECT_EQ(ui.text("version-number"), "Version 1.0.0 (1)");
    menu->setVersion(MainMenu::VersionState::Failed);
    ui.settle();
    EXPECT_EQ(ui.text("version-number"), "The version could not be read.");
}

TEST(OfflineBannerText, SaysHowManyChangesWait)
{
    // Zero pending changes drop the number, one takes the singular and two the plural.
    EXPECT_EQ(offlineBannerText(0), "You're offline. Changes will sync when you reconnect.");
    EXPECT_EQ(offlineBannerText(1), "You're offline. 1 change will sync when you reconnect.");
    EXPECT_EQ(offlineBannerText(2), "You're offline. 2 changes will sync when you reconnect.");
}

TEST(OfflineBannerView, ShowsTheSentenceForThePendingCount)
{
    QuickWindow ui;
    // The guest banner's signal sets the window's title, which lets the test see the click without
    // a receiver in C++.
    ASSERT_TRUE(ui.load("OfflineBanner { objectName: \"banner\"; width: parent.width; pending: 2 }\n"
                        "GuestBanner { objectName: \"guest\"; y: 100; width: parent.width; "
                        "onSignIn: title = \"signed\" }"));
    EXPECT_EQ(ui.text("offline-banner-text"), "You're offline. 2 changes will sync when you reconnect.");
    // Changing the count on the live banner checks that the sentence is worked out again and not
    // only when the banner is created.
    ui.find<QObject>("banner")->setProperty("pending", 1);
    ui.settle();
    EXPECT_EQ(ui.text("offline-banner-text"), "You're offline. 1 change will sync when you reconnect.");
    EXPECT_EQ(ui.text("guest-banner-text"),
              "Your lists are only on this device. Sign in to keep them on all your devices.");
    ui.click("guest-sign-in");
    EXPECT_EQ(ui.window->title(), "signed");
}

} // namespace
