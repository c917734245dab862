// Pull-to-refresh on the list screen, against the real reference list service.
#include "list_screen_app/signed_in_fixture.h"

namespace {

class ListScreenRefresh : public ListScreenSignedIn {
protected:
    /// Another device of Ann's adds an item to the list, straight on the service.
    void addFromAnotherDevice(const QString& listId, const char* name)
    {
        const ServiceAccount laptop = service->login(ann.email);
        awaitTask(service->client(laptop.token)
                      ->post(QStringLiteral("/v1/lists/%1/items").arg(listId),
                             Json{{"name", name}, {"clientId", "0123456789abcdef0123456789abcdef"}}));
    }
};

TEST_F(ListScreenRefresh, PullingDownAListThatFitsOnScreenSyncsWithProgressInViewUntilTheSyncEnds)
{
    signIn();
    const ShoppingList weekly = createList(QStringLiteral("Weekly Shop"));
    engine()->addItem(weekly.id, QStringLiteral("Milk"));
    syncNow();
    openList(weekly.id);
    syncNow(); // the screen's own first sync is over
    addFromAnotherDevice(weekly.id, "Eggs");

    // The next connection's answer is held back until the clock passes 5 s
    // (open connections are reset, so the sync opens a new one).
    proxy->setOffline(true);
    proxy->setOffline(false);
    proxy->setDelay(std::chrono::seconds(5));
    proxy->pushFault(FaultProxy::Fault::Delay);

    QQuickItem* body = ui.visibleItem(QStringLiteral("list-body"));
    ASSERT_TRUE(body);
    // From an empty spot under the rows, 300 down (the content follows at half the pace).
    const QPoint from = body->mapToScene({40, 200}).toPoint();
    QWindow* w = ui.window.get();
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    for (int dy = 10; dy <= 300; dy += 10)
        QTest::mouseMove(w, from + QPoint(0, dy), 16);
    QTest::mouseRelease(w, Qt::LeftButton, {}, from + QPoint(0, 300), 16);
    ui.settle();

    ASSERT_TRUE(ui.waitFor([&] { return proxy->counts().delayed == 1; }));
    QQuickItem* progress = ui.visibleItem(QStringLiteral("list-refreshing"));
    ASSERT_TRUE(progress) << "progress shows while the sync runs";
    EXPECT_GE(progress->mapToScene({0, 0}).y(), body->mapToScene({0, 0}).y()) << "within the list, not above it";
    EXPECT_FALSE(itemNamed(weekly.id, QStringLiteral("Eggs")));

    clock->advance(std::chrono::seconds(5));
    ASSERT_TRUE(ui.waitFor([&] { return !ui.shows(QStringLiteral("list-refreshing")); }));
    EXPECT_TRUE(itemNamed(weekly.id, QStringLiteral("Eggs"))) << "the sync brought the other device's item";
    EXPECT_TRUE(ui.shows("item-" + itemNamed(weekly.id, QStringLiteral("Eggs"))->id));
}


TEST_F(ListScreenRefresh, TheBarsAccountMenuOfASignedInUserRefreshesTheList)
{
    signIn();
    const ShoppingList weekly = createList(QStringLiteral("Weekly Shop"));
    openList(weekly.id);
    syncNow(); // the screen's own first sync is over
    addFromAnotherDevice(weekly.id, "Eggs");

    ui.click(QStringLiteral("list-menu"));
    EXPECT_TRUE(ui.shows(QStringLiteral("menu-logout")));
    EXPECT_FALSE(ui.shows(QStringLiteral("menu-sign-in")));
    ui.click(QStringLiteral("menu-refresh"));
    ASSERT_TRUE(ui.waitFor([&] { return itemNamed(weekly.id, QStringLiteral("Eggs")).has_value(); }));
}


TEST_F(ListScreenRefresh, LoggingOutFromTheBarWithAnUnsentChangeEndsOnTheLoginScreen)
{
    signIn();
    const ShoppingList weekly = createList(QStringLiteral("Weekly Shop"));
    openList(weekly.id);
    syncNow();
    proxy->setOffline(true);
    engine()->addItem(weekly.id, QStringLiteral("Milk"));
    ui.settle();

    ui.click(QStringLiteral("list-menu"));
    ui.click(QStringLiteral("menu-logout"));
    ASSERT_TRUE(ui.waitFor([&] { return location() == "/login"; }));
    EXPECT_EQ(pages(), 1) << "the list page is gone";
    EXPECT_EQ(app->container().read(authProvider).status(), AuthStatus::signedOut);
}

} // namespace
