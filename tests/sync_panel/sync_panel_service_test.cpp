// The sync status panel in the whole app, against the reference list service
// behind a proxy that can go offline: it lists the queued edits in words,
// follows a sync the user starts from it, and then shows the edit the service
// refused with the service's reason and what the app did about it. Also its
// screenshots (with PANTRIX_SCREENSHOT_DIR set).
#include "list_screen_app/signed_in_fixture.h"

#include "vantrel_core/theme_mode_store.h"
#include "vantrel_pantrix/features/items/intelligence/hidden_suggestions.h"

#include <QDir>
#include <gmock/gmock.h>

namespace {

using testing::StartsWith;

class SyncPanelService : public ListScreenSignedIn {
protected:
    ShoppingList weekly;
    ShoppingList party;

    /// Ann's "Weekly shop" with Milk and "Party" with Cups, synced; then the
    /// network goes and Ann renames Milk and checks off Cups.
    void queueTwoEditsOffline()
    {
        signIn();
        if (IsSkipped() || HasFatalFailure())
            return;
        weekly = createList(QStringLiteral("Weekly shop"));
        party = createList(QStringLiteral("Party"));
        engine()->addItem(weekly.id, QStringLiteral("Milk"));
        engine()->addItem(party.id, QStringLiteral("Cups"));
        syncNow();
        ASSERT_EQ(engine()->pendingCount(), 0);
        proxy->setOffline(true);
        engine()->renameItem(weekly.id, *itemNamed(weekly.id, QStringLiteral("Milk")), QStringLiteral("Oat milk"));
        engine()->setChecked(party.id, *itemNamed(party.id, QStringLiteral("Cups")), true);
        // The sync each edit asks for finds no network.
        ASSERT_TRUE(ui.waitFor([&] { return engine()->offline() && !engine()->isRunning(); }));
    }

    /// Ann's laptop deletes "Weekly shop" on the service.
    void deleteWeeklyShopElsewhere()
    {
        qint64 version = 0;
        for (const ShoppingList& list : engine()->lists())
            if (list.id == weekly.id)
                version = list.version;
        const ServiceAccount laptop = service->login(ann.email);
        ListRepository repository(service->client(laptop.token));
        awaitTask(repository.deleteList(weekly.id, version));
    }

    void openPanelFromTheMainMenu()
    {
        ui.click(QStringLiteral("list-menu"));
        ui.click(QStringLiteral("menu-sync-status"));
        ASSERT_TRUE(ui.waitFor([&] { return ui.shows(QStringLiteral("sync-status")); }));
    }
};

TEST_F(SyncPanelService, ListsTheQueuedEditsThenTheRefusedOneWithItsReasonAndEmptiesAfterSyncNow)
{
    queueTwoEditsOffline();
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_EQ(location(), "/");
    ASSERT_NO_FATAL_FAILURE(openPanelFromTheMainMenu());
    EXPECT_EQ(location(), "/sync");

    EXPECT_EQ(ui.text("sync-state"), "Offline");
    EXPECT_EQ(ui.text("sync-pending"), "2 changes are waiting to be sent.");
    EXPECT_EQ(ui.text("sync-queue-list-0"), "Weekly shop");
    EXPECT_EQ(ui.text("sync-queue-0"), QStringLiteral("\u2022  Rename \"Milk\" to \"Oat milk\""));
    EXPECT_EQ(ui.text("sync-queue-list-1"), "Party");
    EXPECT_EQ(ui.text("sync-queue-1"), QStringLiteral("\u2022  Check off \"Cups\""));
    EXPECT_TRUE(ui.shows("sync-refused-empty"));

    // Live while open: an edit made now shows at once.
    engine()->setNotes(party.id, *itemNamed(party.id, QStringLiteral("Cups")), QStringLiteral("50"));
    ASSERT_TRUE(ui.waitFor([&] { return !engine()->isRunning(); }));
    EXPECT_EQ(ui.text("sync-queue-1"),
              QStringLiteral("\u2022  Check off \"Cups\" and set its note to \"50\"")) << "folded into one update";

    deleteWeeklyShopElsewhere();
    proxy->setOffline(false);
    ui.click("sync-now");
    EXPECT_FALSE(ui.enabled("sync-now")) << "one sync at a time";
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows("sync-queue-empty") && ui.enabled("sync-now"); }));

    EXPECT_EQ(ui.text("sync-state"), "Online");
    EXPECT_THAT(ui.text("sync-last").toStdString(), StartsWith("Last synced today at "));
    EXPECT_EQ(ui.text("sync-pending"), "Every change has been sent.");
    EXPECT_FALSE(ui.shows("sync-queue-0"));
    EXPECT_EQ(ui.text("sync-refused-0"), QStringLiteral("Rename \"Milk\" to \"Oat milk\" in Weekly shop"));
    EXPECT_EQ(ui.text("sync-refused-reason-0"), "Reason: This list no longer exists.");
    EXPECT_THAT(ui.text("sync-refused-action-0").toStdString(),
                StartsWith("List refreshed; the edit was dropped \u00B7 today at "));
    EXPECT_FALSE(ui.shows("sync-refused-1")) << "the check-off was taken";
    ASSERT_TRUE(itemNamed(party.id, QStringLiteral("Cups")));
    EXPECT_TRUE(itemNamed(party.id, QStringLiteral("Cups"))->checked);

    // Back where the panel was opened from.
    ui.click("sync-back");
    EXPECT_EQ(location(), "/");
}

TEST_F(SyncPanelService, TheListBarOpensItAndTheRefusalsOfEarlierRunsStayWithTheAccount)
{
    queueTwoEditsOffline();
    if (IsSkipped() || HasFatalFailure())
        return;
    deleteWeeklyShopElsewhere();
    proxy->setOffline(false);
    syncNow();
    ASSERT_EQ(engine()->pendingCount(), 0);

    openList(party.id);
    ui.click("list-sync-status");
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows(QStringLiteral("sync-status")); }));
    EXPECT_EQ(ui.text("sync-refused-0"), QStringLiteral("Rename \"Milk\" to \"Oat milk\" in Weekly shop"));
    ui.click("sync-back");
    EXPECT_TRUE(location().startsWith("/lists/"));

    // The next run of the app on this machine (same preferences) signs in again.
    if (auto* view = qobject_cast<QQuickView*>(ui.window.get()))
        view->setSource({});
    ui.window.reset();
    drain();
    start(proxy->url(QStringLiteral("/api")));
    ASSERT_TRUE(ui.waitFor([&] { return engine() && engine()->isLoaded(); }));
    app->push(QStringLiteral("/sync"));
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows(QStringLiteral("sync-refused-0")); }));
    EXPECT_EQ(ui.text("sync-refused-0"), QStringLiteral("Rename \"Milk\" to \"Oat milk\" in Weekly shop"));
}

TEST_F(SyncPanelService, Screenshots)
{
    const QString dir = qEnvironmentVariable("PANTRIX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "PANTRIX_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    queueTwoEditsOffline();
    if (IsSkipped() || HasFatalFailure())
        return;
    deleteWeeklyShopElsewhere();
    proxy->setOffline(false);
    syncNow();
    // Edits waiting again, in two lists, and two items hidden from suggestions.
    const ShoppingList pharmacy = createList(QStringLiteral("Pharmacy"));
    ASSERT_TRUE(ui.waitFor([&] { return !engine()->isRunning(); }));
    proxy->setOffline(true);
    engine()->addItem(party.id, QStringLiteral("Paper plates"));
    engine()->renameItem(party.id, *itemNamed(party.id, QStringLiteral("Cups")), QStringLiteral("Paper cups"));
    engine()->addItem(pharmacy.id, QStringLiteral("Plasters"));
    ASSERT_TRUE(ui.waitFor([&] { return engine()->offline() && !engine()->isRunning(); }));
    auto hidden = app->container().read(hiddenSuggestionsProvider);
    hidden->hide(QStringLiteral("Birthday candles"));
    hidden->hide(QStringLiteral("Champagne"));
    openList(party.id);
    const auto shoot = [&](const QString& name) {
        for (ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
            app->container().notifier(themeModeProvider)->choose(mode);
            const qreal target = mode == ThemeMode::Dark ? 1 : 0;
            ASSERT_TRUE(ui.waitFor([&] { return app->theme()->blend() == target; }, 3000));
            for (QSize size : {QSize(1280, 800), QSize(480, 800)}) {
                ui.window->resize(size);
                ui.settle();
                const QString file = QStringLiteral("%1/%2-%3-%4.png")
                                         .arg(dir, name, mode == ThemeMode::Dark ? "dark" : "light")
                                         .arg(size.width());
                EXPECT_TRUE(ui.saveImage(file)) << file.toStdString();
            }
        }
    };
    // The list's bar, with the way to the panel beside the main menu.
    shoot(QStringLiteral("sync-panel-list-bar"));
    ui.click("list-sync-status");
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows(QStringLiteral("sync-status")); }));
    shoot(QStringLiteral("sync-panel"));
}

} // namespace
