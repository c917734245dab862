// The banners of the list screen and the suggestion panel: while the panel
// shows, the bar, the banners and the notice stay where they are, and so does
// the add field: no empty band opens above it and it does not move under the
// pointer that clicked it.
#include "list_screen_app/signed_in_fixture.h"

namespace {

class ListScreenBanners : public ListScreenSignedIn {
protected:
    /// Types text with no exact match: the panel shows at least the guessed row.
    void openPanel()
    {
        const qreal top = ui.sceneRect(field()).top();
        ui.type(QStringLiteral("add-item-field"), QStringLiteral("zq"));
        ASSERT_TRUE(ui.shows(QStringLiteral("add-item-suggestions")));
        // Under the pointer that clicked it.
        EXPECT_EQ(ui.sceneRect(field()).top(), top);
    }
    void closePanel()
    {
        QTest::keyClick(ui.window.get(), Qt::Key_Escape);
        ui.settle();
        ASSERT_FALSE(ui.shows(QStringLiteral("add-item-suggestions")));
    }
};

TEST_F(ListScreenBanners, TheBarAndTheGuestBannerStayWhileThePanelShows)
{
    openGuestList();
    EXPECT_TRUE(ui.shows(QStringLiteral("guest-banner")));
    openPanel();
    EXPECT_TRUE(ui.shows(QStringLiteral("guest-banner")));
    EXPECT_TRUE(ui.shows(QStringLiteral("list-bar")));
    // No empty band: right under the bar, the banner.
    QQuickItem* banner = ui.visibleItem(QStringLiteral("guest-banner"));
    QQuickItem* bar = ui.visibleItem(QStringLiteral("list-bar"));
    ASSERT_TRUE(banner && bar);
    EXPECT_EQ(ui.sceneRect(banner).top(), ui.sceneRect(bar).bottom());
    closePanel();
    EXPECT_TRUE(ui.shows(QStringLiteral("guest-banner")));
    EXPECT_TRUE(ui.shows(QStringLiteral("list-bar")));
}

TEST_F(ListScreenBanners, WithTheServiceUnreachableAndANoticeThePanelHidesNothing)
{
    signIn();
    const ShoppingList weekly = createList(QStringLiteral("Weekly Shop"));
    engine()->addItem(weekly.id, QStringLiteral("Milk"));
    engine()->addItem(weekly.id, QStringLiteral("Bread"));
    syncNow();
    openList(weekly.id);
    syncNow();
    const ListItem milk = *itemNamed(weekly.id, QStringLiteral("Milk"));
    EXPECT_FALSE(ui.shows(QStringLiteral("guest-banner")));

    // Another device deletes Milk while this one, offline, renames it.
    const ServiceAccount laptop = service->login(ann.email);
    awaitTask(service->client(laptop.token)
                  ->del(QStringLiteral("/v1/lists/%1/items/%2?version=%3").arg(weekly.id, milk.id).arg(milk.version)));
    proxy->setOffline(true);
    engine()->renameItem(weekly.id, milk, QStringLiteral("Oat Milk"));
    syncNow();
    ASSERT_TRUE(ui.shows(QStringLiteral("offline-banner")));
    // Back online the rename is refused with a notice; offline again, one more edit waits.
    proxy->setOffline(false);
    syncNow();
    ASSERT_TRUE(ui.shows(QStringLiteral("list-error")));
    proxy->setOffline(true);
    engine()->renameItem(weekly.id, *itemNamed(weekly.id, QStringLiteral("Bread")), QStringLiteral("Rye Bread"));
    syncNow();
    ASSERT_TRUE(ui.shows(QStringLiteral("offline-banner")));
    const QString notice = *engine()->notice();
    EXPECT_EQ(notice, "An item was removed on another device, so your change was not saved.");

    openPanel();
    EXPECT_TRUE(ui.shows(QStringLiteral("list-bar")));
    EXPECT_TRUE(ui.shows(QStringLiteral("offline-banner")));
    EXPECT_TRUE(ui.shows(QStringLiteral("list-error")));
    closePanel();
    EXPECT_TRUE(ui.shows(QStringLiteral("list-bar")));
    EXPECT_TRUE(ui.shows(QStringLiteral("offline-banner")));

    // "Dismiss" clears the notice.
    QQuickItem* banner = ui.visibleItem(QStringLiteral("list-error"));
    ASSERT_TRUE(banner);
    QQuickItem* dismiss = nullptr;
    for (QQuickItem* candidate : banner->findChildren<QQuickItem*>())
        if (candidate->property("text").toString() == u"Dismiss")
            dismiss = candidate;
    ASSERT_TRUE(dismiss);
    ui.clickAt(ui.centre(dismiss));
    EXPECT_FALSE(engine()->notice());
    EXPECT_FALSE(ui.shows(QStringLiteral("list-error")));
}

} // namespace
