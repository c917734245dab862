// What the buttons of the app look like on the real screens: every text drawn
// as written, filled buttons in the theme's colours on every renderer, and the
// destructive action apart from the one that keeps things.
#include "lists_screen/app_fixture.h"

#include "support/screen_checks.h"
#include "vantrel_core/theme_mode_store.h"

namespace {

// Walks through the screens as a guest or a signed-in user and looks at the buttons in two ways:
// their text, gathered over many screens, and their colours, measured on a grabbed picture of the
// window.
class ButtonLook : public AppFixture {
protected:
    // Both lists grow over all calls of check() in a test and are judged at its end, so one run
    // reports every bad button it met.
    QStringList wrong;
    // Texts of the buttons looked at. Without it a test would also pass if no buttons were found
    // at all.
    QStringList seen;

    /// Records the buttons on screen now that do not show their text as written.
    void check(const char* where)
    {
        for (const QString& w : buttonsNotAsWritten(ui, &seen))
            wrong.append(QString::fromLatin1(where) + QStringLiteral(": ") + w);
    }

    void theme(ThemeMode mode)
    {
        app->container().notifier(themeModeProvider)->choose(mode);
        // The blend runs from 0 (light) to 1 (dark). A picture taken on the way would show mixed
        // colours that match neither theme, so wait for the end value.
        const qreal target = mode == ThemeMode::Dark ? 1 : 0;
        ASSERT_TRUE(ui.waitFor([&] { return app->theme()->blend() == target; }, 3000));
        ui.settle();
    }

    /// The middle of the button's surface, clear of its rounded ends, in window pixels.
    QRect inner(QQuickItem* button) const
    {
        // Falls back to the whole button when it has no background item.
        auto* surface = button->property("background").value<QQuickItem*>();
        const QRectF r = ui.sceneRect(surface ? surface : button);
        // Cuts half the height off each side and 4 pixels off top and bottom. A surface of 120 by
        // 40 leaves 80 by 32.
        return r.toAlignedRect().adjusted(int(r.height() / 2), 4, -int(r.height() / 2), -4);
    }

    /// The button is filled with `fill` and its text drawn in `text`.
    void expectFilled(const QString& key, QColor fill, QColor text)
    {
        SCOPED_TRACE(key.toStdString());
        QQuickItem* button = ui.visibleItem(key);
        ASSERT_TRUE(button);
        const QImage shot = ui.window->grabWindow();
        const Dominant d = dominantColor(shot, inner(button));
        EXPECT_TRUE(near(d.color, fill)) << "filled with " << d.color.name().toStdString() << ", not "
                                         << fill.name().toStdString();
        // The text and its edges take up part of the area, so the fill needs only to be the
        // leading colour with more than 30 percent.
        EXPECT_GT(d.share, 0.3);
        // Smoothed letter edges mix text and fill, so one pixel within a distance of 40 is enough
        // to prove the text colour is there.
        EXPECT_TRUE(hasPixelNear(shot, inner(button), text, 40))
            << "no text pixel near " << text.name().toStdString();
    }

    /// The dialog that asks before deleting: its confirming button in the
    /// theme's error colour, its cancelling one not; cancelling closes it.
    void expectDestructive(const QString& dialog, const QString& confirm, const QString& cancel)
    {
        SCOPED_TRACE(dialog.toStdString());
        ASSERT_TRUE(ui.shows(dialog));
        // The colours are read from the theme now, so the change of theme must have ended before
        // this is called.
        expectFilled(confirm, app->theme()->error(), app->theme()->onError());
        QQuickItem* keep = ui.visibleItem(cancel);
        ASSERT_TRUE(keep);
        const Dominant d = dominantColor(ui.window->grabWindow(), inner(keep));
        // Here a wide tolerance makes the check stricter: even a colour that only comes near the
        // error colour fails.
        EXPECT_FALSE(near(d.color, app->theme()->error(), 60)) << d.color.name().toStdString();
        // Cancelling also keeps the list or store, which callers need for their second pass in the
        // other theme.
        ui.click(cancel);
        EXPECT_FALSE(ui.shows(dialog));
    }
};

TEST_F(ButtonLook, EveryButtonOfAGuestShowsItsTextAsWritten)
{
    startAsGuest();
    check("lists screen");
    ui.click("new-list-button");
    ASSERT_TRUE(ui.shows("sign-in-prompt"));
    check("sign-in prompt");
    ui.click("sign-in-prompt-not-now");

    ui.click("list-menu");
    check("main menu");
    ui.click("menu-settings");
    ASSERT_TRUE(ui.shows("settings-dialog"));
    check("settings");
    ui.click("settings-done");
    ui.click("list-menu");
    ui.click("menu-about");
    ASSERT_TRUE(ui.shows("about-dialog"));
    check("about");
    ui.click("about-ok");

    // From here the path is the login page, the warning on skipping it, and then registration.
    // Each step is confirmed before its buttons are checked, or the previous screen would be
    // examined again.
    ui.click("guest-sign-in");
    ASSERT_EQ(location(), "/login");
    check("login");
    ui.click("login-skip");
    ASSERT_TRUE(ui.shows("guest-warning"));
    check("guest warning");
    ui.click("guest-create-account");
    ASSERT_EQ(location(), "/register");
    check("register");

    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
    // Samples from the different screens, as proof that the walk reached them and that their
    // buttons were read.
    for (const char* text : {"+  New list", "Not now", "Sign in", "Done", "OK", "Continue", "Create account",
                             "I already have an account"})
        EXPECT_TRUE(seen.contains(QString::fromUtf8(text))) << text;
}

TEST_F(ButtonLook, EveryButtonOfAGuestsListScreenShowsItsTextAsWritten)
{
    startAsGuest();
    // Goes straight to the guest's own list by its fixed id, without a click on the tile.
    app->push("/lists/" + OfflineSync::guestListId);
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows("add-item-field"); }));
    check("list screen");
    // Opens the form for a new store, which brings the Cancel and Create texts expected below.
    ui.click("new-store-button");
    check("new store");
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
    for (const char* text : {"Sign in", "Cancel", "Create"})
        EXPECT_TRUE(seen.contains(QString::fromUtf8(text))) << text;
}

TEST_F(ButtonLook, EveryButtonOfASignedInUserShowsItsTextAsWritten)
{
    // The share dialog asks for the members of list 1, and the fixture's default answer would be a
    // 404.
    otherAnswer = [](const RecordedRequest& r) {
        if (r.target == "/api/v1/lists/1/members")
            return ScriptedResponse::json(
                200, R"([{"userId":"7","email":"ann@example.com","role":"owner","displayName":"Ann"}])");
        return ScriptedResponse::json(404, R"({"error":{"code":"not_found","message":"Not found."}})");
    };
    startSignedIn({listOf("1", "Weekly shop")});
    check("lists screen");
    ui.click("new-list-button");
    ASSERT_TRUE(ui.shows("new-list-dialog"));
    check("new list");
    ui.key(Qt::Key_Escape);

    // Called for its side effect, the open menu; the returned entries are not needed.
    rowMenu("1");
    check("row menu");
    ui.click("list-menu-delete-1");
    ASSERT_TRUE(ui.shows("delete-list-dialog"));
    check("delete list");
    ui.click("cancel-delete-list");

    rowMenu("1");
    ui.click("list-menu-share-1");
    // The members come from the server, so the row appears only after the answer; the other
    // dialogs open at once.
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows("member-7"); }));
    check("share");
    ui.click("share-done");

    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
    for (const char* text : {"Cancel", "Create", "Delete", "Share", "Done"})
        EXPECT_TRUE(seen.contains(QString::fromUtf8(text))) << text;
}

// The software renderer is the tests' and the screenshots': what it draws has
// to be what the app shows, once the change of theme has ended.
TEST_F(ButtonLook, TheNewListButtonIsFilledWithTheThemesGreenInBothThemes)
{
    startSignedIn({listOf("1", "Weekly shop")});
    for (ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
        SCOPED_TRACE(mode == ThemeMode::Dark ? "dark" : "light");
        theme(mode);
        expectFilled("new-list-button", app->theme()->primary(), app->theme()->onPrimary());
    }
}

TEST_F(ButtonLook, TheGuestWarningsContinueIsReadableInTheDarkTheme)
{
    start();
    // start() waits only until the sign-in state is known, so the move to the login page needs a
    // wait of its own.
    ASSERT_TRUE(ui.waitFor([&] { return location() == "/login"; }));
    theme(ThemeMode::Dark);
    expectFilled("login-submit", app->theme()->primary(), app->theme()->onPrimary());
    ui.click("login-skip");
    ASSERT_TRUE(ui.shows("guest-continue"));
    expectFilled("guest-continue", app->theme()->primary(), app->theme()->onPrimary());
}

TEST_F(ButtonLook, DeletingIsFilledWithTheErrorColourAndCancellingIsNot)
{
    startSignedIn({listOf("1", "Weekly shop")});
    for (ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
        SCOPED_TRACE(mode == ThemeMode::Dark ? "dark" : "light");
        theme(mode);
        // The menu has to be opened anew in each pass, since choosing Delete closed it.
        rowMenu("1");
        ui.click("list-menu-delete-1");
        expectDestructive("delete-list-dialog", "confirm-delete-list", "cancel-delete-list");
    }
}

TEST_F(ButtonLook, DeletingAStoreIsFilledWithTheErrorColourAndCancellingIsNot)
{
    startSignedIn({listOf("1", "Weekly shop")});
    // The store exists only in the local engine: its push sends nothing, so no server answer has
    // to be scripted.
    ASSERT_TRUE(engine()->createStore("1", "Corner Shop"));
    // The id is made by the engine, so it is read back to build the key of the store's menu. The
    // remote data has no stores, which makes the first one the new one.
    const QString store = engine()->storesFor("1").front().id;
    engine()->addItem("1", "Milk", QString("Dairy"), store);
    app->push("/lists/1");
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows("store-menu-" + store); }));
    for (ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
        SCOPED_TRACE(mode == ThemeMode::Dark ? "dark" : "light");
        theme(mode);
        ui.click("store-menu-" + store, Qt::RightButton);
        // Looked up by its text, unlike the other entries, which are found by key.
        QQuickItem* entry = ui.buttonWithText("Delete store");
        ASSERT_TRUE(entry);
        ui.click(entry);
        ASSERT_TRUE(ui.shows("delete-store-dialog"));
        check("delete store");
        expectDestructive("delete-store-dialog", "confirm-delete-store", "cancel-delete-store");
        // The store must survive the cancel, both as the point of the test and for the dark pass
        // that follows.
        EXPECT_EQ(engine()->storesFor("1").size(), 1u);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
}

} // namespace
