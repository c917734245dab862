// Screenshots of the lists screen and its dialogs, for looking at by eye: run
// with PANTRIX_SCREENSHOT_DIR set (the tests do nothing without it). Filled
// buttons and dialogs draw their own surfaces, so the software renderer shows
// them as the app does; it still leaves out the style's soft shadows. Each
// picture is taken once the change of theme has ended.
#include "lists_screen/app_fixture.h"

#include "vantrel_core/theme_mode_store.h"

#include <QDir>

namespace {

class ListsScreenShots : public AppFixture {
protected:
    QString dir;

    void SetUp() override
    {
        dir = qEnvironmentVariable("PANTRIX_SCREENSHOT_DIR");
        if (dir.isEmpty())
            GTEST_SKIP() << "PANTRIX_SCREENSHOT_DIR not set";
        QDir().mkpath(dir);
    }

    void theme(ThemeMode mode)
    {
        app->container().notifier(themeModeProvider)->choose(mode);
        const qreal target = mode == ThemeMode::Dark ? 1 : 0;
        ASSERT_TRUE(ui.waitFor([&] { return app->theme()->blend() == target; }, 3000));
    }

    /// Writes <name>-<light|dark>-<width>.png for both themes at both sizes;
    /// `prepare` runs after each change of size or theme.
    void shoot(const QString& name, const std::function<void()>& prepare = {})
    {
        for (ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
            theme(mode);
            for (QSize size : {QSize(1280, 800), QSize(480, 800)}) {
                ui.window->resize(size);
                ui.settle();
                if (prepare)
                    prepare();
                const QString file = QStringLiteral("%1/%2-%3-%4.png")
                                         .arg(dir, name, mode == ThemeMode::Dark ? "dark" : "light")
                                         .arg(size.width());
                EXPECT_TRUE(ui.saveImage(file)) << file.toStdString();
            }
        }
        theme(ThemeMode::Light);
    }
};

TEST_F(ListsScreenShots, SignedInWithOwnAndSharedListsAndTheShareDialog)
{
    otherAnswer = [](const RecordedRequest& r) {
        if (r.target == "/api/v1/lists/1/members")
            return ScriptedResponse::json(200, R"([
                {"userId":"7","email":"ann@example.com","role":"owner","displayName":"Ann"},
                {"userId":"8","email":"bea.longname-of-the-family@example.com","role":"member","displayName":null},
                {"userId":"9","email":"carl@example.com","role":"member","displayName":"Carl"}])");
        if (r.target == "/api/v1/lists/3/members")
            return ScriptedResponse::json(200, R"([
                {"userId":"5","email":"bob@example.com","role":"owner","displayName":"Bob"},
                {"userId":"7","email":"ann@example.com","role":"member","displayName":"Ann"}])");
        return ScriptedResponse::json(404, R"({"error":{"code":"not_found","message":"Not found."}})");
    };
    ListMap<ListItem> items;
    items["1"] = {itemOf("1", 1, false), itemOf("1", 2, false), itemOf("1", 3, false), itemOf("1", 4, true),
                  itemOf("1", 5, true)};
    items["3"] = {itemOf("3", 6, false)};
    startSignedIn({listOf("1", "Weekly shop"), listOf("2", "Camping trip with the whole family and the dog, August"),
                   listOf("3", "Bob's party", "member"), listOf("4", "Pharmacy")},
                  items);
    shoot("lists-signed-in");

    rowMenu("4");
    ui.click("list-menu-delete-4");
    ASSERT_TRUE(ui.shows("delete-list-dialog"));
    shoot("delete-dialog");
    ui.click("cancel-delete-list");

    rowMenu("1");
    ui.click("list-menu-share-1");
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows("member-9"); }));
    shoot("share-dialog-owner");
    ui.click("share-done");

    // Someone else's list: the row menu keeps Share disabled, so open the screen's dialog directly.
    QMetaObject::invokeMethod(ui.visibleItem("lists-screen"), "menuChosen", Q_ARG(QVariant, QStringLiteral("share")),
                              Q_ARG(QVariant, QStringLiteral("3")));
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows("member-5"); }));
    shoot("share-dialog-member");
    ui.click("share-done");
}

TEST_F(ListsScreenShots, GuestWithItsBanner)
{
    startAsGuest();
    shoot("lists-guest");
}

} // namespace
