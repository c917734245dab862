// The lists screen end to end: the whole app offscreen with its real sync
// engine, signed in through the login screen against the reference list
// service. A second session of the same person (another device) or of other
// people sets the service up and reads back what the app did.
#include "support/app_window.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/reference_service.h"

#include "vantrel_auth/auth_controller.h"
#include "vantrel_auth/auth_providers.h"
#include "vantrel_core/api_client.h"
#include "vantrel_core/platform/random_source.h"
#include "vantrel_pantrix/features/lists/list_repository.h"
#include "vantrel_pantrix/features/offline/offline_providers.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"

#include <algorithm>

namespace {

class ListsScreenService : public ::testing::Test, public AppWindow {
protected:
    std::unique_ptr<ReferenceService> service;
    // The engine's timers wait on this clock: syncs run only when the app asks for one.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    ServiceAccount ann;

    void SetUp() override
    {
        if (!ReferenceService::available())
            GTEST_SKIP() << "the reference list service is not built";
        service = std::make_unique<ReferenceService>();
        ASSERT_TRUE(service->started());
        ann = service->registerUser(QStringLiteral("ann@example.com"));
        std::vector<Override> overrides;
        overrides.push_back(apiBaseUrlProvider.overrideWithValue(service->baseUrl));
        overrides.push_back(offlinePlatformProvider.overrideWithValue(
            OfflinePlatform{clock, std::make_shared<SystemRandomSource>(), nullptr}));
        // The clock never moves: edits are written at once, as syncs run when asked for.
        overrides.push_back(cacheWriteDelayProvider.overrideWithValue(std::chrono::milliseconds(0)));
        ASSERT_TRUE(start(std::move(overrides)));
        ASSERT_TRUE(ui.waitFor([&] { return location() == "/login"; }));
    }
    // The window goes before the clock and the service it uses.
    void TearDown() override { stop(); }

    /// Signs Ann in through the login screen and waits for her lists.
    void signIn()
    {
        ui.type("login-email", ann.email);
        ui.type("login-password", QStringLiteral("correct horse"), true);
        ASSERT_TRUE(ui.waitFor([&] { return location() == "/" && engine() && engine()->isLoaded(); }));
    }

    std::shared_ptr<OfflineSync> engine() { return container().read(offlineSyncProvider); }
    /// Nothing queued and no sync running: what the app did has reached the service.
    bool idle()
    {
        auto e = engine();
        return e && e->pendingCount() == 0 && !e->isRunning();
    }

    ListRepository as(const ServiceAccount& who) { return ListRepository(service->client(who.token)); }
    /// The list names the person sees on the service, sorted.
    QStringList namesOnService(const ServiceAccount& who)
    {
        QStringList names;
        for (const ShoppingList& l : awaitTask(as(who).fetchLists()))
            names << l.name;
        names.sort();
        return names;
    }
    ShoppingList createOnService(const ServiceAccount& who, const QString& name)
    {
        return awaitTask(as(who).createList(name));
    }

    void openRowMenu(const QString& listId) { ui.click("list-tile-" + listId, Qt::RightButton); }

    void pullDown()
    {
        const QPoint top = ui.centre(ui.visibleItem("lists-view")) - QPoint(0, 200);
        ui.press(top);
        for (int dy = 10; dy <= 200; dy += 10)
            QTest::mouseMove(ui.window.get(), top + QPoint(0, dy), 16);
        QTest::mouseRelease(ui.window.get(), Qt::LeftButton, {}, top + QPoint(0, 200), 16);
    }
};

TEST_F(ListsScreenService, ANewListIsMadeOnTheServiceAndAnnounced)
{
    signIn();
    EXPECT_TRUE(ui.shows("lists-empty"));
    ui.click("new-list-button");
    ui.type("new-list-name", QStringLiteral("Party"));
    ui.click("new-list-create");
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows("snack-bar"); }));
    EXPECT_EQ(ui.text("snack-bar-text"), "Created \"Party\"");
    ASSERT_EQ(engine()->lists().size(), 1u);
    EXPECT_TRUE(ui.shows("list-tile-" + engine()->lists().front().id));
    EXPECT_EQ(namesOnService(ann), QStringList{"Party"});
}

TEST_F(ListsScreenService, TheServicesListLimitIsReportedWhenTheAppHadNotSeenTheLists)
{
    signIn();
    // Another device of Ann's fills her account while this one has seen none of it.
    for (int n = 1; n <= 100; ++n)
        createOnService(ann, QStringLiteral("List %1").arg(n));
    ui.click("new-list-button");
    ASSERT_TRUE(ui.shows("new-list-dialog"));
    ui.type("new-list-name", QStringLiteral("One more"), true);
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows("snack-bar"); }));
    EXPECT_EQ(ui.text("snack-bar-text"),
              "Could not create the list: You can have at most 100 lists. Delete one to make room.");
    EXPECT_EQ(namesOnService(ann).size(), 100);

    // Once the lists are in, the app itself stops at the limit, without a dialog.
    engine()->sync();
    ASSERT_TRUE(ui.waitFor([&] { return idle() && engine()->lists().size() == 100u; }));
    ui.click("new-list-button");
    EXPECT_FALSE(ui.shows("new-list-dialog"));
    EXPECT_EQ(ui.text("snack-bar-text"), "You can have at most 100 lists. Delete one to make room.");
}

TEST_F(ListsScreenService, RenameAndDeleteReachTheService)
{
    const ShoppingList weekly = createOnService(ann, QStringLiteral("Weekly shop"));
    const ShoppingList party = createOnService(ann, QStringLiteral("Party"));
    signIn();

    openRowMenu(weekly.id);
    ui.click("list-menu-rename-" + weekly.id);
    ASSERT_TRUE(ui.shows("rename-list-dialog"));
    ui.visibleItem("rename-list-name")->setProperty("text", QString());
    ui.type("rename-list-name", QStringLiteral("Monthly shop"), true);
    EXPECT_EQ(ui.text("list-name-" + weekly.id), "Monthly shop");

    openRowMenu(party.id);
    ui.click("list-menu-delete-" + party.id);
    ui.click("confirm-delete-list");
    EXPECT_FALSE(ui.shows("list-tile-" + party.id));

    ASSERT_TRUE(ui.waitFor([&] { return idle(); }));
    EXPECT_EQ(namesOnService(ann), QStringList{"Monthly shop"});
}

TEST_F(ListsScreenService, PullingDownBringsAListSomeoneElseShared)
{
    createOnService(ann, QStringLiteral("Weekly shop"));
    signIn();
    const ServiceAccount bob = service->registerUser(QStringLiteral("bob@example.com"));
    const ShoppingList party = createOnService(bob, QStringLiteral("Bob's party"));
    awaitTask(as(bob).shareList(party.id, ann.email));
    EXPECT_FALSE(ui.shows("list-tile-" + party.id));

    pullDown();
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows("list-tile-" + party.id) && !ui.shows("lists-refreshing"); }));
    EXPECT_EQ(ui.text("list-name-" + party.id), "Bob's party");
    // Shared with Ann, not hers: the menu offers nothing she may use.
    openRowMenu(party.id);
    for (const char* entry : {"list-menu-share-", "list-menu-rename-", "list-menu-delete-"})
        EXPECT_FALSE(ui.enabled(QLatin1String(entry) + party.id)) << entry;
}

TEST_F(ListsScreenService, TheOwnerSharesAndRemovesAccessThroughTheDialog)
{
    const ShoppingList weekly = createOnService(ann, QStringLiteral("Weekly shop"));
    signIn();
    openRowMenu(weekly.id);
    ui.click("list-menu-share-" + weekly.id);
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows("member-" + ann.userId); }));
    EXPECT_EQ(ui.text("member-subtitle-" + ann.userId), QStringLiteral("Owner · ann@example.com"));
    EXPECT_FALSE(ui.shows("remove-member-" + ann.userId));

    // An address without an account gets one.
    ui.type("share-email", QStringLiteral("bea@example.com"));
    ui.click("share-submit");
    const auto members = [&] { return awaitTask(as(ann).fetchMembers(weekly.id)); };
    ASSERT_TRUE(ui.waitFor([&] { return ui.enabled("share-email") && ui.text("share-email").isEmpty(); }));
    auto onService = members();
    ASSERT_EQ(onService.size(), 2u);
    const QString bea = onService[0].userId == ann.userId ? onService[1].userId : onService[0].userId;
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows("member-" + bea); }));
    EXPECT_EQ(ui.text("member-subtitle-" + bea), QStringLiteral("Can edit · bea@example.com"));

    ui.click("remove-member-" + bea);
    ASSERT_TRUE(ui.waitFor([&] { return !ui.shows("member-" + bea); }));
    EXPECT_EQ(members().size(), 1u);
    ui.click("share-done");
    EXPECT_FALSE(ui.shows("share-dialog"));
}

TEST_F(ListsScreenService, SomeoneElsesListShowsWhoHasAccessWithoutChanges)
{
    const ServiceAccount bob = service->registerUser(QStringLiteral("bob@example.com"));
    const ShoppingList party = createOnService(bob, QStringLiteral("Bob's party"));
    awaitTask(as(bob).shareList(party.id, ann.email));
    signIn();
    // The row menu keeps Share disabled for her; the dialog it would open is the screen's.
    QObject* page = ui.visibleItem("lists-screen");
    ASSERT_TRUE(page);
    QMetaObject::invokeMethod(page, "menuChosen", Q_ARG(QVariant, QStringLiteral("share")),
                              Q_ARG(QVariant, party.id));
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows("member-" + bob.userId) && ui.shows("member-" + ann.userId); }));
    EXPECT_EQ(ui.text("share-explanation"),
              "People on this list can view and edit it. Only the owner can change who has access.");
    EXPECT_EQ(ui.text("member-subtitle-" + bob.userId), QStringLiteral("Owner · bob@example.com"));
    EXPECT_EQ(ui.text("member-subtitle-" + ann.userId), QStringLiteral("Can edit · ann@example.com"));
    for (const QString& key : {QStringLiteral("share-email"), QStringLiteral("share-submit"),
                               "remove-member-" + bob.userId, "remove-member-" + ann.userId})
        EXPECT_FALSE(ui.shows(key)) << key.toStdString();
    ui.click("share-done");
    EXPECT_FALSE(ui.shows("share-dialog"));
}

TEST_F(ListsScreenService, LoggingOutOfflineKeepsTheWarningOnTheLoginScreen)
{
    const ShoppingList weekly = createOnService(ann, QStringLiteral("Weekly shop"));
    signIn();
    service.reset(); // the service goes away: the app is offline
    openRowMenu(weekly.id);
    ui.click("list-menu-rename-" + weekly.id);
    ui.visibleItem("rename-list-name")->setProperty("text", QString());
    ui.type("rename-list-name", QStringLiteral("Monthly shop"), true);
    ASSERT_TRUE(ui.waitFor([&] { return engine()->offline() && !engine()->isRunning(); }));
    EXPECT_EQ(engine()->pendingCount(), 1);

    ui.click("list-menu");
    ui.click("menu-logout");
    ASSERT_TRUE(ui.waitFor([&] { return location() == "/login"; }));
    EXPECT_EQ(auth()->state().status(), AuthStatus::signedOut);
    EXPECT_TRUE(ui.shows("login-email"));
    EXPECT_TRUE(ui.shows("snack-bar"));
    EXPECT_EQ(ui.text("snack-bar-text"),
              "Changes that have not synced stay on this device and sync when you sign in again.");
}

} // namespace
